#pragma once
#include <QList>
#include <QString>

#include "platform/dataset/Currency.h"

#include <QList>

#include <functional>

class RoutineCall;
class RoutineSet;
struct RoutineParameter;

// The refusals of the money-operation procedures.
namespace ConsumptionText {
inline const QString UnknownMember = QStringLiteral("会员不存在！");
inline const QString NotANumber = QStringLiteral("金额不是有效的数字！");
inline const QString BelowZeroCharge = QStringLiteral("充值金额不允许小于0！");
inline const QString TotalMismatch = QStringLiteral("充值金额必须等于实收金额加赠送金额！");
inline const QString TenderMismatch = QStringLiteral("付款金额减找零与实收金额不符！");
inline const QString BalanceTooSmall = QStringLiteral("会员卡余额不足！");
inline const QString MemberChanged = QStringLiteral("会员余额或积分已被其他操作修改，请重试！");
inline const QString PointsTooFew = QStringLiteral("会员积分不足！");
inline const QString AmountNotPositive = QStringLiteral("金额必须大于0！");
inline const QString WalkInTender = QStringLiteral("散客不能使用会员卡、积分或电子券支付！");
inline const QString PointsMismatch = QStringLiteral("积分抵现金额与扣除积分不符！");
inline const QString CouponTaken = QStringLiteral("该电子券已使用！");
inline const QString IdTaken = QStringLiteral("此单号已用于另一笔业务，未保存！");
}

// PRO_SAVECHARGEAMT (bill ID, member, shop, operator, total, gift, paid,
// remark, checkout amount, cash, bank, bank number, other, other remark,
// change, trade number, Alipay, WeChat Pay, salesmen, Pavlen): in one
// transaction the top-up bill in T_L_CHARGE, one T_D_COSTCASH row per tender
// (cash net of change) and the member's balance raised by the total. A call
// repeated with a saved bill ID changes nothing; it succeeds when the saved
// bill has the same member and amounts, else it is refused.
//
// PRO_SAVECOSTAMT (bill ID, member or "-1", shop, operator, salesmen, amount,
// remark, checkout amount, card, points money, points, cash, bank, bank
// number, other, other remark, change, trade number, Alipay, WeChat Pay,
// coupon code, coupon, Pavlen): the quick consumption in T_L_COST, its
// tender rows, the card tender off the balance, the points spent and earned
// with their ledger rows, the coupon marked used and the member's LASTCOST,
// COSTTIMES and COSTAMT; repeated calls as above.
void RegisterConsumptionRoutines(RoutineSet &routines);

// A consumption bill in T_L_COST as PRO_SAVECOSTAMT saves it, under its own
// business code (T_L_COST.COSTTYPE and the tender rows' CALLTYPE) and member
// check; saveLines, when set, writes the bill's own rows right after the bill
// row (given the bill ID and its amount) and may refuse the whole call.
struct ConsumptionKind {
    QString callType;
    QString businessCode;
    std::function<void(RoutineCall &, const QString &billId, Currency amount)> saveLines;
};
void SaveConsumption(RoutineCall &call, const ConsumptionKind &kind);

// PRO_SAVECOSTAMT's parameters with `afterSalesmen` after @T_L_YEWUYUAN_ID.
QList<RoutineParameter> ConsumptionParameters(const QList<RoutineParameter> &afterSalesmen);

// The one way a procedure changes a member's balance: read in the caller's
// transaction, the signed change applied exactly, a result below zero refused
// unless overdrawing is allowed, and the write-back guarded against a change
// made since the read. Gives the new balance.
Currency ChangeMemberBalance(RoutineCall &call, const QString &member, Currency change, bool mayOverdraw);

// PRO_CHECKCARDID's refusal for the member and business code, repeated in
// the caller's transaction.
void CheckMember(RoutineCall &call, const QString &member, const QString &businessCode);

// A signed whole-points change with its ledger row (none for 0); gives the
// new points.
struct PointsChange {
    QString member;
    qint64 points = 0;
    QString type;   // JFTYPE
    QString ledgerId;   // the T_L_JF row's ID
    QString sourceId;   // the bill
};
qint64 ChangeMemberPoints(RoutineCall &call, const PointsChange &change);
// The points a cancelled bill booked taken back (its ledger rows go with the
// bill): the same guarded change, without a ledger row, below zero allowed.
void TakeBackMemberPoints(RoutineCall &call, const QString &member, qint64 points);

// The parts of a money operation the count procedures repeat.

// One tender of a checkout and its T_D_COSTCASH row.
namespace MoneyRows {
struct Tender {
    const char *kind;
    Currency amount;
    QString remark;
};
}
using MoneyRows::Tender;

// An exact money argument; a blank one is 0, any other text not a number is refused.
Currency MoneyArgument(RoutineCall &call, const char *name);
// A whole-number argument, refused when it is not one.
qint64 WholeArgument(RoutineCall &call, const char *name);
bool AccountOption(RoutineCall &call, const char *name);
// The checkout's tenders by their parameter names: cash net of change, bank,
// other, Alipay, WeChat Pay, Pavlen.
QList<Tender> CheckoutTenders(RoutineCall &call);
// One row per tender that is not 0, keyed by the bill and the kind.
void SaveTenderRows(RoutineCall &call, const QString &billId, const QString &callType, const QList<Tender> &tenders);
// Only cash (net of change) may be negative, the tenders add up to the
// checkout amount, and the points tender takes JFDXNUM points a yuan.
void CheckTenders(RoutineCall &call, const QList<Tender> &tenders, Currency checkout, Currency pointsMoney,
                  qint64 points);
// The coupon checked again and marked used while still unused (nothing for a 0 coupon).
void UseCouponOnce(RoutineCall &call, const QString &code, const QString &member, Currency checkout, Currency coupon);
// The points the member's level gives for an amount paid.
qint64 PointsEarnedOn(RoutineCall &call, const QString &member, Currency paid);
// The member's balance and points after the bill, into its AFTERAMT and AFTERJF.
void RecordBalanceAfter(RoutineCall &call, const char *table, const QString &billId, const QString &member);
