/*
 * Builds the single "exec" texts that save a stored-value top-up, a quick consumption and a timed
 * check-out, and probes which optional trailing groups each of those procedures declares. Each
 * builder starts a CallText on its procedure and writes the head (bill, member, shop, operator).
 * It then writes the call's own amounts and texts, then the checkout's tenders taken from Param,
 * and last the groups the probe reported. A probe's CallGroups is meant for the builder of the
 * same procedure. FastCostDue and ZeroBalanceRefusal are the amount and balance rules used before
 * a quick consumption or goods checkout.
 */
#include "cashier/MoneyCalls.h"

#include "cashier/CheckoutModel.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "database/kit/CallText.h"
#include "database/kit/Due.h"
#include "database/kit/Texts.h"
#include "platform/base/Pkg.h"
#include "platform/base/SystemRows.h"

namespace {

// Procedure names as texts, because the probes look parameters up by the procedure's name.
const QString kCharge = QLatin1String(Procedure::kSaveChargeAmt.name);
const QString kFastCost = QLatin1String(Procedure::kSaveCostAmt.name);
const QString kTimedCost = QLatin1String(Procedure::kSaveCostJs.name);

// The four head values go in the order Head takes them: bill ID, member, shop, operator.
Procedure::CallText &WithHead(Procedure::CallText &sql, const CallHead &head)
{
    return sql.Head(head.billId, head.clientId, head.shopId, head.userId);
}

// The checkout's values of Param by their parameter names (those the
// procedure lacks are left out).
Procedure::CallText &WithCheckout(Procedure::CallText &sql, const Pkg &checkout)
{
    return WithCheckoutValues(sql, CheckoutValues::FromParam(checkout));
}

// The trade number and Pavlen groups in their places.
Procedure::CallText &WithTenderGroups(Procedure::CallText &sql, const CallGroups &groups)
{
    return sql.Send(Procedure::Group::TradeNo, groups.tradeNo).Send(Procedure::Group::Pavlen, groups.pavlen);
}

}   // namespace

// The braces fill CallGroups by position (tradeNo, salesmen, coupon, pavlen), so this order must
// follow the struct's; coupon is false because the top-up sends no coupon group.
CallGroups ProbeChargeGroups()
{
    return {ColumnExists(kCharge, QStringLiteral("@TRADENO")),
            ColumnExists(kCharge, QStringLiteral("@T_L_YEWUYUAN_ID")), false,
            ColumnExists(kCharge, QStringLiteral("@PAVLENCOST"))};
}

// Salesmen stays false because this call always writes @T_L_YEWUYUAN_ID itself. The coupon group
// depends on whether the table T_L_COUPON exists, not on a parameter.
CallGroups ProbeFastCostGroups()
{
    return {ColumnExists(kFastCost, QStringLiteral("@TRADENO")), false, ObjectExists(QStringLiteral("T_L_COUPON")),
            ColumnExists(kFastCost, QStringLiteral("@PAVLENCOST"))};
}

QString ChargeCallSql(const ChargeCall &call, const Pkg &checkout, const CallGroups &groups)
{
    Procedure::CallText sql(Procedure::kSaveChargeAmt);
    WithHead(sql, call.head).Money("@CHARGEAMT", call.total).Money("@GIFTAMT", call.gift).Money("@PAYAMT", call.paid);
    // Remark and salesmen come before the checkout values, and the optional groups follow after
    // them.
    WithCheckout(sql.Text("@REMARK", call.remark).Text("@T_L_YEWUYUAN_ID", call.salesmen), checkout);
    return WithTenderGroups(sql, groups).Send(Procedure::Group::Salesmen, groups.salesmen).Sql();
}

QString FastCostCallSql(const FastCostCall &call, const Pkg &checkout, const CallGroups &groups)
{
    Procedure::CallText sql(Procedure::kSaveCostAmt);
    WithHead(sql, call.head).Text("@T_L_YEWUYUAN_ID", call.salesmen).Money("@COSTAMT", call.amount);
    WithCheckout(sql.Text("@REMARK", call.remark), checkout);
    // Only the coupon group is added after the tender groups; the top-up adds salesmen in that
    // place instead.
    return WithTenderGroups(sql, groups).Send(Procedure::Group::Coupon, groups.coupon).Sql();
}

CallGroups ProbeTimedCostGroups()
{
    return {ColumnExists(kTimedCost, QStringLiteral("@TRADENO")), false, ObjectExists(QStringLiteral("T_L_COUPON")),
            ColumnExists(kTimedCost, QStringLiteral("@PAVLENCOST"))};
}

QString TimedCostCallSql(const TimedCostCall &call, const Pkg &checkout, const CallGroups &groups)
{
    using Procedure::Group;
    Procedure::CallText sql(Procedure::kSaveCostJs);
    // @COSTJSID repeats the bill ID, which for a timed check-out is the check-in row's ID.
    WithHead(sql, call.head).Text("@COSTJSID", call.head.billId).Text("@T_L_YEWUYUAN_ID", call.salesmen);
    // The moment is written as text with a 24-hour clock, for example "2024-01-05 14:03:09".
    sql.Money("@COST", call.cost).Text("@NOWDATE", call.nowDate.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    return WithCheckout(sql, checkout)
        .SendNamed(Group::TradeNo, groups.tradeNo)
        .SendNamed(Group::Coupon, groups.coupon)
        .SendNamed(Group::Pavlen, groups.pavlen)
        .Sql();
}

// With fastZk the rate applies, for example amount 10.05 and rate 0.85 give 8.5425, rounded
// half-even to 8.54. Without it, 10.05 is returned unchanged.
Currency FastCostDue(Currency amount, Currency rate, bool fastZk)
{
    return Procedure::QuickCostDue(amount, rate, fastZk);
}

QString ZeroBalanceRefusal(const QString &memberId, const QString &balance)
{
    Currency amount;
    Currency::Parse(balance.trimmed(), amount);
    // There is no refusal unless ZERONOCOST is exactly 1, the member is not the walk-in one and
    // the parsed balance is not above 0. For example a named member with balance "0.00" is
    // refused, while a balance of "5" passes.
    if (AccOpt.GetInteger(QStringLiteral("ZERONOCOST")) != 1 || memberId == kWalkInMemberId || amount > Currency())
        return {};
    return ConsumptionText::ZeroBalance;
}
