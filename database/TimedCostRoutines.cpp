#include "database/TimedCostRoutines.h"
#include "database/ConsumptionRoutines.h"

#include "platform/sqlengine/DateText.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDateTime>
#include <QStringList>

namespace {

const QString kTimedCallType = QStringLiteral("JSXF");

qint64 UnitSeconds(const QString &unit)
{
    if (unit == QStringLiteral("天"))
        return 86400;
    if (unit == QStringLiteral("小时"))
        return 3600;
    return 60;
}

std::optional<QDateTime> MomentArg(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    return ParseSqlDateTime(value.toString().trimmed());
}

Currency MoneyOf(const QVariant &value)
{
    return Currency::FromDouble(value.toDouble());
}

TimedPricing PricingOf(const QVariantList &row, int first)
{
    return {row.value(first).toLongLong(),     row.value(first + 1).toString(), MoneyOf(row.value(first + 2)),
            row.value(first + 3).toLongLong(), row.value(first + 4).toString(), MoneyOf(row.value(first + 5)),
            MoneyOf(row.value(first + 6))};
}

QVariant CostFunction(RoutineCall &call)
{
    const std::optional<QDateTime> begin = MomentArg(call.arg(7));
    const std::optional<QDateTime> now = MomentArg(call.arg(8));
    if (!begin || !now)
        return {};
    QVariantList pricing;
    for (int i = 0; i < 7; ++i)
        pricing << call.arg(i);
    return TimedCost(PricingOf(pricing, 0), ElapsedSeconds(*begin, *now)).ToDouble();
}

QString Quoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

struct CheckIn {
    QString id;
    QString member;
    QString item;
    QString remark;
    QDateTime begin;
    QDateTime end;   // the moment settled
    TimedPricing pricing;
    qint64 points = 0;   // the item's JF
};

// The open check-in the call settles, read inside its transaction.
CheckIn OpenCheckIn(RoutineCall &call)
{
    const QString id = call.text(QStringLiteral("@COSTJSID"));
    if (call.text(QStringLiteral("@ID")).compare(id, Qt::CaseInsensitive) != 0)
        call.refuse(TimedText::WrongKey);
    const ResultSet rows = call.connection().query(
        QStringLiteral("select J.T_L_CLIENT_ID, J.T_L_GOODS_JS_ID, J.REMARK, J.BEGINDATE, J.ENDDATE, G.LEN1, G.UNIT1, "
                       "G.COST1, G.LEN2, G.UNIT2, G.COST2, G.TOPAMT, isnull(G.JF,0) from T_L_COST_JS J left join "
                       "T_L_GOODS_JS G on G.ID=J.T_L_GOODS_JS_ID where J.ID=:id"),
        {{QStringLiteral("id"), id}});
    if (rows.rows.isEmpty())
        call.refuse(TimedText::NoCheckIn);
    const QVariantList &row = rows.rows.first();
    if (!row.value(4).isNull() && !row.value(4).toString().isEmpty())
        call.refuse(TimedText::Settled);
    return {id,
            row.value(0).toString(),
            row.value(1).toString(),
            row.value(2).toString(),
            MomentArg(row.value(3)).value_or(QDateTime()),
            {},
            PricingOf(row, 5),
            qRound64(row.value(12).toDouble())};
}

// The member, the moment and the amount must be the check-in's: the desk's
// list may be a minute old, another desk may have settled it.
void CheckSettlement(RoutineCall &call, CheckIn &checkIn)
{
    if (call.text(QStringLiteral("@T_L_CLIENT_ID")).compare(checkIn.member, Qt::CaseInsensitive) != 0)
        call.refuse(TimedText::WrongMember);
    CheckMember(call, checkIn.member, QStringLiteral("JSCOST"));
    const std::optional<QDateTime> moment = MomentArg(call.arg(QStringLiteral("@NOWDATE")));
    if (!moment || !checkIn.begin.isValid() || ElapsedSeconds(checkIn.begin, *moment) < 0
        || ElapsedSeconds(*moment, QDateTime::currentDateTime()) < 0)
        call.refuse(TimedText::BadMoment);
    checkIn.end = *moment;
    Currency sent;
    if (!Currency::Parse(call.text(QStringLiteral("@COST")).trimmed(), sent))
        call.refuse(ConsumptionText::NotANumber);
    const Currency due = TimedCost(checkIn.pricing, ElapsedSeconds(checkIn.begin, *moment));
    if (sent.ToFen() != due.ToFen())
        call.refuse(TimedText::AmountChanged);
}

void CloseCheckIn(RoutineCall &call, const CheckIn &checkIn)
{
    const qint64 closed = call.connection()
                              .execute(QStringLiteral(
                                           "update T_L_COST_JS set ENDDATE=:end where ID=:id and ENDDATE is null"),
                                       {{QStringLiteral("end"), FormatSqlDateTime(checkIn.end)},
                                        {QStringLiteral("id"), checkIn.id}})
                              .rowsAffected;
    if (closed != 1)
        call.refuse(TimedText::Settled);
}

// The sale goes through the quick consumption's procedure (tenders, card,
// points, coupon, the member's totals), every value passed by name and
// quoted, so no optional one shifts another.
void RecordSale(RoutineCall &call, const CheckIn &checkIn)
{
    const QStringList passed{
        QStringLiteral("@T_L_SHOP_ID"), QStringLiteral("@USERID"),     QStringLiteral("@T_L_YEWUYUAN_ID"),
        QStringLiteral("@ACTUALAMT"),   QStringLiteral("@CARDCOST"),   QStringLiteral("@JFCOST"),
        QStringLiteral("@COSTJF"),      QStringLiteral("@CASHCOST"),   QStringLiteral("@BANKCOST"),
        QStringLiteral("@BANKNO"),      QStringLiteral("@OTHERCOST"),  QStringLiteral("@OTHERREMARK"),
        QStringLiteral("@ZHAOLING"),    QStringLiteral("@TRADENO"),    QStringLiteral("@ALIPAYCOST"),
        QStringLiteral("@WXPAYCOST"),   QStringLiteral("@COUPONCODE"), QStringLiteral("@COUPONCOST"),
        QStringLiteral("@PAVLENCOST")};
    QStringList args{QStringLiteral("@ID=") + Quoted(checkIn.id),
                     QStringLiteral("@T_L_CLIENT_ID=") + Quoted(checkIn.member),
                     QStringLiteral("@COSTAMT=") + Quoted(call.text(QStringLiteral("@COST")).trimmed()),
                     QStringLiteral("@REMARK=") + Quoted(checkIn.remark)};
    for (const QString &name : passed)
        args << name + QLatin1Char('=') + Quoted(call.text(name));
    call.connection().execute(QStringLiteral("exec PRO_SAVECOSTAMT ") + args.join(QLatin1Char(',')));
    const SqlParameters bill{{QStringLiteral("id"), checkIn.id}, {QStringLiteral("type"), kTimedCallType}};
    call.connection().execute(QStringLiteral("update T_L_COST set COSTTYPE=:type where ID=:id"), bill);
    call.connection().execute(QStringLiteral("update T_D_COSTCASH set CALLTYPE=:type where BILLID=:id"), bill);
}

void AddTimedLine(RoutineCall &call, const CheckIn &checkIn)
{
    call.connection().execute(
        QStringLiteral("insert into T_L_COSTJSD(ID, MID, T_L_GOODS_ID, BEGINTIME, ENDTIME, AMT) values(:line, :id, "
                       ":item, :begin, :end, :amt)"),
        {{QStringLiteral("line"), checkIn.id + QStringLiteral("-JS")},
         {QStringLiteral("id"), checkIn.id},
         {QStringLiteral("item"), checkIn.item},
         {QStringLiteral("begin"), FormatSqlDateTime(checkIn.begin)},
         {QStringLiteral("end"), FormatSqlDateTime(checkIn.end)},
         {QStringLiteral("amt"), call.text(QStringLiteral("@COST")).trimmed()}});
}

void AddItemPoints(RoutineCall &call, const CheckIn &checkIn)
{
    if (checkIn.points <= 0)
        return;
    ChangeMemberPoints(call, {checkIn.member, checkIn.points, QStringLiteral("计时积分"),
                              checkIn.id + QStringLiteral("-JSJF"), checkIn.id});
    call.connection().execute(
        QStringLiteral("update T_L_COST set JF=isnull(JF,0)+:points, AFTERJF=(select JF from T_L_CLIENT where "
                       "ID=:member) where ID=:id"),
        {{QStringLiteral("points"), checkIn.points},
         {QStringLiteral("member"), checkIn.member},
         {QStringLiteral("id"), checkIn.id}});
}

void SaveCostJs(RoutineCall &call)
{
    CheckIn checkIn = OpenCheckIn(call);
    CheckSettlement(call, checkIn);
    CloseCheckIn(call, checkIn);
    RecordSale(call, checkIn);
    AddTimedLine(call, checkIn);
    AddItemPoints(call, checkIn);
}

RoutineParameter Parameter(const char *name, const char *type = "NVARCHAR(200)", bool optional = false)
{
    return {QLatin1String(name), QLatin1String(type), optional, optional ? QVariant(QString()) : QVariant()};
}

QList<RoutineParameter> SaveParameters()
{
    QList<RoutineParameter> parameters;
    for (const char *name : {"@ID", "@COSTJSID", "@T_L_CLIENT_ID", "@T_L_SHOP_ID", "@USERID", "@T_L_YEWUYUAN_ID"})
        parameters << Parameter(name);
    parameters << Parameter("@COST") << Parameter("@NOWDATE");
    for (const char *name : {"@ACTUALAMT", "@CARDCOST", "@JFCOST", "@COSTJF", "@CASHCOST", "@BANKCOST", "@BANKNO",
                             "@OTHERCOST", "@OTHERREMARK", "@ZHAOLING"})
        parameters << Parameter(name);
    for (const char *name : {"@TRADENO", "@ALIPAYCOST", "@WXPAYCOST", "@COUPONCODE", "@COUPONCOST", "@PAVLENCOST"})
        parameters << Parameter(name, "NVARCHAR(200)", true);
    return parameters;
}

}   // namespace

// Seconds cut to whole ones first, so the moment the desk shows and sends back
// prices alike.
qint64 ElapsedSeconds(const QDateTime &from, const QDateTime &to)
{
    const auto whole = [](const QTime &time) { return time.msecsSinceStartOfDay() / 1000; };
    return from.date().daysTo(to.date()) * 86400 + whole(to.time()) - whole(from.time());
}

Currency TimedCost(const TimedPricing &pricing, qint64 elapsedSeconds)
{
    if (elapsedSeconds <= 0)
        return {};
    Currency cost = pricing.cost1;
    const qint64 first = pricing.len1 * UnitSeconds(pricing.unit1);
    const qint64 period = pricing.len2 * UnitSeconds(pricing.unit2);
    if (elapsedSeconds > first && period > 0) {
        const qint64 periods = (elapsedSeconds - first + period - 1) / period;
        cost = cost + Currency::FromUnits(periods * pricing.cost2.Units());
    }
    if (pricing.top > Currency() && cost > pricing.top)
        cost = pricing.top;
    return Currency::FromFen(cost.ToFen());
}

void RegisterTimedCostRoutines(RoutineSet &routines)
{
    routines.addScalarFunction(QStringLiteral("FUN_JSCOST"),
                               {Parameter("@LEN1", "INT"), Parameter("@UNIT1"), Parameter("@COST1", "MONEY"),
                                Parameter("@LEN2", "INT"), Parameter("@UNIT2"), Parameter("@COST2", "MONEY"),
                                Parameter("@TOPAMT", "MONEY"), Parameter("@BEGINDATE", "DATETIME"),
                                Parameter("@NOWDATE", "DATETIME")},
                               CostFunction);
    routines.addProcedure(QStringLiteral("PRO_SAVECOSTJS"), SaveParameters(), SaveCostJs);
}
