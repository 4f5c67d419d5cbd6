#include "cashier/MoneyCalls.h"

#include "cashier/CheckoutModel.h"
#include "cashier/ExactMoney.h"
#include "core/data/DataUtils.h"
#include "core/data/Utils.h"
#include "database/kit/CallText.h"
#include "platform/base/Pkg.h"

#include <QStringList>

namespace {

const QString kCharge = QLatin1String(Procedure::kSaveChargeAmt.name);
const QString kFastCost = QLatin1String(Procedure::kSaveCostAmt.name);
const QString kTimedCost = QLatin1String(Procedure::kSaveCostJs.name);

// The arguments of one call, joined by "," without blanks.
class Arguments {
public:
    explicit Arguments(const Pkg &checkout) : checkout_(checkout) { }
    Arguments &Text(const QString &text)
    {
        items_ << QuotedStr(text);
        return *this;
    }
    Arguments &Money(Currency amount)
    {
        items_ << amount.ToText();
        return *this;
    }
    // A checkout amount of Param, exact.
    Arguments &Paid(const char *key) { return Money(PkgCurrency(checkout_, QLatin1String(key))); }
    Arguments &PaidText(const char *key) { return Text(checkout_.GetString(QLatin1String(key))); }
    Arguments &Whole(const char *key)
    {
        items_ << QString::number(checkout_.GetInteger(QLatin1String(key)));
        return *this;
    }
    Arguments &Head(const CallHead &head)
    {
        return Text(head.billId).Text(head.clientId).Text(head.shopId).Text(head.userId);
    }
    // "@KEY=" and the checkout amount (quoted text when text) of Param KEY.
    Arguments &Named(const char *key, bool text = false)
    {
        const QString name = QLatin1String(key);
        items_ << QLatin1Char('@') + name + QLatin1Char('=')
                      + (text ? QuotedStr(checkout_.GetString(name)) : PkgCurrency(checkout_, name).ToText());
        return *this;
    }
    QString Call(const QString &procedure) const
    {
        return QStringLiteral("exec ") + procedure + QLatin1Char(' ') + items_.join(QLatin1Char(','));
    }

private:
    const Pkg &checkout_;
    QStringList items_;
};

Procedure::CallText &WithHead(Procedure::CallText &sql, const CallHead &head)
{
    return sql.Text("@ID", head.billId)
        .Text("@T_L_CLIENT_ID", head.clientId)
        .Text("@T_L_SHOP_ID", head.shopId)
        .Text("@USERID", head.userId);
}

// The checkout's values of Param by their parameter names (those the
// procedure lacks are left out), with the trade number and Pavlen groups.
void WithCheckout(Procedure::CallText &sql, const Pkg &checkout, const CallGroups &groups)
{
    for (const char *key : {"ACTUALAMT", "CARDCOST", "JFCOST", "CASHCOST", "BANKCOST", "OTHERCOST", "ZHAOLING",
                            "ALIPAYCOST", "WXPAYCOST", "COUPONCOST", "PAVLENCOST"})
        sql.Money(QByteArray("@").append(key).constData(), PkgCurrency(checkout, QLatin1String(key)));
    for (const char *key : {"BANKNO", "OTHERREMARK", "TRADENO", "COUPONCODE"})
        sql.Text(QByteArray("@").append(key).constData(), checkout.GetString(QLatin1String(key)));
    sql.Whole("@COSTJF", checkout.GetInteger(QStringLiteral("COSTJF")));
    sql.Send(Procedure::Group::TradeNo, groups.tradeNo).Send(Procedure::Group::Pavlen, groups.pavlen);
}

}   // namespace

CallGroups ProbeChargeGroups()
{
    return {ColumnExists(kCharge, QStringLiteral("@TRADENO")),
            ColumnExists(kCharge, QStringLiteral("@T_L_YEWUYUAN_ID")), false,
            ColumnExists(kCharge, QStringLiteral("@PAVLENCOST"))};
}

CallGroups ProbeFastCostGroups()
{
    return {ColumnExists(kFastCost, QStringLiteral("@TRADENO")), false, ObjectExists(QStringLiteral("T_L_COUPON")),
            ColumnExists(kFastCost, QStringLiteral("@PAVLENCOST"))};
}

QString ChargeCallSql(const ChargeCall &call, const Pkg &checkout, const CallGroups &groups)
{
    Procedure::CallText sql(Procedure::kSaveChargeAmt);
    WithHead(sql, call.head).Money("@CHARGEAMT", call.total).Money("@GIFTAMT", call.gift).Money("@PAYAMT", call.paid);
    WithCheckout(sql.Text("@REMARK", call.remark).Text("@T_L_YEWUYUAN_ID", call.salesmen), checkout, groups);
    return sql.Send(Procedure::Group::Salesmen, groups.salesmen).Sql();
}

QString FastCostCallSql(const FastCostCall &call, const Pkg &checkout, const CallGroups &groups)
{
    Procedure::CallText sql(Procedure::kSaveCostAmt);
    WithHead(sql, call.head).Text("@T_L_YEWUYUAN_ID", call.salesmen).Money("@COSTAMT", call.amount);
    WithCheckout(sql.Text("@REMARK", call.remark), checkout, groups);
    return sql.Send(Procedure::Group::Coupon, groups.coupon).Sql();
}

CallGroups ProbeTimedCostGroups()
{
    return {ColumnExists(kTimedCost, QStringLiteral("@TRADENO")), false, ObjectExists(QStringLiteral("T_L_COUPON")),
            ColumnExists(kTimedCost, QStringLiteral("@PAVLENCOST"))};
}

QString TimedCostCallSql(const TimedCostCall &call, const Pkg &checkout, const CallGroups &groups)
{
    Arguments args(checkout);
    args.Text(call.head.billId).Head(call.head).Text(call.salesmen).Money(call.cost);
    args.Text(call.nowDate.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    args.Paid("ACTUALAMT").Paid("CARDCOST").Paid("JFCOST").Whole("COSTJF").Paid("CASHCOST").Paid("BANKCOST");
    args.PaidText("BANKNO").Paid("OTHERCOST").PaidText("OTHERREMARK").Paid("ZHAOLING");
    if (groups.tradeNo)
        args.Named("TRADENO", true).Named("ALIPAYCOST").Named("WXPAYCOST");
    if (groups.coupon)
        args.Named("COUPONCODE", true).Named("COUPONCOST");
    if (groups.pavlen)
        args.Named("PAVLENCOST");
    return args.Call(kTimedCost);
}

Currency FastCostDue(Currency amount, Currency rate, bool fastZk)
{
    return fastZk ? Currency::FromFen(Multiply(amount, rate).ToFen()) : amount;
}
