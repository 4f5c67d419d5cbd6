// A month of the call list out of 100,000 calls of 100,000 members (half of
// them incoming, found by the member's mobile) through the list's query and
// DBPkg, against a raw prepared SQLite select of the same view rows.
#include "bench/BenchLoops.h"
#include "bench/BenchMain.h"
#include "bench/ShopDatabaseCopy.h"
#include "services/CallQueries.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// 100,000 members and half a year of calls (a call every 2.6 minutes, or
// further apart in a smaller fixture); every other call is incoming without
// a member.
const int kRows = BenchRows(100000);

struct Bench : BenchDatabase {
    Bench()
        : BenchDatabase(Sized(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {rows}) "
                "INSERT INTO T_L_CLIENT(ID, CODE, NAME, MOBILE, PASSWORD, T_L_SHOP_ID) "
                "SELECT printf('M%06d', i), printf('C%06d', i), '会员' || i, printf('139%08d', i), '', '-1' FROM n;"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {rows}) "
                "INSERT INTO T_L_CALLRECORD(ID, NUMBER, BEGINDATE, ENDDATE, CALLTIMELEN, CALLTYPE, T_L_CLIENT_ID, "
                "T_L_SHOP_ID, "
                "CREATEUSER) SELECT printf('R%06d', i), printf('139%08d', (i * 7919) % {rows} + 1), "
                "datetime('2026-01-01', '+' || (i * {spread} * 26 / 10) || ' minutes'), datetime('2026-01-01', '+' || "
                "(i * {spread} * 26 / 10 + "
                "1) || ' minutes'), "
                "60, CASE i % 2 WHEN 0 THEN '已接来电' ELSE '呼出通话' END, "
                "CASE i % 2 WHEN 0 THEN NULL ELSE printf('M%06d', (i * 7919) % {rows} + 1) END, '-1', '-1' FROM n"),
            {{"rows", kRows}, {"spread", 100000 / kRows}}))
    {
        AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
    }
};

Bench &bench()
{
    static Bench b;
    return b;
}

CallListFilter March()
{
    CallListFilter filter;
    filter.callType = CallTypes().first();
    filter.from = QDate(2026, 3, 1);
    filter.to = QDate(2026, 3, 31);
    return filter;
}

void BM_CallListMonth(benchmark::State &state)
{
    bench();
    TimeDbPkgQuery(state, CallListQuery(March(), QString()));
}

void BM_CallListMonthRaw(benchmark::State &state)
{
    TimeRawSelect(state, bench().raw,
                  "SELECT * FROM VIW_T_L_CALLRECORD WHERE BEGINDATE >= '2026-03-01' AND BEGINDATE < '2026-04-01' "
                  "ORDER BY BEGINDATE DESC");
}

}   // namespace

BENCHMARK(BM_CallListMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CallListMonthRaw)->Unit(benchmark::kMillisecond);
TESSVIK_BENCHMARK_MAIN()
