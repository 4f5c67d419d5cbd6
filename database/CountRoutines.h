#pragma once
#include <QString>

class RoutineSet;

// The refusals of the count procedures.
namespace CountText {
inline const QString UnknownGoods = QStringLiteral("计次商品不存在或已停用！");
inline const QString UnknownRule = QStringLiteral("计次商品规则不存在！");
inline const QString UnknownPackage = QStringLiteral("计次套餐不存在！");
inline const QString EmptyPackage = QStringLiteral("计次套餐中没有商品！");
inline const QString CountsNotPositive = QStringLiteral("请输入正确的次数！");
inline const QString DueBelowZero = QStringLiteral("应付金额不能小于0！");
inline const QString NotEnough = QStringLiteral("计次商品余额不足，请先充值！");
inline const QString NotInShop = QStringLiteral("此计次商品在本店不可用！");
inline const QString BadEndDate = QStringLiteral("到期日期无效！");
inline const QString BalanceChanged = QStringLiteral("计次余额已被其他操作修改，请重试！");
}

// Each in one transaction, every check repeated inside it, recorded under its
// ID; a call repeated with a saved ID changes nothing and succeeds when the
// saved bill has the same member, amount and counts, else it is refused.
//
// PRO_SAVECHARGEJC (ID, member, shop, operator, goods, rule, amount due,
// units, counts, remark, checkout amount, card, points money, cash, bank,
// bank number, other, other remark, change, then optionally trade number,
// Alipay, WeChat Pay, salesmen, Pavlen, end date 'yyyy-mm-dd' or '' for
// none, points spent, coupon code, coupon): a "JCCZ" bill in T_L_CHARGE with
// its count line in T_L_CHARGEJCD, its tender rows, the card part off the
// balance, points and coupon used, points earned under JCCHARGEJF, and the
// counts added to the member's balance of the goods, whose end date becomes
// the one sent.
//
// PRO_SAVECHARGEJC_TC (ID, member, shop, operator, package, amount due,
// remark, the same tenders, salesmen, Pavlen, end date, points spent, coupon
// code, coupon): a "TCCZ" bill, one count line per package line, each
// credited; points earned under JCTCCHARGEJF.
//
// PRO_SAVECOSTJC (ID, member, shop, operator, salesmen, goods, counts,
// remark): a "JCXF" bill in T_L_COST with its line in T_L_COSTJCD, the counts
// taken by one guarded update of a usable balance, and for a goods with shop
// settings the shop's points per count (refused where it is not shown).
//
// PRO_GETGOODSJCTIMES (member, code text, name text): the member's balances of
// the count goods whose code and name hold the texts, in the T_L_LAST_JC
// columns.
void RegisterCountRoutines(RoutineSet &routines);
