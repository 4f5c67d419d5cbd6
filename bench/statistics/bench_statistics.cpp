// The shop's figures over a year of a busy shop (3 shops, 12 operators,
// 20,000 members, 600 operations a day with their lines and two till rows
// each): the summary for the year and for a month (all shops; one shop and
// operator) and one operator's shift of a day with its six detail tabs,
// through DBPkg against the same statements stepped raw on the same file.
// No ANALYZE: nothing gives a shop's database planner statistics, so the
// planner here works without them as it does there.
#include "bench/BenchLoops.h"
#include "bench/BenchMain.h"
#include "bench/ShopDatabaseCopy.h"
#include "platform/base/TimeZone.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

namespace {

// The operations: day i / 600 of 2025 (fewer a day in a smaller fixture),
// one a minute from 08:00; the kind goes round goods, quick and timed
// consumption and a top-up.
const int kMembers = BenchRows(20000);
const int kOperations = BenchRows(219000);
// Rounds 600 × kOperations / 219000 up, so there is at least one operation a day and the day
// division in kFill never divides by zero. At 219000 operations this gives exactly 600, so the
// operations fill 365 days. At one operation it still gives 1.
const int kOperationsADay = (600 * kOperations + 218999) / 219000;

// Sized fills the {members}, {operations} and {a_day} placeholders. The OPS temp table lists each
// operation once, so every later insert derives from the same rows, and it is dropped at the end.
// For example, i = 601 at 600 a day is 2025-01-02 08:01, kind KSXF (601 % 4 = 1), operator U1 and
// shop S1. Three kinds in four go to T_L_COST and CZCZ goes to T_L_CHARGE. Every operation gets
// two T_D_COSTCASH rows: CASH and one of CARD, BANK or ALIPAY.
const char *const kFill =
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {members} - 1) "
    "INSERT INTO T_L_CLIENT(ID, CODE, NAME, PASSWORD, T_L_SHOP_ID, CREATEUSER, CREATEDATE) "
    "SELECT 'M' || i, 'C' || i, 'member', '', 'S' || (i % 3), 'U' || (i % 12), "
    "datetime('2025-01-01 09:00:00', '+' || (i % 365) || ' days') FROM n;"
    "CREATE TEMP TABLE OPS AS WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {operations} - "
    "1) "
    "SELECT i, 'O' || i AS ID, 'U' || (i % 12) AS USERID, 'S' || (i % 3) AS SHOP, "
    "CASE i % 4 WHEN 0 THEN 'SPXF' WHEN 1 THEN 'KSXF' WHEN 2 THEN 'JSXF' ELSE 'CZCZ' END AS KIND, "
    "datetime('2025-01-01 08:00:00', '+' || (i / {a_day}) || ' days', '+' || (i % {a_day}) || ' minutes') AS AT FROM n;"
    "INSERT INTO T_L_COST(ID, COSTTYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, CREATEDATE, CREATEUSER) "
    "SELECT ID, KIND, 'M' || (i % {members}), SHOP, i % 50, AT, USERID FROM OPS WHERE KIND <> 'CZCZ';"
    "INSERT INTO T_L_CHARGE(ID, CHARGETYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, CREATEDATE, CREATEUSER) "
    "SELECT ID, KIND, 'M' || (i % {members}), SHOP, 100, AT, USERID FROM OPS WHERE KIND = 'CZCZ';"
    "INSERT INTO T_L_COSTD(ID, MID, T_L_GOODS_ID, QTY, PRICE, AMT) "
    "SELECT ID || '-1', ID, 'G' || (i % 100), 1, i % 50, i % 50 FROM OPS WHERE KIND IN ('SPXF', 'KSXF');"
    "INSERT INTO T_L_COSTJSD(ID, MID, T_L_GOODS_ID, AMT) SELECT ID || '-1', ID, 'J1', i % 50 FROM OPS "
    "WHERE KIND = 'JSXF';"
    "INSERT INTO T_D_COSTCASH(ID, BILLID, CALLTYPE, PAYTYPE, AMT, T_L_SHOP_ID, CREATEDATE, CREATEUSER) "
    "SELECT ID || '-CASH', ID, KIND, 'CASH', (i % 50) + 0.5, SHOP, AT, USERID FROM OPS;"
    "INSERT INTO T_D_COSTCASH(ID, BILLID, CALLTYPE, PAYTYPE, AMT, T_L_SHOP_ID, CREATEDATE, CREATEUSER) "
    "SELECT ID || '-2', ID, KIND, CASE i % 3 WHEN 0 THEN 'CARD' WHEN 1 THEN 'BANK' ELSE 'ALIPAY' END, i % 20, SHOP, "
    "AT, USERID FROM OPS;"
    "DROP TABLE OPS;";

// The aggregates of the figures as SQLite runs them; ?1 begin, ?2 end
// (exclusive), ?3 operator, ?4 shop, each only where the scope has it.
const char *const kAggregates[] = {
    "select A.CALLTYPE, A.PAYTYPE, sum(round(A.AMT*100,0)) from T_D_COSTCASH A where %1 group by A.CALLTYPE, A.PAYTYPE",
    "select count(*)*100 from T_L_CLIENT A where %1",
    "select sum(D.TIMES)*100 from T_L_COST A join T_L_COSTJCD D on D.MID=A.ID where %1",
    "select count(*)*100 from T_L_COST A join T_L_COSTJSD D on D.MID=A.ID where %1",
    "select sum(round(A.QTY*100,0)), sum(round(A.JF*100,0)) from T_L_JFDH A where %1",
    "select count(*)*100 from T_L_CHANGERECORD A where %1",
    "select count(*)*100 from T_L_BACK A where %1",
};

// The shift's six detail tabs, as their views give them.
const char *const kTabs[] = {"VIW_T_L_CLIENT",   "RPT_T_L_CHARGE", "RPT_T_L_COST",
                             "T_L_CHANGERECORD", "T_L_BACK",       "VIW_CASH_DETAIL"};

// A null user or shop leaves the scope unnarrowed by it. begin and end are compared as text with
// CREATEDATE, which orders like time only in the fill's 'YYYY-MM-DD HH:MM:SS' form.
struct Scope {
    const char *begin;
    const char *end;   // exclusive
    const char *user;
    const char *shop;
};

// The parameter numbers stay fixed even when one filter is absent. For kShift this gives "...<?2
// and A.CREATEUSER=?3" with no ?4, so Prepare can bind by the same numbers.
QString Condition(const Scope &scope)
{
    QString condition = QStringLiteral("A.CREATEDATE>=?1 and A.CREATEDATE<?2");
    if (scope.user)
        condition += QStringLiteral(" and A.CREATEUSER=?3");
    if (scope.shop)
        condition += QStringLiteral(" and A.T_L_SHOP_ID=?4");
    return condition;
}

struct Bench : BenchDatabase {
    Bench()
        : BenchDatabase(Sized(QString::fromUtf8(kFill),
                              {{"members", kMembers}, {"operations", kOperations}, {"a_day", kOperationsADay}}))
    {
    }
};

// The function-local static runs the fill on the first call. main makes that call before any
// benchmark, so no measure includes the fill.
Bench &Db()
{
    static Bench bench;
    return bench;
}

// The scopes' texts are string literals that outlive the statements, so SQLITE_STATIC binds them
// without a copy. A statement that fails to prepare aborts the run through qFatal.
std::vector<sqlite3_stmt *> Prepare(const std::vector<QString> &sqls, const Scope &scope)
{
    std::vector<sqlite3_stmt *> statements;
    for (const QString &sql : sqls) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(Db().raw, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            qFatal("%s: %s", qPrintable(sql), sqlite3_errmsg(Db().raw));
        sqlite3_bind_text(statement, 1, scope.begin, -1, SQLITE_STATIC);
        sqlite3_bind_text(statement, 2, scope.end, -1, SQLITE_STATIC);
        if (scope.user)
            sqlite3_bind_text(statement, 3, scope.user, -1, SQLITE_STATIC);
        if (scope.shop)
            sqlite3_bind_text(statement, 4, scope.shop, -1, SQLITE_STATIC);
        statements.push_back(statement);
    }
    return statements;
}

// Preparing and binding happen once, outside the timed loop. Each iteration resets every
// statement, which keeps its bindings but rewinds it from the previous run's end, and then steps
// it through all its rows.
void StepAll(benchmark::State &state, const std::vector<QString> &sqls, const Scope &scope)
{
    const std::vector<sqlite3_stmt *> statements = Prepare(sqls, scope);
    for (auto _ : state)
        for (sqlite3_stmt *statement : statements) {
            sqlite3_reset(statement);
            benchmark::DoNotOptimize(StepAllRows(statement));
        }
    for (sqlite3_stmt *statement : statements)
        sqlite3_finalize(statement);
}

// QString::arg puts the scope's condition in place of %1 in each of the seven aggregates.
std::vector<QString> Aggregates(const Scope &scope)
{
    std::vector<QString> sqls;
    for (const char *sql : kAggregates)
        sqls.push_back(QString::fromLatin1(sql).arg(Condition(scope)));
    return sqls;
}

// A null text becomes the SQL literal ''; Quoted("S0") gives 'S0'.
QString Quoted(const char *text)
{
    return text ? QLatin1Char('\'') + QLatin1String(text) + QLatin1Char('\'') : QStringLiteral("''");
}

// The summary's end is its last second.
QString SummaryCall(const Scope &scope, const char *lastSecond)
{
    // The procedure takes an inclusive last second, while the raw side uses the next midnight as
    // an exclusive end. The fill's datetime() texts are whole seconds, so both cover the same
    // rows.
    return QStringLiteral("exec PRO_GETCALCSUM_BYALL %1,'%2',%3,%4")
        .arg(Quoted(scope.begin), QLatin1String(lastSecond), Quoted(scope.shop), Quoted(scope.user));
}

// Operator U3 means i % 12 = 3, which forces i % 3 = 0, so every U3 operation and member lies in
// shop S0. The shop-and-operator scope narrows no further than the operator alone.
const Scope kYear{"2025-01-01 00:00:00", "2026-01-01 00:00:00", nullptr, nullptr};
const Scope kMonth{"2025-06-01 00:00:00", "2025-07-01 00:00:00", nullptr, nullptr};
const Scope kMonthShopUser{"2025-06-01 00:00:00", "2025-07-01 00:00:00", "U3", "S0"};
// 15 June is day 165 of 2025. At 600 a day its operations start at i = 99000, a multiple of 12, so
// U3 has 50 of them.
const Scope kShift{"2025-06-15 00:00:00", "2025-06-16 00:00:00", "U3", nullptr};

// Each pair times the program's call through DBPkg and then the same aggregates stepped raw on the
// fixture's own connection.
void BM_SummaryYear(benchmark::State &state)
{
    TimeDbPkgQuery(state, SummaryCall(kYear, "2025-12-31 23:59:59"));
}
void BM_SummaryYearRaw(benchmark::State &state)
{
    StepAll(state, Aggregates(kYear), kYear);
}
void BM_SummaryMonth(benchmark::State &state)
{
    TimeDbPkgQuery(state, SummaryCall(kMonth, "2025-06-30 23:59:59"));
}
void BM_SummaryMonthRaw(benchmark::State &state)
{
    StepAll(state, Aggregates(kMonth), kMonth);
}
void BM_SummaryMonthShopOperator(benchmark::State &state)
{
    TimeDbPkgQuery(state, SummaryCall(kMonthShopUser, "2025-06-30 23:59:59"));
}
void BM_SummaryMonthShopOperatorRaw(benchmark::State &state)
{
    StepAll(state, Aggregates(kMonthShopUser), kMonthShopUser);
}

// Unlike the aggregates, the scope's texts are spliced in as quoted literals rather than bound,
// and every tab filters by operator. The scope therefore needs a user.
QString TabSql(const char *view, const Scope &scope)
{
    return QStringLiteral("SELECT * FROM %1 where 1=1  and CREATEDATE>='%2' and CREATEDATE<'%3' and CREATEUSER='%4' "
                          "ORDER BY CREATEDATE")
        .arg(QLatin1String(view), QLatin1String(scope.begin), QLatin1String(scope.end), QLatin1String(scope.user));
}

// PRO_GETCALCSUM gets the exclusive end text as it is, not a last second as in SummaryCall.
void BM_Shift(benchmark::State &state)
{
    TimeDbPkgQuery(state, QStringLiteral("exec PRO_GETCALCSUM '%1','%2','%3'")
                              .arg(QLatin1String(kShift.begin), QLatin1String(kShift.end), QLatin1String(kShift.user)));
}
void BM_ShiftRaw(benchmark::State &state)
{
    StepAll(state, Aggregates(kShift), kShift);
}

// One DBPkg is reused across all seven statements. rows restarts each iteration, so the counter
// reports one pass: the procedure's records plus the six tabs'.
void BM_ShiftWithTabs(benchmark::State &state)
{
    DBPkg data;
    data.SetConn(MainConn);
    QStringList sqls{QStringLiteral("exec PRO_GETCALCSUM '%1','%2','%3'")
                         .arg(QLatin1String(kShift.begin), QLatin1String(kShift.end), QLatin1String(kShift.user))};
    for (const char *view : kTabs)
        sqls << TabSql(view, kShift);
    QString error;
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const QString &sql : sqls) {
            if (!data.DBSQL(sql, error))
                state.SkipWithError(qPrintable(error));
            rows += data.GetDS()->RecordCount();
        }
    }
    state.counters["rows"] = rows;
}
// The raw side steps the seven aggregates followed by the same six tab selects, all prepared once
// by StepAll.
void BM_ShiftWithTabsRaw(benchmark::State &state)
{
    std::vector<QString> sqls = Aggregates(kShift);
    for (const char *view : kTabs)
        sqls.push_back(TabSql(view, kShift));
    StepAll(state, sqls, kShift);
}

}   // namespace

BENCHMARK(BM_SummaryYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryYearRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryMonthRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryMonthShopOperator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryMonthShopOperatorRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Shift)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShiftRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShiftWithTabs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShiftWithTabsRaw)->Unit(benchmark::kMillisecond);

// The fixture is built before RunBenchmarks starts any timing, after the local time zone is
// cached.
int main(int argc, char **argv)
{
    CacheLocalTimeZone();
    Db();
    return RunBenchmarks(argc, argv);
}
