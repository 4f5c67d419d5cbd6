#include "database/MainWindowRoutines.h"

#include "database/FiguresRoutines.h"

#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

#include <functional>

namespace {

// The welcome charts show the last week, today included.
constexpr int kChartDays = 7;

bool HasColumns(RoutineCall &call, const QString &table, const QStringList &columns)
{
    const ResultSet found = call.connection().query(
        QStringLiteral(
            "select name from [syscolumns] where id=(select id from [sysobjects] where name=:t and xtype='U')"),
        {{QStringLiteral("t"), table}});
    QStringList names;
    for (const QVariantList &row : found.rows)
        names << row.value(0).toString();
    for (const QString &column : columns)
        if (!names.contains(column, Qt::CaseInsensitive))
            return false;
    return true;
}

// Days ahead of a reminder: an account option, 0 when missing or no number.
int DaysAhead(RoutineCall &call, const QString &option)
{
    const ResultSet value = call.connection().query(QStringLiteral("select VALUE from T_F_ACCOPT where NAME=:n"),
                                                    {{QStringLiteral("n"), option}});
    return qMax(0, value.rows.isEmpty() ? 0 : value.rows.first().value(0).toString().trimmed().toInt());
}

QList<QDate> ChartDates()
{
    QList<QDate> dates;
    const QDate today = QDate::currentDate();
    for (int back = kChartDays - 1; back >= 0; --back)
        dates << today.addDays(-back);
    return dates;
}

// The rows of a table made on each chart day, that match the condition;
// none without the table.
QHash<QDate, qlonglong> MadePerDay(RoutineCall &call, const QString &table, QDate from, const QString &condition = {})
{
    QHash<QDate, qlonglong> counts;
    if (!HasColumns(call, table, {QStringLiteral("CREATEDATE")}))
        return counts;
    const ResultSet rows = call.connection().query(
        QStringLiteral("select CREATEDATE from [%1] where CREATEDATE>=:from%2")
            .arg(table, condition.isEmpty() ? QString() : QStringLiteral(" and ") + condition),
        {{QStringLiteral("from"), QDateTime(from, QTime(0, 0))}});
    for (const QVariantList &row : rows.rows)
        ++counts[row.value(0).toDateTime().date()];
    return counts;
}

ResultSet ChartResult(const QStringList &series, ColumnType type)
{
    ResultSet result;
    result.columns << ResultColumn{QStringLiteral("日期"), QStringLiteral("NVARCHAR(10)"), ColumnType::Text};
    for (const QString &name : series)
        result.columns << ResultColumn{
            name, type == ColumnType::Money ? QStringLiteral("MONEY") : QStringLiteral("INT"), type};
    return result;
}

QString ChartDay(const QDate &day)
{
    return day.toString(QStringLiteral("MM-dd"));
}

// Per day: members registered, then the bills of the four kinds of sale
// (stored-value goods and quick, count, timed, points exchange). A
// cancelled bill is gone, so it counts nowhere.
void MainChart(RoutineCall &call)
{
    const QList<QDate> dates = ChartDates();
    const QDate from = dates.first();
    const QList<QHash<QDate, qlonglong>> series{
        MadePerDay(call, QStringLiteral("T_L_CLIENT"), from),
        MadePerDay(call, QStringLiteral("T_L_COST"), from, QStringLiteral("COSTTYPE in ('SPXF','KSXF')")),
        MadePerDay(call, QStringLiteral("T_L_COST"), from, QStringLiteral("COSTTYPE='JCXF'")),
        MadePerDay(call, QStringLiteral("T_L_COST"), from, QStringLiteral("COSTTYPE='JSXF'")),
        MadePerDay(call, QStringLiteral("T_L_JFDH"), from)};
    ResultSet result = ChartResult({QStringLiteral("登记会员"), QStringLiteral("储值消费次数"),
                                    QStringLiteral("计次消费次数"), QStringLiteral("计时消费次数"),
                                    QStringLiteral("积分兑换次数")},
                                   ColumnType::Integer);
    for (const QDate &day : dates) {
        QVariantList row{ChartDay(day)};
        for (const QHash<QDate, qlonglong> &counts : series)
            row << counts.value(day);
        result.rows << row;
    }
    call.addResultSet(result);
}

// Takings per day and tender, as the shift handover counts them over the
// whole day of every operator: the cash (net of change) of every kind, then
// stored value, points money, bank card, other, WeChat Pay and Alipay.
void IncomeChart(RoutineCall &call)
{
    const char *const cash[] = {"NEWCLIENTIN", "CARDSALEIN", "CHARGEIN", "CHANGEIN", "BACKIN", "COSTIN"};
    const char *const tenders[] = {"CARDCOST", "JFCOST", "BANKCOST", "OTHERCOST", "WXPAYCOST", "ALIPAYCOST"};
    ResultSet result = ChartResult({QStringLiteral("现金收入"), QStringLiteral("储值消费"), QStringLiteral("积分抵现"),
                                    QStringLiteral("银行卡收入"), QStringLiteral("其它收入"),
                                    QStringLiteral("微信收入"), QStringLiteral("支付宝收入")},
                                   ColumnType::Money);
    for (const QDate &day : ChartDates()) {
        const FigureValues figures = ComputeFigures(call.connection(),
                                                    {day.startOfDay(), day.addDays(1).startOfDay(), {}, {}});
        Currency cashIn;
        for (const char *figure : cash)
            cashIn = cashIn + figures.value(QLatin1String(figure));
        QVariantList row{ChartDay(day), cashIn.ToDouble()};
        for (const char *figure : tenders)
            row << figures.value(QLatin1String(figure)).ToDouble();
        result.rows << row;
    }
    call.addResultSet(result);
}

// Both reminders have the same columns: the two lists share one grid
// dictionary.
ResultSet MemberReminderResult()
{
    ResultSet result;
    for (const QString &name :
         {QStringLiteral("ID"), QStringLiteral("CODE"), QStringLiteral("NAME"), QStringLiteral("MOBILE")})
        result.columns << ResultColumn{name, QStringLiteral("NVARCHAR(100)"), ColumnType::Text};
    for (const QString &name : {QStringLiteral("BIRTHDAY"), QStringLiteral("ENDDATE")})
        result.columns << ResultColumn{name, QStringLiteral("DATETIME"), ColumnType::DateTime};
    result.columns << ResultColumn{QStringLiteral("DAIL"), QStringLiteral("NVARCHAR(1)"), ColumnType::Text};
    result.columns << ResultColumn{QStringLiteral("SMS"), QStringLiteral("NVARCHAR(1)"), ColumnType::Text};
    return result;
}

// Members whose date column, as the reminder reads it, falls within the
// next days (today included).
void MemberReminder(RoutineCall &call, const QString &dateColumn, const QString &daysOption,
                    const std::function<QDate(const QDate &date, const QDate &today)> &nextOccurrence)
{
    ResultSet result = MemberReminderResult();
    const QStringList columns{QStringLiteral("ID"),     QStringLiteral("CODE"),     QStringLiteral("NAME"),
                              QStringLiteral("MOBILE"), QStringLiteral("BIRTHDAY"), QStringLiteral("ENDDATE")};
    if (HasColumns(call, QStringLiteral("T_L_CLIENT"), columns)) {
        const QDate today = QDate::currentDate();
        const QDate last = today.addDays(DaysAhead(call, daysOption));
        const int dated = int(columns.indexOf(dateColumn));
        const ResultSet members = call.connection().query(
            QStringLiteral(
                "select ID,CODE,NAME,MOBILE,BIRTHDAY,ENDDATE from T_L_CLIENT where [%1] is not null order by CODE")
                .arg(dateColumn));
        for (const QVariantList &member : members.rows) {
            const QDate due = nextOccurrence(member.value(dated).toDateTime().date(), today);
            if (due.isValid() && due <= last)
                result.rows << (QVariantList(member) << QString() << QString());
        }
    }
    call.addResultSet(result);
}

// This year's or next year's birthday, whichever is not yet past; 29
// February counts as 28 February in other years.
QDate NextBirthday(const QDate &birthday, const QDate &today)
{
    if (!birthday.isValid())
        return {};
    auto inYear = [&](int year) {
        const int day = QDate::isLeapYear(year) || birthday.month() != 2 ? birthday.day() : qMin(birthday.day(), 28);
        return QDate(year, birthday.month(), day);
    };
    const QDate thisYear = inYear(today.year());
    return thisYear >= today ? thisYear : inYear(today.year() + 1);
}

// A card that has not expired yet.
QDate ComingEndDate(const QDate &endDate, const QDate &today)
{
    return endDate.isValid() && endDate >= today ? endDate : QDate();
}

}   // namespace

void RegisterMainWindowRoutines(RoutineSet &routines)
{
    routines.addProcedure(QStringLiteral("PRO_GETMAINCHART"), {}, MainChart);
    routines.addProcedure(QStringLiteral("PRO_GETMAINCHART1"), {}, IncomeChart);
    routines.addProcedure(QStringLiteral("PRO_HINT_GETBIRTHDAY"), {}, [](RoutineCall &call) {
        MemberReminder(call, QStringLiteral("BIRTHDAY"), QStringLiteral("BeforeBirth"), NextBirthday);
    });
    routines.addProcedure(QStringLiteral("PRO_HINT_GETENDDATE"), {}, [](RoutineCall &call) {
        MemberReminder(call, QStringLiteral("ENDDATE"), QStringLiteral("BeforeEnd"), ComingEndDate);
    });
}
