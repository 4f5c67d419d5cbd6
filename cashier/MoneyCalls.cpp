#include "cashier/MoneyCalls.h"

#include "cashier/CheckoutModel.h"
#include "cashier/ExactMoney.h"
#include "core/data/DataUtils.h"
#include "core/data/Utils.h"
#include "platform/base/Pkg.h"

#include <QStringList>

namespace {

const QString kCharge = QStringLiteral("PRO_SAVECHARGEAMT");
const QString kFastCost = QStringLiteral("PRO_SAVECOSTAMT");
const QString kTimedCost = QStringLiteral("PRO_SAVECOSTJS");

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
    Arguments &TradeNoGroup(bool declared)
    {
        return declared ? PaidText("TRADENO").Paid("ALIPAYCOST").Paid("WXPAYCOST") : *this;
    }
    Arguments &Pavlen(bool declared) { return declared ? Paid("PAVLENCOST") : *this; }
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
    Arguments args(checkout);
    args.Head(call.head).Money(call.total).Money(call.gift).Money(call.paid).Text(call.remark);
    args.Paid("ACTUALAMT").Paid("CASHCOST").Paid("BANKCOST").PaidText("BANKNO").Paid("OTHERCOST");
    args.PaidText("OTHERREMARK").Paid("ZHAOLING").TradeNoGroup(groups.tradeNo);
    if (groups.salesmen)
        args.Text(call.salesmen);
    return args.Pavlen(groups.pavlen).Call(kCharge);
}

QString FastCostCallSql(const FastCostCall &call, const Pkg &checkout, const CallGroups &groups)
{
    Arguments args(checkout);
    args.Head(call.head).Text(call.salesmen).Money(call.amount).Text(call.remark);
    args.Paid("ACTUALAMT").Paid("CARDCOST").Paid("JFCOST").Whole("COSTJF").Paid("CASHCOST").Paid("BANKCOST");
    args.PaidText("BANKNO").Paid("OTHERCOST").PaidText("OTHERREMARK").Paid("ZHAOLING").TradeNoGroup(groups.tradeNo);
    if (groups.coupon)
        args.PaidText("COUPONCODE").Paid("COUPONCOST");
    return args.Pavlen(groups.pavlen).Call(kFastCost);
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
