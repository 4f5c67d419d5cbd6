/*
 * Prices and settles timed check-ins. FUN_JSCOST prices a timed item from the nine values it is
 * given, and PRO_SAVECOSTJS settles one open T_L_COST_JS row. For a settlement, OpenCheckIn reads
 * the row into a CheckIn, and CheckSettlement checks the call against it and fills in its end
 * moment. CloseCheckIn then closes the row only while it is still open, and only after that are
 * the sale, its timed line and the item's points written. Closing first means a second desk
 * settling the same check-in is refused before it books anything.
 */
#include "database/TimedCostRoutines.h"
#include "database/ConsumptionRoutines.h"
#include "database/ShopAdmission.h"
#include "database/kit/Kit.h"

#include "platform/sqlengine/DateText.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDateTime>

using namespace Procedure;

namespace {

// The kind SaveConsumption is given for these sales.
const QString kTimedCallType = QStringLiteral("JSXF");

// The day unit gives 86400 seconds and the hour unit 3600; any other text, empty or unknown
// included, counts as minutes.
qint64 UnitSeconds(const QString &unit)
{
    if (unit == QStringLiteral("天"))
        return 86400;
    if (unit == QStringLiteral("小时"))
        return 3600;
    return 60;
}

Currency MoneyOf(const QVariant &value)
{
    return StoredOrZero(value);
}

// Reads seven values in a row from first on: LEN1, UNIT1, COST1, LEN2, UNIT2, COST2 and TOPAMT. A
// stored row starts them at 5 and the function's arguments at 0.
TimedPricing PricingOf(const QVariantList &row, int first)
{
    return {row.value(first).toLongLong(),     row.value(first + 1).toString(), MoneyOf(row.value(first + 2)),
            row.value(first + 3).toLongLong(), row.value(first + 4).toString(), MoneyOf(row.value(first + 5)),
            MoneyOf(row.value(first + 6))};
}

// Arguments 0 to 6 are the pricing, 7 the check-in moment and 8 the moment priced. When either
// moment cannot be read, the result is null.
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

struct CheckIn {
    QString id;
    QString member;
    QString shop;
    QString item;
    QString remark;
    QDateTime begin;
    // It stays invalid until CheckSettlement sets it.
    QDateTime end;   // the moment settled
    TimedPricing pricing;
    qint64 points = 0;   // the item's JF
};

// The open check-in the call settles, read inside its transaction.
CheckIn OpenCheckIn(RoutineCall &call)
{
    const QString id = call.text(QStringLiteral("@COSTJSID"));
    // The sale is saved under the check-in's ID, so @ID must equal @COSTJSID, ignoring letter
    // case.
    if (call.text(QStringLiteral("@ID")).compare(id, Qt::CaseInsensitive) != 0)
        call.refuse(TimedText::WrongKey);
    const ResultSet rows = call.connection().query(
        QStringLiteral(
            "select J.T_L_CLIENT_ID, J.T_L_GOODS_JS_ID, J.REMARK, J.BEGINDATE, J.ENDDATE, G.LEN1, G.UNIT1, "
            "cast(G.COST1 as nvarchar(40)), G.LEN2, G.UNIT2, cast(G.COST2 as nvarchar(40)), "
            "cast(G.TOPAMT as nvarchar(40)), cast(isnull(G.JF,0) as nvarchar(40)), J.T_L_SHOP_ID from T_L_COST_JS J "
            "left join T_L_GOODS_JS G on G.ID=J.T_L_GOODS_JS_ID where J.ID=:id"),
        {{QStringLiteral("id"), id}});
    if (rows.rows.isEmpty())
        call.refuse(TimedText::NoCheckIn);
    const QVariantList &row = rows.rows.first();
    // An ENDDATE that is set and not empty marks the check-in as settled already.
    if (!row.value(4).isNull() && !row.value(4).toString().isEmpty())
        call.refuse(TimedText::Settled);
    // A BEGINDATE that cannot be read becomes an invalid moment, which CheckSettlement refuses.
    // The item's JF becomes whole, half to even, so 2.5 gives 2.
    return {id,
            row.value(0).toString(),
            row.value(13).toString(),
            row.value(1).toString(),
            row.value(2).toString(),
            MomentArg(row.value(3)).value_or(QDateTime()),
            {},
            PricingOf(row, 5),
            MoneyOf(row.value(12)).ToWhole(Rounding::HalfEven)};
}

// The member, the moment and the amount must be the check-in's: the desk's
// list may be a minute old, another desk may have settled it.
void CheckSettlement(RoutineCall &call, CheckIn &checkIn)
{
    // A desk lists its own shop's check-ins alone; the sale is booked there.
    if (call.text(QStringLiteral("@T_L_SHOP_ID")) != checkIn.shop)
        call.refuse(ShopAdmissionText::NotLoginShop);
    if (call.text(QStringLiteral("@T_L_CLIENT_ID")).compare(checkIn.member, Qt::CaseInsensitive) != 0)
        call.refuse(TimedText::WrongMember);
    CheckMember(call, checkIn.member, QStringLiteral("JSCOST"));
    const std::optional<QDateTime> moment = MomentArg(call.arg(QStringLiteral("@NOWDATE")));
    // The moment must lie between the check-in and the server's current time, both ends included.
    if (!moment || !checkIn.begin.isValid() || ElapsedSeconds(checkIn.begin, *moment) < 0
        || ElapsedSeconds(*moment, QDateTime::currentDateTime()) < 0)
        call.refuse(TimedText::BadMoment);
    checkIn.end = *moment;
    const Currency sent = MoneyArg(call, "@COST");
    const Currency due = TimedCost(checkIn.pricing, ElapsedSeconds(checkIn.begin, *moment));
    // The amounts are compared in whole fen, so 12.3 sent matches 12.30 due.
    if (sent.ToFen() != due.ToFen())
        call.refuse(TimedText::AmountChanged);
}

void CloseCheckIn(RoutineCall &call, const CheckIn &checkIn)
{
    // The "ENDDATE is null" guard makes the update match no row when another desk closed the
    // check-in after OpenCheckIn read it.
    const qint64 closed = call.connection()
                              .execute(QStringLiteral(
                                           "update T_L_COST_JS set ENDDATE=:end where ID=:id and ENDDATE is null"),
                                       {{QStringLiteral("end"), FormatSqlDateTime(checkIn.end)},
                                        {QStringLiteral("id"), checkIn.id}})
                              .rowsAffected;
    if (closed != 1)
        call.refuse(TimedText::Settled);
}

// The sale is the quick consumption's, called as a procedure with the
// check-in's ID, member and remark and this call's checkout, under its own kind.
void RecordSale(RoutineCall &call, const CheckIn &checkIn)
{
    // These four values come from the check-in, while every other parameter of kSaveCostJs is
    // copied from this call under the same name.
    QVariantMap sale{{QStringLiteral("@ID"), checkIn.id},
                     {QStringLiteral("@T_L_CLIENT_ID"), checkIn.member},
                     {QStringLiteral("@COSTAMT"), call.text(QStringLiteral("@COST"))},
                     {QStringLiteral("@REMARK"), checkIn.remark}};
    for (const Parameter &parameter : kSaveCostJs.parameters) {
        const QString name = QLatin1String(parameter.name);
        if (!sale.contains(name))
            sale.insert(name, call.arg(name));
    }
    CallNested(call, kSaveCostAmt, sale, [](RoutineCall &nested) {
        SaveConsumption(nested, {kTimedCallType, QStringLiteral("JSCOST"), {}, {}});
    });
}

void AddTimedLine(RoutineCall &call, const CheckIn &checkIn)
{
    // Each check-in has one timed line, with the ID of the check-in and "-JS" appended.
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
    // An item with no points, or fewer than none, adds nothing.
    if (checkIn.points <= 0)
        return;
    // The member's points change first, so AFTERJF then reads the balance that includes them.
    ChangeMemberPoints(call, {checkIn.member, checkIn.points, QStringLiteral("计时积分"),
                              checkIn.id + QStringLiteral("-JSJF"), checkIn.id});
    call.connection().execute(
        QStringLiteral("update T_L_COST set JF=isnull(JF,0)+:points, AFTERJF=(select JF from T_L_CLIENT where "
                       "ID=:member) where ID=:id"),
        {{QStringLiteral("points"), checkIn.points},
         {QStringLiteral("member"), checkIn.member},
         {QStringLiteral("id"), checkIn.id}});
}

// The steps run in this order: read, check, close, book. Each later step needs the end moment that
// CheckSettlement sets.
void SaveCostJs(RoutineCall &call)
{
    CheckIn checkIn = OpenCheckIn(call);
    CheckSettlement(call, checkIn);
    CloseCheckIn(call, checkIn);
    RecordSale(call, checkIn);
    AddTimedLine(call, checkIn);
    AddItemPoints(call, checkIn);
}

RoutineParameter Declared(const char *name, const char *type = "NVARCHAR(200)")
{
    return {QLatin1String(name), QLatin1String(type)};
}

}   // namespace

// Seconds cut to whole ones first, so the moment the desk shows and sends back
// prices alike.
qint64 ElapsedSeconds(const QDateTime &from, const QDateTime &to)
{
    // Milliseconds are dropped from each moment before subtracting. From 10:00:00.900 to
    // 10:00:01.100 gives 1 second, the same as the shown times differ.
    const auto whole = [](const QTime &time) { return time.msecsSinceStartOfDay() / 1000; };
    return from.date().daysTo(to.date()) * 86400 + whole(to.time()) - whole(from.time());
}

Currency TimedCost(const TimedPricing &pricing, qint64 elapsedSeconds)
{
    // Any moment at or before the check-in costs nothing.
    if (elapsedSeconds <= 0)
        return {};
    Currency cost = pricing.cost1;
    const qint64 first = pricing.len1 * UnitSeconds(pricing.unit1);
    const qint64 period = pricing.len2 * UnitSeconds(pricing.unit2);
    if (elapsedSeconds > first && period > 0) {
        // Each period begun counts whole. Take LEN1 1 hour, LEN2 30 minutes and COST2 5. At 5400
        // seconds this is (1800+1799)/1800 = 1 period. At 5401 seconds it is 3600/1800 = 2
        // periods, so 10 more.
        const qint64 periods = (elapsedSeconds - first + period - 1) / period;
        cost = cost + pricing.cost2 * periods;
    }
    // A TOPAMT of 0 or below sets no cap.
    if (pricing.top > Currency() && cost > pricing.top)
        cost = pricing.top;
    return cost.RoundedTo(Currency::Fen, Rounding::HalfEven);
}

void RegisterTimedCostRoutines(RoutineSet &routines)
{
    // The arguments are declared in the order CostFunction reads them: the seven pricing values,
    // then the check-in moment and the moment priced.
    routines.addScalarFunction(QStringLiteral("FUN_JSCOST"),
                               {Declared("@LEN1", "INT"), Declared("@UNIT1"), Declared("@COST1", "MONEY"),
                                Declared("@LEN2", "INT"), Declared("@UNIT2"), Declared("@COST2", "MONEY"),
                                Declared("@TOPAMT", "MONEY"), Declared("@BEGINDATE", "DATETIME"),
                                Declared("@NOWDATE", "DATETIME")},
                               CostFunction);
    Register(routines, kSaveCostJs, SaveCostJs);
}
