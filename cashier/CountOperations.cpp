#include "cashier/CountOperations.h"

#include "cashier/CheckoutModel.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/Utils.h"
#include "platform/base/Pkg.h"
#include "screens/EditRules.h"

namespace {

const QString kForever = QStringLiteral("永久");

// A rule's value as the box shows it; anything but a number is 0.
Currency ReadRuleValue(const QString &text)
{
    Currency value;
    return Currency::Parse(text.trimmed(), value) ? value : Currency();
}

QString Money(Currency value)
{
    return value.ToText();
}

QString Whole(qint64 value)
{
    return QString::number(value);
}

// The checkout's values in the order every count top-up sends them, up to
// the change.
QStringList CheckoutArguments(const CheckoutValues &checkout)
{
    return {Money(checkout.actual),      Money(checkout.card),
            Money(checkout.pointsMoney), Money(checkout.cash),
            Money(checkout.bank),        QuotedStr(checkout.bankNo),
            Money(checkout.other),       QuotedStr(checkout.otherRemark),
            Money(checkout.change)};
}

// The optional values, each by name and only when the procedure declares it.
QStringList NamedArguments(const CheckoutValues &checkout, const QString &salesmen, const QDate &endDate,
                           const DeclaredParameters &declared)
{
    const QList<QPair<QString, QString>> values{{QStringLiteral("@TRADENO"), QuotedStr(checkout.tradeNo)},
                                                {QStringLiteral("@ALIPAYCOST"), Money(checkout.alipay)},
                                                {QStringLiteral("@WXPAYCOST"), Money(checkout.wxpay)},
                                                {QStringLiteral("@T_L_YEWUYUAN_ID"), QuotedStr(salesmen)},
                                                {QStringLiteral("@PAVLENCOST"), Money(checkout.pavlen)},
                                                {QStringLiteral("@ENDDATE"), QuotedStr(EndDateArgument(endDate))},
                                                {QStringLiteral("@COSTJF"), Whole(checkout.pointsSpent)},
                                                {QStringLiteral("@COUPONCODE"), QuotedStr(checkout.couponCode)},
                                                {QStringLiteral("@COUPONCOST"), Money(checkout.coupon)}};
    QStringList named;
    for (const auto &[name, value] : values)
        if (declared.contains(name))
            named << name + QLatin1Char('=') + value;
    return named;
}

QString Exec(const QString &procedure, const QStringList &arguments)
{
    return QStringLiteral("exec ") + procedure + QLatin1Char(' ') + arguments.join(QLatin1Char(','));
}

CountRefusal Refuse(const QString &text, const QString &focus = {})
{
    return {text, focus};
}

}   // namespace

QStringList EndDateUnits()
{
    return {kForever, QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("周"), QStringLiteral("天")};
}

QDate CountEndDate(const QString &unit, int number, const QDate &today)
{
    const std::optional<QVariant> end = MemberEndDate(unit, number, today, QVariant());
    return end ? end->toDate() : QDate();
}

QString EndDateArgument(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

TopUpDue ComputeTopUpDue(qint64 units, const QString &ruleAmount, const QString &ruleCounts)
{
    const Currency amount = ReadRuleValue(ruleAmount);
    const Currency counts = ReadRuleValue(ruleCounts);
    return {Currency::FromUnits(amount.Units() * units), counts.Units() / Currency::UnitsPerWhole * units};
}

DeclaredParameters ProbeCountParameters(const QString &procedure)
{
    DeclaredParameters declared;
    for (const char *name : {"@TRADENO", "@ALIPAYCOST", "@WXPAYCOST", "@T_L_YEWUYUAN_ID", "@PAVLENCOST", "@ENDDATE",
                             "@COSTJF", "@COUPONCODE", "@COUPONCOST"})
        if (ColumnExists(procedure, QLatin1String(name)))
            declared.insert(QLatin1String(name));
    return declared;
}

QString ChargeJcSql(const ChargeJcCall &call, const DeclaredParameters &declared)
{
    return Exec(QStringLiteral("PRO_SAVECHARGEJC"),
                QStringList{QuotedStr(call.id), QuotedStr(call.member), QuotedStr(call.shop), QuotedStr(call.user),
                            QuotedStr(call.goods), QuotedStr(call.rule), Money(call.due), Whole(call.units),
                            Whole(call.counts), QuotedStr(call.remark)}
                    + CheckoutArguments(call.checkout)
                    + NamedArguments(call.checkout, call.salesmen, call.endDate, declared));
}

QString ChargeJcPackageSql(const ChargeJcPackageCall &call, const DeclaredParameters &declared)
{
    return Exec(QStringLiteral("PRO_SAVECHARGEJC_TC"),
                QStringList{QuotedStr(call.id), QuotedStr(call.member), QuotedStr(call.shop), QuotedStr(call.user),
                            QuotedStr(call.package), Money(call.due), QuotedStr(call.remark)}
                    + CheckoutArguments(call.checkout)
                    + NamedArguments(call.checkout, call.salesmen, call.endDate, declared));
}

QString CostJcSql(const CostJcCall &call)
{
    return Exec(QStringLiteral("PRO_SAVECOSTJC"),
                {QuotedStr(call.id), QuotedStr(call.member), QuotedStr(call.shop), QuotedStr(call.user),
                 QuotedStr(call.salesmen), QuotedStr(call.goods), Whole(call.counts), QuotedStr(call.remark)});
}

std::optional<CountRefusal> ChargeJcRefusal(const CountOkInput &input)
{
    if (!input.hasMember)
        return Refuse(CountFormText::NoMember);
    if (input.number <= 0)
        return Refuse(CountFormText::BadCounts, QStringLiteral("edtQTY"));
    if (!input.hasGoods)
        return Refuse(CountFormText::NoGoods, QStringLiteral("cbxGoods"));
    if (!input.hasRule)
        return Refuse(CountFormText::NoRule, QStringLiteral("cbxRule"));
    if (input.counts <= 0)
        return Refuse(CountFormText::BadCounts, QStringLiteral("edtCiShu"));
    return std::nullopt;
}

std::optional<CountRefusal> CostJcRefusal(const CountOkInput &input)
{
    if (!input.hasMember)
        return Refuse(CountFormText::NoMember);
    if (!input.hasGoods)
        return Refuse(CountFormText::NoGoods, QStringLiteral("cbxGoods"));
    if (input.number <= 0)
        return Refuse(CountFormText::BadQuantity, QStringLiteral("edtQTY"));
    return std::nullopt;
}

std::optional<CountRefusal> ChargeJcPackageRefusal(const CountOkInput &input)
{
    if (!input.hasMember)
        return Refuse(CountFormText::NoMember);
    if (!input.hasGoods)
        return Refuse(CountFormText::NoGoods, QStringLiteral("cbxGoods"));
    return std::nullopt;
}

QString CostJcBalanceLine(std::optional<qint64> times, const QString &endDate)
{
    if (!times)
        return QStringLiteral("剩余次数：0");
    return QStringLiteral("剩余次数：") + QString::number(*times) + QStringLiteral("，到期日期：")
           + (endDate.trimmed().isEmpty() ? kForever : endDate);
}

QString ChargeJcBalanceLine(qint64 times)
{
    return QStringLiteral("此计次商品剩余次数：") + QString::number(times);
}

QString CountItemText(const QString &code, const QString &name)
{
    return code.isEmpty() ? name : QLatin1Char('[') + code + QLatin1Char(']') + name;
}
