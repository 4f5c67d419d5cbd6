/*
 * Turns the count forms' inputs into decisions and procedure texts: end dates from a unit and a
 * number, a top-up's due and counts and its largest unit count, the OK refusals in a fixed order,
 * and the three saving calls. ChargeJcSql and ChargeJcPackageSql need the set from
 * ProbeCountParameters. They append the checkout values and the count extras first, then send each
 * optional group by name only when the set holds the group's first parameter. CostJcSql takes no
 * checkout and no probe.
 */
#include "cashier/CountOperations.h"

#include "cashier/CheckoutModel.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/Utils.h"
#include "database/kit/CallText.h"
#include "platform/base/Pkg.h"
#include "screens/EditRules.h"

#include <algorithm>
#include <limits>

namespace {

const QString kForever = QStringLiteral("永久");

// A rule's value as the box shows it; anything but a number is 0.
Currency ReadRuleValue(const QString &text)
{
    // The text is trimmed before parsing, so surrounding spaces in a box still read as its number.
    Currency value;
    return Currency::Parse(text.trimmed(), value) ? value : Currency();
}

// The checkout's values and the optional ones, by parameter name.
Procedure::CallText &WithCountCheckout(Procedure::CallText &sql, const CheckoutValues &checkout,
                                       const QString &salesmen, const QDate &endDate)
{
    // The salesmen and the end date are always appended here; WithNamedGroups then decides, group
    // by group, how they are sent.
    return WithCheckoutValues(sql, checkout)
        .Text("@T_L_YEWUYUAN_ID", salesmen)
        .Text("@ENDDATE", EndDateArgument(endDate));
}

// Each optional group by name, when the procedure declares its first parameter.
QString WithNamedGroups(Procedure::CallText &sql, const DeclaredParameters &declared)
{
    using Procedure::Group;
    // Each group is keyed by the name of its first parameter, and SendNamed is told whether the
    // probed set contains that name.
    const QList<QPair<Group, QString>> groups{
        {Group::TradeNo, QStringLiteral("@TRADENO")},    {Group::Salesmen, QStringLiteral("@T_L_YEWUYUAN_ID")},
        {Group::Pavlen, QStringLiteral("@PAVLENCOST")},  {Group::EndDate, QStringLiteral("@ENDDATE")},
        {Group::PointsSpent, QStringLiteral("@COSTJF")}, {Group::Coupon, QStringLiteral("@COUPONCODE")}};
    for (const auto &[group, first] : groups)
        sql.SendNamed(group, declared.contains(first));
    // The text is taken only after every group's choice is set.
    return sql.Sql();
}

CountRefusal Refuse(const QString &text, const QString &focus = {})
{
    return {text, focus};
}

}   // namespace

// These texts are the units that CountEndDate hands on to MemberEndDate.
QStringList EndDateUnits()
{
    return {kForever, QStringLiteral("年"), QStringLiteral("月"), QStringLiteral("周"), QStringLiteral("天")};
}

QDate CountEndDate(const QString &unit, int number, const QDate &today)
{
    // MemberEndDate gets a null QVariant as its last argument. When it gives no result, the date
    // is invalid, which EndDateArgument turns into empty text and ExtendCountBalanceStatement into
    // null.
    const std::optional<QVariant> end = MemberEndDate(unit, number, today, QVariant());
    return end ? end->toDate() : QDate();
}

QString EndDateArgument(const QDate &date)
{
    // Qt::ISODate writes a four-digit year, then month and day, each two digits, separated by
    // dashes.
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

TopUpDue ComputeTopUpDue(qint64 units, const QString &ruleAmount, const QString &ruleCounts)
{
    const Currency amount = ReadRuleValue(ruleAmount);
    const Currency counts = ReadRuleValue(ruleCounts);
    // The amount is multiplied exactly in units. The counts are truncated to whole counts before
    // multiplying. A counts text of "2.5" with 3 units gives 2 × 3 = 6 counts.
    return {Currency::FromUnits(amount.Units() * units), counts.Units() / Currency::UnitsPerWhole * units};
}

qint64 MostTopUpUnits(const QString &ruleAmount, const QString &ruleCounts)
{
    const qint64 amount = ReadRuleValue(ruleAmount).Units();
    const qint64 counts = ReadRuleValue(ruleCounts).Units() / Currency::UnitsPerWhole;
    // The cap starts at the INT maximum, so the units themselves fit INT.
    qint64 most = std::numeric_limits<qint32>::max();
    if (counts > 0)
        most = std::min(most, std::numeric_limits<qint32>::max() / counts);
    if (amount > 0)
        most = std::min(most, std::numeric_limits<qint64>::max() / amount);
    return most;
}

DeclaredParameters ProbeCountParameters(const QString &procedure)
{
    DeclaredParameters declared;
    // ColumnExists is asked once for each of these nine names, and every name it finds goes into
    // the set.
    for (const char *name : {"@TRADENO", "@ALIPAYCOST", "@WXPAYCOST", "@T_L_YEWUYUAN_ID", "@PAVLENCOST", "@ENDDATE",
                             "@COSTJF", "@COUPONCODE", "@COUPONCOST"})
        if (ColumnExists(procedure, QLatin1String(name)))
            declared.insert(QLatin1String(name));
    return declared;
}

QString ChargeJcSql(const ChargeJcCall &call, const DeclaredParameters &declared)
{
    Procedure::CallText sql(Procedure::kSaveChargeJc);
    sql.Head(call.id, call.member, call.shop, call.user)
        .Text("@T_L_GOODS_JC_ID", call.goods)
        .Text("@T_L_GOODS_JC_DETAIL_ID", call.rule)
        .Money("@AMT", call.due)
        .Whole("@QTY", call.units)
        .Whole("@TIMES", call.counts)
        .Text("@REMARK", call.remark);
    // The checkout and count extras are appended before WithNamedGroups, so its group choices
    // cover text already in the call.
    return WithNamedGroups(WithCountCheckout(sql, call.checkout, call.salesmen, call.endDate), declared);
}

QString ChargeJcPackageSql(const ChargeJcPackageCall &call, const DeclaredParameters &declared)
{
    Procedure::CallText sql(Procedure::kSaveChargeJcPackage);
    sql.Head(call.id, call.member, call.shop, call.user)
        .Text("@T_L_GOODS_JC_TC_ID", call.package)
        .Money("@AMT", call.due)
        .Text("@REMARK", call.remark);
    return WithNamedGroups(WithCountCheckout(sql, call.checkout, call.salesmen, call.endDate), declared);
}

QString CostJcSql(const CostJcCall &call)
{
    // The salesmen go in as a plain parameter, with no checkout and no optional groups.
    return Procedure::CallText(Procedure::kSaveCostJc)
        .Head(call.id, call.member, call.shop, call.user)
        .Text("@T_L_YEWUYUAN_ID", call.salesmen)
        .Text("@T_L_GOODS_JC_ID", call.goods)
        .Whole("@TIMES", call.counts)
        .Text("@REMARK", call.remark)
        .Sql();
}

// The order decides which refusal shows. A missing member comes first and focuses no box. The
// units are checked before the goods, and the counts last. Both number checks use BadCounts but
// focus different boxes.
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

// Unlike the top-up, the goods are checked before the quantity, and the quantity check uses
// BadQuantity.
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

// The package has no number check. Only a negative due is refused, so a zero due passes.
std::optional<CountRefusal> ChargeJcPackageRefusal(const CountOkInput &input)
{
    if (!input.hasMember)
        return Refuse(CountFormText::NoMember);
    if (!input.hasGoods)
        return Refuse(CountFormText::NoGoods, QStringLiteral("cbxGoods"));
    if (input.negativeDue)
        return Refuse(CountFormText::NegativeDue, QStringLiteral("edtYingFu"));
    return std::nullopt;
}

QString CostJcBalanceLine(std::optional<qint64> times, const QString &endDate)
{
    // With no usable balance, the line shows zero and no end date.
    if (!times)
        return QStringLiteral("剩余次数：0");
    // A blank or whitespace end date shows kForever; any other end date is shown as given,
    // untrimmed.
    return QStringLiteral("剩余次数：") + QString::number(*times) + QStringLiteral("，到期日期：")
           + (endDate.trimmed().isEmpty() ? kForever : endDate);
}

QString ChargeJcBalanceLine(qint64 times)
{
    return QStringLiteral("此计次商品剩余次数：") + QString::number(times);
}

QString CountItemText(const QString &code, const QString &name)
{
    // A code made of spaces is not empty, so it still gets brackets.
    return code.isEmpty() ? name : QLatin1Char('[') + code + QLatin1Char(']') + name;
}
