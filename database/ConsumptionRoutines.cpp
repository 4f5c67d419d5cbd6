/*
 * Saves a balance top-up and a quick consumption, and provides the steps that other consumption
 * kinds reach through SaveConsumption. Each save first builds a Record of what its ID would store
 * and asks AnswerRepeat about it, so a replayed call returns without changing anything. Only then
 * does it check the member and the amounts, insert the bill row and its tender rows, change the
 * member, and copy the member's balance and points onto the bill. Code after each call.refuse
 * assumes the call does not return; CheckMember, for one, dereferences the optional right after
 * refusing an empty one.
 */
#include "database/ConsumptionRoutines.h"
#include "database/BillCodeRoutines.h"
#include "database/CheckoutRoutines.h"
#include "database/MemberRoutines.h"
#include "database/kit/Due.h"
#include "database/kit/Kit.h"

#include "platform/base/SystemRows.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDate>

using namespace Procedure;

namespace {

// Stored as CHARGETYPE or COSTTYPE and passed to the checkout and tender checks;
// kQuickCostCallType also selects the FastZK rate path in CheckCostDue.
const QString kChargeCallType = QStringLiteral("CZCZ");
const QString kQuickCostCallType = QStringLiteral("KSXF");

bool IsWalkIn(const QString &member)
{
    return member == kWalkInMemberId;
}

// Wraps a Currency as a Record value for the repeat comparison.
QVariant Money(Currency amount)
{
    return QVariant::fromValue(amount);
}

// StoredColumn tells the repeat check whether a column compares as a number or as text.
StoredColumn Number(const char *name)
{
    return {QLatin1String(name), Value::Number};
}

StoredColumn Text(const char *name)
{
    return {QLatin1String(name), Value::Text};
}

// One top-up as the client sends it: total is what the balance gains, and paid plus gift must
// equal it.
struct Charge {
    QString id;
    QString member;
    Currency total;
    Currency gift;
    Currency paid;
    QString salesmen;
    Checkout checkout;
};

Charge ChargeOf(RoutineCall &call)
{
    return {call.text(QStringLiteral("@ID")),
            call.text(QStringLiteral("@T_L_CLIENT_ID")),
            MoneyArg(call, "@CHARGEAMT"),
            MoneyArg(call, "@GIFTAMT"),
            MoneyArg(call, "@PAYAMT"),
            call.text(QStringLiteral("@T_L_YEWUYUAN_ID")),
            ReadCheckout(call)};
}

// What a top-up stores under its ID, for the repeat rule.
Record ChargeRecord(const Charge &charge)
{
    // The listed T_L_CHARGE columns must hold the same values as the new call, and the checkout's
    // own rows must match too, for the ID to count as a repeat.
    return {charge.id,
            {{QStringLiteral("T_L_CHARGE"),
              QStringLiteral("ID"),
              {Text("T_L_CLIENT_ID"), Text("CHARGETYPE"), Number("AMT"), Number("GIVEAMT"), Number("ZHAOLING"),
               Text("TRADENO"), Text("T_L_YEWUYUAN_ID")},
              {{charge.member, kChargeCallType, Money(charge.total), Money(charge.gift), Money(charge.checkout.change),
                charge.checkout.tradeNo, charge.salesmen}}},
             charge.checkout.Rows()}};
}

// The amounts must add up to the fen: the client computes them from
// floating-point boxes, and a negative paid amount with a gift would pass a
// total-only check while money leaves the till.
void CheckChargeAmounts(RoutineCall &call, const Charge &charge)
{
    // Unless CHARGEFUZHI is on, the total must be above zero and neither part may be negative.
    // Example: paid −50 with gift 150 gives a total of 100, which passes the sum check but is
    // refused here.
    if (!AccountOptionIsOn(call.connection(), QStringLiteral("CHARGEFUZHI"))
        && (charge.total <= Currency() || charge.paid < Currency() || charge.gift < Currency()))
        call.refuse(ConsumptionText::BelowZeroCharge);
    // Exact to the fen: paid 99.99 plus gift 0.01 matches a total of 100.00.
    if (charge.paid + charge.gift != charge.total)
        call.refuse(ConsumptionText::TotalMismatch);
    // The gift is free: the member pays the paid amount.
    CheckDue(call, charge.checkout, charge.paid, ConsumptionText::DueMismatch);
    CheckCheckout(call, charge.checkout, kChargeCallType, charge.id);
}

// The bill code is the next one for T_L_CHARGE on today's date. Amounts go in as text, and the
// cash column takes the checkout's NetCash.
void InsertCharge(RoutineCall &call, const Charge &charge)
{
    call.connection().execute(
        QStringLiteral(
            "insert into T_L_CHARGE(ID, BILLCODE, CHARGETYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, GIVEAMT, "
            "CASHCOST, BANKCOST, REMARK, CREATEDATE, CREATEUSER, T_L_YEWUYUAN_ID, TRADENO, ZHAOLING) values(:id, "
            ":code, :type, :member, :shop, :total, :gift, :cash, :bank, :remark, getdate(), :user, :salesmen, "
            ":tradeno, :change)"),
        {{QStringLiteral("id"), charge.id},
         {QStringLiteral("code"), NextBillCode(call.connection(), QStringLiteral("T_L_CHARGE"), QDate::currentDate())},
         {QStringLiteral("type"), kChargeCallType},
         {QStringLiteral("member"), charge.member},
         {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))},
         {QStringLiteral("total"), charge.total.ToText()},
         {QStringLiteral("gift"), charge.gift.ToText()},
         {QStringLiteral("cash"), charge.checkout.NetCash().ToText()},
         {QStringLiteral("salesmen"), charge.salesmen},
         {QStringLiteral("tradeno"), charge.checkout.tradeNo},
         {QStringLiteral("change"), charge.checkout.change.ToText()},
         {QStringLiteral("bank"), charge.checkout.bank.ToText()},
         {QStringLiteral("remark"), call.text(QStringLiteral("@REMARK"))},
         {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))}});
}

// The repeat check runs before any other check, so replaying a saved top-up succeeds even if the
// member's state has changed since.
void SaveChargeAmt(RoutineCall &call)
{
    const Charge charge = ChargeOf(call);
    if (AnswerRepeat(call, ChargeRecord(charge), ConsumptionText::IdTaken))
        return;
    CheckMember(call, charge.member, QStringLiteral("CHARGE"));
    CheckChargeAmounts(call, charge);
    InsertCharge(call, charge);
    SaveTenderRows(call, charge.id, kChargeCallType, charge.checkout);
    // The balance gains the whole total, gift included; false is the overdraft flag that
    // ChangeMemberForCost takes from CanTouZhi.
    ChangeMemberBalance(call, charge.member, charge.total, false);
    // Runs last, after the balance change, so AFTERAMT shows the new balance.
    RecordBalanceAfter(call, "T_L_CHARGE", charge.id, charge.member);
}

struct Cost {
    QString id;
    QString member;
    Currency amount;
    QString salesmen;
    Checkout checkout;
};

Cost CostOf(RoutineCall &call)
{
    return {call.text(QStringLiteral("@ID")), call.text(QStringLiteral("@T_L_CLIENT_ID")), MoneyArg(call, "@COSTAMT"),
            call.text(QStringLiteral("@T_L_YEWUYUAN_ID")), ReadCheckout(call)};
}

// What a consumption stores under its ID, for the repeat rule.
Record CostRecord(const Cost &cost, const QString &callType)
{
    const Checkout &paid = cost.checkout;
    return {cost.id,
            {{QStringLiteral("T_L_COST"),
              QStringLiteral("ID"),
              {Text("T_L_CLIENT_ID"), Text("COSTTYPE"), Number("AMT"), Number("ACTUALAMT"), Number("ZHAOLING"),
               Text("TRADENO"), Text("COUPONCODE"), Text("T_L_YEWUYUAN_ID")},
              {{cost.member, callType, Money(cost.amount), Money(paid.amount), Money(paid.change), paid.tradeNo,
                paid.couponCode, cost.salesmen}}},
             paid.Rows()}};
}

// What the checkout offered for the bill: a quick consumption's amount at
// the member's rate under FastZK (a rate changed since refuses the sale),
// then COSTDECIMAL's rounding of a quick or goods consumption.
void CheckCostDue(RoutineCall &call, const Cost &cost, const QString &callType)
{
    // Example: with FastZK on, a quick consumption's due comes from its amount at the member's
    // current rate, so if the level's rate changed after the checkout priced the bill, the
    // tendered amount no longer matches and the refusal is RateChanged. Other kinds, and quick
    // consumption without FastZK, use rate 1.
    SqlConnection &db = call.connection();
    const bool atRate = callType == kQuickCostCallType && AccountOptionIsOn(db, QStringLiteral("FastZK"));
    const Currency rate = atRate ? MemberRate(call, cost.member, call.text(QStringLiteral("@T_L_SHOP_ID")))
                                 : Currency::Yuan;
    const Currency due = RoundDue(callType, AccountText(db, QStringLiteral("COSTDECIMAL")),
                                  QuickCostDue(cost.amount, rate, atRate));
    CheckDue(call, cost.checkout, due, atRate ? ConsumptionText::RateChanged : ConsumptionText::DueMismatch);
}

void CheckCostAmounts(RoutineCall &call, const Cost &cost, const QString &callType)
{
    // Every kind must have an amount above zero.
    if (cost.amount <= Currency())
        call.refuse(ConsumptionText::AmountNotPositive);
    const Checkout &paid = cost.checkout;
    // The walk-in customer has no account, so any card, points or coupon tender is refused.
    if (IsWalkIn(cost.member)
        && (paid.card != Currency() || paid.pointsMoney != Currency() || paid.coupon != Currency()))
        call.refuse(ConsumptionText::WalkInTender);
    CheckCostDue(call, cost, callType);
    CheckCheckout(call, paid, callType, cost.id);
}

// The level's points rule (its shop row first): JFGET points for every whole
// JFCOST of the amount paid.
qint64 EarnedPoints(RoutineCall &call, const QString &member, Currency paid)
{
    // The shop's detail row (tag 0) is read only when its JFCOST is above 0 and wins over the
    // level's own row (tag 1). A member with no level matches neither, and earns 0.
    const ResultSet rule = call.connection().query(
        QStringLiteral("select cast(D.JFCOST as nvarchar(40)), D.JFGET, 0 from T_L_CLIENT C join "
                       "T_L_CLIENTLEVEL_DETAIL D on D.T_L_CLIENTLEVEL_ID=C.T_L_CLIENTLEVEL_ID and D.T_L_SHOP_ID=:shop "
                       "where C.ID=:id and isnull(D.JFCOST,0)>0 union all select cast(L.JFCOST as nvarchar(40)), "
                       "L.JFGET, 1 from T_L_CLIENT C join T_L_CLIENTLEVEL L on L.ID=C.T_L_CLIENTLEVEL_ID where "
                       "C.ID=:id order by 3"),
        {{QStringLiteral("id"), member}, {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))}});
    if (rule.rows.isEmpty())
        return 0;
    const qint64 stepFen = StoredOrZero(rule.rows.first().value(0)).ToFen();
    const qint64 base = paid.ToFen();
    if (stepFen <= 0 || base <= 0)
        return 0;
    // Integer division drops partial steps. Example: JFCOST 10.00 (1000 fen), JFGET 1, paid 95.50
    // (9550 fen): 9550 / 1000 = 9, so 9 points.
    return base / stepFen * rule.rows.first().value(1).toLongLong();
}

// JF holds the points earned, COSTJF the points spent, JFCOST the money the spent points stood
// for, and COUPONCOST the coupon's money.
void InsertCost(RoutineCall &call, const Cost &cost, qint64 earned, const QString &callType)
{
    const Checkout &paid = cost.checkout;
    call.connection().execute(
        QStringLiteral(
            "insert into T_L_COST(ID, BILLCODE, COSTTYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, ACTUALAMT, "
            "CARDCOST, CASHCOST, BANKCOST, JFCOST, OTHERCOST, JF, REMARK, CREATEDATE, CREATEUSER, T_L_YEWUYUAN_ID, "
            "TRADENO, ZHAOLING, COSTJF, COUPONCODE, COUPONCOST) values(:id, :code, :type, :member, :shop, :amt, "
            ":actual, :card, :cash, :bank, :points, :other, :earned, :remark, getdate(), :user, :salesmen, "
            ":tradeno, :change, :costjf, :coupon, :couponcost)"),
        {{QStringLiteral("id"), cost.id},
         {QStringLiteral("code"), NextBillCode(call.connection(), QStringLiteral("T_L_COST"), QDate::currentDate())},
         {QStringLiteral("type"), callType},
         {QStringLiteral("member"), cost.member},
         {QStringLiteral("shop"), call.text(QStringLiteral("@T_L_SHOP_ID"))},
         {QStringLiteral("amt"), cost.amount.ToText()},
         {QStringLiteral("actual"), paid.amount.ToText()},
         {QStringLiteral("card"), paid.card.ToText()},
         {QStringLiteral("cash"), paid.NetCash().ToText()},
         {QStringLiteral("bank"), paid.bank.ToText()},
         {QStringLiteral("points"), paid.pointsMoney.ToText()},
         {QStringLiteral("other"), paid.other.ToText()},
         {QStringLiteral("earned"), earned},
         {QStringLiteral("salesmen"), cost.salesmen},
         {QStringLiteral("tradeno"), paid.tradeNo},
         {QStringLiteral("change"), paid.change.ToText()},
         {QStringLiteral("costjf"), paid.pointsSpent},
         {QStringLiteral("coupon"), paid.couponCode},
         {QStringLiteral("couponcost"), paid.coupon.ToText()},
         {QStringLiteral("remark"), call.text(QStringLiteral("@REMARK"))},
         {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))}});
}

// Only the card part lowers the balance, and it may go below zero only with CanTouZhi. Points
// spent and points earned are two calls, always made, with IDs made from the bill ID plus "-JFDX"
// and "-JF".
void ChangeMemberForCost(RoutineCall &call, const Cost &cost, qint64 earned)
{
    const Checkout &paid = cost.checkout;
    if (paid.card != Currency())
        ChangeMemberBalance(call, cost.member, -paid.card,
                            AccountOptionIsOn(call.connection(), QStringLiteral("CanTouZhi")));
    ChangeMemberPoints(
        call, {cost.member, -paid.pointsSpent, QStringLiteral("积分抵现"), cost.id + QStringLiteral("-JFDX"), cost.id});
    ChangeMemberPoints(call,
                       {cost.member, earned, QStringLiteral("消费积分"), cost.id + QStringLiteral("-JF"), cost.id});
    call.connection().execute(
        QStringLiteral("update T_L_CLIENT set LASTCOST=getdate(), COSTTIMES=isnull(COSTTIMES,0)+1 where ID=:id"),
        {{QStringLiteral("id"), cost.member}});
    ChangeMemberCostTotal(call, cost.member, cost.amount);
}

// ZERONOCOST: at goods and quick consumption a named member whose balance
// is not above 0 buys nothing, whatever the tender.
void CheckBalanceAboveZero(RoutineCall &call, const QString &member, const QString &businessCode)
{
    // Applies only to named members, only to the GOODSCOST and FASTCOST business codes, and only
    // when ZERONOCOST is on.
    if (IsWalkIn(member) || (businessCode != QLatin1String("GOODSCOST") && businessCode != QLatin1String("FASTCOST"))
        || !AccountOptionIsOn(call.connection(), QStringLiteral("ZERONOCOST")))
        return;
    const ResultSet rows = call.connection().query(
        QStringLiteral("select %1 from T_L_CLIENT where ID=:id").arg(StoredNumber(QStringLiteral("AMT"))),
        {{QStringLiteral("id"), member}});
    // A member with no row or no balance reads as 0 and is refused.
    if (StoredOrZero(rows.rows.value(0).value(0)) <= Currency())
        call.refuse(ConsumptionText::ZeroBalance);
}

void SaveCostAmt(RoutineCall &call)
{
    // A quick consumption has no lines, so both line hooks stay empty.
    SaveConsumption(call, {kQuickCostCallType, QStringLiteral("FASTCOST"), {}, {}});
}

}   // namespace

// The line parts join the Record before the repeat check, so a replay must also match its lines.
// The coupon is marked used before the bill row is written, and the refusals that come after it
// are the one for a coupon already taken.
void SaveConsumption(RoutineCall &call, const ConsumptionKind &kind)
{
    const Cost cost = CostOf(call);
    Record record = CostRecord(cost, kind.callType);
    if (kind.lines)
        record.parts << kind.lines(call, cost.id, cost.amount);
    if (AnswerRepeat(call, record, ConsumptionText::IdTaken))
        return;
    CheckMember(call, cost.member, kind.businessCode);
    CheckBalanceAboveZero(call, cost.member, kind.businessCode);
    CheckCostAmounts(call, cost, kind.callType);
    UseCouponOnce(call, cost.checkout, cost.member, cost.id);
    const Checkout &paid = cost.checkout;
    // Points and coupon money earn no points. Example: paid 100, points money 10, coupon 20 gives
    // a base of 70.
    const qint64 earned = IsWalkIn(cost.member)
                              ? 0
                              : EarnedPoints(call, cost.member, paid.amount - paid.pointsMoney - paid.coupon);
    InsertCost(call, cost, earned, kind.callType);
    // The line hook runs after InsertCost, so the bill row exists when the lines are saved.
    if (kind.saveLines)
        kind.saveLines(call, cost.id, cost.amount);
    SaveTenderRows(call, cost.id, kind.callType, paid);
    // The walk-in customer stops after the tender rows: no member changes and no after-balance.
    if (IsWalkIn(cost.member))
        return;
    ChangeMemberForCost(call, cost, earned);
    RecordBalanceAfter(call, "T_L_COST", cost.id, cost.member);
}

// The member check of the cashier for the business code, repeated inside the
// transaction: the client's check may be stale or skipped.
void CheckMember(RoutineCall &call, const QString &member, const QString &businessCode)
{
    // nullopt means no such member; an empty string means the member may do this business.
    const std::optional<QString> refusal = MemberRefusal(call, member, businessCode);
    if (!refusal)
        call.refuse(ConsumptionText::UnknownMember);
    if (!refusal->isEmpty())
        call.refuse(*refusal);
}

// Coupons run through CouponRefusal again against the checkout amount, then are marked used only
// while ISUSED is still 0. If another bill marked the coupon first, or the code matches more than
// one row, the count is not 1 and the sale is refused.
void UseCouponOnce(RoutineCall &call, const Checkout &checkout, const QString &member, const QString &billId)
{
    if (checkout.coupon == Currency())
        return;
    const QString refusal = CouponRefusal(call, checkout.couponCode, member, checkout.amount);
    if (!refusal.isEmpty())
        call.refuse(refusal);
    const qint64 marked = call.connection()
                              .execute(
                                  QStringLiteral("update T_L_COUPON set ISUSED=1, USEDATE=getdate(), "
                                                 "USEBILLID=:bill where CODE=:code and isnull(ISUSED,0)=0"),
                                  {{QStringLiteral("code"), checkout.couponCode}, {QStringLiteral("bill"), billId}})
                              .rowsAffected;
    if (marked != 1)
        call.refuse(ConsumptionText::CouponTaken);
}

// Exported for other routines so they earn points by the same rule.
qint64 PointsEarnedOn(RoutineCall &call, const QString &member, Currency paid)
{
    return EarnedPoints(call, member, paid);
}

// Callers pass T_L_CHARGE or T_L_COST. It must run after all the member's changes for the bill,
// since it copies the member's AMT and JF as they stand.
void RecordBalanceAfter(RoutineCall &call, const char *table, const QString &billId, const QString &member)
{
    call.connection().execute(QStringLiteral("update %1 set AFTERAMT=(select AMT from T_L_CLIENT where ID=:member), "
                                             "AFTERJF=(select JF from T_L_CLIENT where ID=:member) where ID=:id")
                                  .arg(QLatin1String(table)),
                              {{QStringLiteral("member"), member}, {QStringLiteral("id"), billId}});
}

// Binds the procedure names kSaveChargeAmt and kSaveCostAmt to their save functions.
void RegisterConsumptionRoutines(RoutineSet &routines)
{
    Register(routines, kSaveChargeAmt, SaveChargeAmt);
    Register(routines, kSaveCostAmt, SaveCostAmt);
}
