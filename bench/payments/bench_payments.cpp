// The Alipay payment report's query (its module's RPTSQL with an empty find
// panel, read into a data set through DBPkg) over 100,000 payments, each with
// the consumption or top-up carrying its trade number, against the same rows
// of the report's view selected raw through SQLite.
// No ANALYZE: nothing gives a shop's database planner statistics, so the
// planner here works without them as it does there.
#include "bench/BenchLoops.h"
#include "bench/BenchMain.h"
#include "bench/ShopDatabaseCopy.h"
#include "core/data/DBPkg.h"
#include "screens/ReportQuery.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

struct Bench : BenchDatabase {
    Bench()
        : BenchDatabase(Sized(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                "INSERT INTO T_L_CLIENT(ID, CODE, NAME, T_L_SHOP_ID) SELECT printf('M%04d', i), printf('C%04d', i), "
                "'会员' || i, '-1' FROM n; "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {payments}) "
                "INSERT INTO T_L_ALIPAY(ID, out_trade_no, trade_no, total_amount, receipt_amount, buyer_logon_id, "
                "gmt_payment, T_L_SHOP_ID, CREATEUSER, CREATEDATE, IsReturn) SELECT printf('A%06d', i), "
                "printf('T%06d', i), printf('2026121522001%06d', i), i % 500 + 0.5, i % 500 + 0.5, "
                "'buyer@example.com', "
                "'2026-12-15 10:00:00', '-1', '-1', datetime('2026-01-01', '+' || (i % 300) || ' days'), i % 20 = 0 "
                "FROM n; "
                "INSERT INTO T_L_COST(ID, BILLCODE, COSTTYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, TRADENO, CREATEDATE) "
                "SELECT printf('K%06d', rowid), printf('XF%06d', rowid), 'SPXF', printf('M%04d', rowid % 1000 + 1), "
                "'-1', total_amount, out_trade_no, CREATEDATE FROM T_L_ALIPAY WHERE rowid % 3 <> 0; "
                "INSERT INTO T_L_CHARGE(ID, BILLCODE, CHARGETYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, TRADENO, "
                "CREATEDATE) "
                "SELECT printf('Z%06d', rowid), printf('CZ%06d', rowid), 'CZCZ', printf('M%04d', rowid % 1000 + 1), "
                "'-1', total_amount, out_trade_no, CREATEDATE FROM T_L_ALIPAY WHERE rowid % 3 = 0;"),
            {{"payments", BenchRows(100000)}}))
    {
        AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
    }
};

Bench &bench()
{
    static Bench b;
    return b;
}

// The report's query as its window fills it with nothing entered.
QString ReportSql()
{
    bench();
    DBPkg module;
    module.SetConn(MainConn);
    QString error;
    if (!module.DBSQL(QStringLiteral("select RPTSQL from T_DD_MOD_TABLE where MOD='RPT_ALIPAY_DETAIL'"), error))
        qFatal("no report module: %s", qPrintable(error));
    const QString rptSql = module.GetDS()->FieldAt(0).AsString();
    const ReportQuery query = MakeReportQuery(rptSql,
                                              {{QStringLiteral("CREATEDATE_B"), ReportFindValue::Date, {}, {}},
                                               {QStringLiteral("CREATEDATE_E"), ReportFindValue::Date, {}, {}},
                                               {QStringLiteral("T_L_SHOP_ID"), ReportFindValue::Key, {}, {}},
                                               {QStringLiteral("out_trade_no"), ReportFindValue::Text, {}, {}}});
    if (!query.Ok())
        qFatal("report query: %s", qPrintable(query.error));
    return query.sql;
}

void BM_AlipayReport(benchmark::State &state)
{
    TimeDbPkgQuery(state, ReportSql());
}

void BM_AlipayReportRaw(benchmark::State &state)
{
    TimeRawSelect(state, bench().raw, "SELECT * FROM VIW_RPT_ALIPAY_DETAIL ORDER BY CREATEDATE DESC");
}

}   // namespace

BENCHMARK(BM_AlipayReport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlipayReportRaw)->Unit(benchmark::kMillisecond);
TESSVIK_BENCHMARK_MAIN()
