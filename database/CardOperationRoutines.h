#pragma once
#include <QString>

class RoutineSet;

// The refusals of the card-operation procedures.
namespace CardOperationText {
inline const QString StaleCurrent = QStringLiteral("当前值已被其他操作修改，请重新读卡！");
inline const QString AfterMismatch = QStringLiteral("调整后的值必须等于当前值加调整值！");
inline const QString NotWhole = QStringLiteral("数额必须是整数！");
inline const QString SameMember = QStringLiteral("转入转出卡号不能相同！");
inline const QString NotPositive = QStringLiteral("转账数额必须大于0！");
inline const QString RefundOutOfRange = QStringLiteral("退款金额不能小于0或大于卡内余额！");
inline const QString DepositOutOfRange = QStringLiteral("退还押金不能小于0或大于卡押金！");
inline const QString SameShop = QStringLiteral("新店面与原店面相同！");
inline const QString UnknownShop = QStringLiteral("店面不存在！");
inline const QString StaleShop = QStringLiteral("会员所属店面已被其他操作修改，请重新读卡！");
inline const QString WalkIn = QStringLiteral("散客不能进行此操作！");
inline const QString Returned = QStringLiteral("该会员卡已退卡！");
inline const QString OldNumber = QStringLiteral("请输入旧会员卡号！");
inline const QString NoNewNumber = QStringLiteral("请输入新会员卡号！");
inline const QString FeeBelowZero = QStringLiteral("换卡费用不能小于0！");
inline const QString NumberTaken = QStringLiteral("新卡号已被其他人使用！");
inline const QString NumberLost = QStringLiteral("该卡号已经挂失，不能再次使用！");
inline const QString FaceTaken = QStringLiteral("新卡面号已被其他人使用！");
inline const QString FaceLost = QStringLiteral("该卡面号已经挂失，不能再次使用！");
inline const QString UnknownCountGoods = QStringLiteral("计次商品不存在！");
inline const QString CountBelowZero = QStringLiteral("调整后的次数不能小于0！");
inline const QString IdTaken = QStringLiteral("此单号已用于另一笔业务，未保存！");
}

// PRO_SAVECHANGEAMT (ID, member, shop, operator, current, after, change,
// remark), PRO_SAVECHANGEJF (ID, member, shop, operator, current, change,
// after, remark), PRO_SAVEMOVEAMT and PRO_SAVEMOVEJF (ID, member, shop,
// operator, amount, receiving member, remark): each in one transaction over
// the guarded balance and points changes, recorded under the ID; a repeated
// ID with the same member and amount changes nothing and succeeds.
//
// PRO_SAVECHANGEJC (ID, count goods, member, shop, operator, current, after,
// change, remark): the member's count of the goods changed in T_L_JC_LAST
// (a row made when there is none), recorded in T_L_CHANGEJC.
//
// PRO_SAVERETURNCARD (ID, member, shop, operator, refund, deposit paid back,
// remark): the card returned (BBACK 1, balance 0, deposit lowered), the
// record in T_L_BACK and the money paid back as negative "BACKCARD" cash
// rows; points and counts stay.
//
// PRO_SAVECHANGESHOP (ID, member, shop, operator, old shop, new shop,
// remark): the member moved to the new shop, recorded in T_L_CHANGESHOP.
//
// PRO_SAVECHANGERECORD (ID, member, shop, operator, old number, new number,
// fee, remark, then optionally blacklist 0/1 and new face number): the
// member's CODE and CARDBACKNO (NULL when empty) replaced, the old numbers
// recorded in T_L_CHANGERECORD, the fee as a "CHANGECARD" cash row.
void RegisterCardOperationRoutines(RoutineSet &routines);
