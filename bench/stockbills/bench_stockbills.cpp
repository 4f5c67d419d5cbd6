// The stock bills on a copy of the shipped database with 10,000 goods: a
// 500-line issue saved through its procedure against the same bill row,
// lines, goods probes and guarded stock updates stepped raw in one
// transaction, every statement checked, both sides counting the lines saved
// (rows=); the editor's goods
// query against the same procedure through the engine alone (no data set),
// its select through DBSQL and stepped raw; the bill list of 20,000 bills and
// 150,000 lines opened (both queries, the detail index) against DBSQL of the
// same two queries (the measure named for the list: within 1.5x of them).
#include "bench/BenchLoops.h"
#include "bench/QtBenchMain.h"
#include "bench/RawSteps.h"
#include "bench/ShopDatabaseCopy.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/GridDetailLevel.h"
#include "stock/StockBill.h"
#include "stock/forms/F_BillList.h"

#include <sqlite3.h>

namespace {

constexpr int kLines = 500;

struct Bench : BenchDatabase {
    Bench()
        : BenchDatabase(
            Sized(
                QStringLiteral(
                    "INSERT INTO T_L_SHOP(ID, CODE, NAME) VALUES('S1', '101', '一店'), ('S2', '102', '二店');"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {goods}) "
                    "INSERT INTO T_L_GOODS(ID, CODE, NAME, GUIGE, UNIT, PPRICE, SPRICE) "
                    "SELECT printf('G%05d', i), printf('%05d', i), '商品' || i, '500ml', '瓶', 2, 3 FROM n;"
                    "INSERT INTO T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) SELECT 'S1', ID, 1000000000 FROM T_L_GOODS;"
                    "INSERT INTO T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) SELECT 'S2', ID, 1000000000 FROM T_L_GOODS;"
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {bills}) "
                    "INSERT INTO T_B_S_BILL(BILLID, BILLCODE, BILLDATE, T_L_SHOP_ID, OUTTYPE) "
                    "SELECT printf('B%05d', i), printf('CK%05d', i), '2026-12-14 00:00:00', 'S1', '批发出库' FROM n;"
                    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < {lines} - 1) "
                    "INSERT INTO T_B_S_BILLD(ID, BILLID, T_L_GOODS_ID, QTY, PRICE, BILLAMT) "
                    "SELECT printf('L%06d', i), printf('B%05d', i % {bills} + 1), printf('G%05d', i % {goods} + 1), 1, "
                    "3, 3 "
                    "FROM n;"),
                {{"goods", BenchRows(10000)}, {"bills", BenchRows(20000)}, {"lines", BenchRows(150000)}}),
            SQLITE_OPEN_READWRITE)
    {
        AppInfo.Insert(QStringLiteral("PgcWidth"), 1000);
        ReadModuleDictionary();
    }
};

Bench &bench()
{
    static Bench b;
    return b;
}

QByteArray GoodsId(int i)
{
    return QStringLiteral("G%1").arg(i + 1, 5, 10, QLatin1Char('0')).toUtf8();
}

QList<BillLine> IssueLines()
{
    QList<BillLine> lines;
    for (int i = 0; i < kLines; ++i)
        lines << BillLine{NewRecordId(), QString::fromUtf8(GoodsId(i)), Currency::FromUnits(20000),
                          Currency::FromFen(300)};
    return lines;
}

// Lines saved under the bills of this run: each save must add its 500.
qint64 SavedLines(const QStringList &bills)
{
    qint64 lines = 0;
    for (const QString &bill : bills)
        lines += CountRaw(bench().raw, "SELECT count(*) FROM T_B_S_BILLD WHERE BILLID=?1", {bill.toUtf8()});
    return lines;
}

void BM_SaveIssueOf500Lines(benchmark::State &state)
{
    bench();
    DBPkg save;
    save.SetConn(MainConn);
    const StockBillKind &kind = *FindStockBillKind(QStringLiteral("T_B_S_BILL"));
    QString error;
    QStringList bills;
    for (auto _ : state) {
        state.PauseTiming();
        const QString id = NewRecordId();
        const QString sql = SaveStockBillSql(kind,
                                             {id, id.left(20), QDate(2026, 12, 14), QDateTime::currentDateTime(),
                                              QStringLiteral("-1"), QStringLiteral("S2"), QString(),
                                              QStringLiteral("批发出库"), QString()},
                                             IssueLines(), true);
        bills << id;
        state.ResumeTiming();
        if (!save.doSQL(sql, error))
            state.SkipWithError(qPrintable(error));
    }
    CountSaved(state, SavedLines(bills), state.iterations() * kLines);
}

// The procedure's writes in its order, one transaction: the bill row, its
// lines, then per goods its row probed, the stock read and the guarded move.
constexpr const char *kIssueSteps[] = {
    "INSERT INTO T_B_S_BILL(BILLID, BILLCODE, BILLDATE, CREATEDATE, CREATEUSER, REMARK, T_L_SHOP_ID, OUTTYPE) "
    "VALUES(?1, substr(?1, 1, 20), '2026-12-14 00:00:00', '2026-12-14 09:00:00', '-1', NULL, 'S2', '批发出库')",
    "INSERT INTO T_B_S_BILLD(ID, BILLID, T_L_GOODS_ID, QTY, PRICE, BILLAMT) VALUES(?1, ?2, ?3, 2, 3, 6)",
    "SELECT ifnull(SERVICE,0), CODE, NAME FROM T_L_GOODS WHERE ID=?1",
    "SELECT QTY FROM T_L_STOCK WHERE T_L_SHOP_ID='S2' AND T_L_GOODS_ID=?1",
    "UPDATE T_L_STOCK SET QTY=?2 WHERE T_L_SHOP_ID='S2' AND T_L_GOODS_ID=?1 AND QTY=?3",
};
enum IssueStep { BillRow, LineRow, GoodsRow, ReadStock, MoveStock };

void BM_SaveIssueOf500LinesRaw(benchmark::State &state)
{
    RawStatements steps(bench().raw, kIssueSteps);
    QStringList bills;
    for (auto _ : state) {
        // The IDs are made untimed on both sides.
        state.PauseTiming();
        const QByteArray id = NewRecordId().toUtf8();
        bills << QString::fromUtf8(id);
        QList<QByteArray> lineIds;
        for (int i = 0; i < kLines; ++i)
            lineIds << NewRecordId().toUtf8();
        state.ResumeTiming();
        InRawTransaction(steps.Db(), [&] {
            steps.Run(BillRow, {id});
            for (int i = 0; i < kLines; ++i)
                steps.Run(LineRow, {lineIds[i], id, GoodsId(i)});
            for (int i = 0; i < kLines; ++i) {
                const QByteArray goods = GoodsId(i);
                if (!steps.Run(GoodsRow, {goods}).isValid())
                    qFatal("raw goods %s not found", goods.constData());
                const double stock = steps.Run(ReadStock, {goods}).toDouble();
                if (!steps.RunChangesOneRow(MoveStock, {goods, stock - 2, stock}))
                    qFatal("the stock of %s changed under the issue", goods.constData());
            }
        });
    }
    CountSaved(state, SavedLines(bills), state.iterations() * kLines);
}

void BM_BillGoodsOfAShop(benchmark::State &state)
{
    bench();
    TimeDbPkgQuery(state, BillGoodsSql(QStringLiteral("S1"), QString()));
}

// The procedure through the engine alone: its rows handed back, no data set
// loaded from them.
void BM_BillGoodsOfAShopEngine(benchmark::State &state)
{
    bench();
    const QString sql = BillGoodsSql(QStringLiteral("S1"), QString());
    for (auto _ : state)
        benchmark::DoNotOptimize(MainConn->Direct().execute(sql));
}

// The select the procedure runs, with the shop and the empty search in place.
const char *const kGoodsSelect =
    "SELECT G.ID, G.CODE, G.NAME, G.GUIGE, G.UNIT, G.BARCODE, G.PPRICE, G.SPRICE, G.CPRICE, S.QTY AS SUMQTY "
    "FROM T_L_GOODS G, T_L_STOCK S WHERE 1=0 UNION ALL "
    "SELECT G.ID, G.CODE, G.NAME, G.GUIGE, G.UNIT, G.BARCODE, ifnull(G.PPRICE,0), ifnull(G.SPRICE,0), "
    "ifnull(G.CPRICE,0), ifnull(S.QTY,0) FROM T_L_GOODS G LEFT JOIN T_L_STOCK S ON "
    "S.T_L_GOODS_ID=G.ID AND S.T_L_SHOP_ID='S1' WHERE ifnull(G.SERVICE,0)<>1 AND (ifnull(G.SHOPPRI,0)=0 OR G.ID IN "
    "(SELECT T_L_GOODS_ID FROM T_L_GOODS_SHOP WHERE T_L_SHOP_ID='S1' AND ifnull(SHOW,0)=1)) ORDER BY CODE";

// The same select through DBSQL: what the procedure adds.
void BM_BillGoodsOfAShopSelect(benchmark::State &state)
{
    bench();
    TimeDbPkgQuery(state,
                   QString::fromUtf8(kGoodsSelect).replace(QStringLiteral("ifnull("), QStringLiteral("isnull(")));
}

void BM_BillGoodsOfAShopRaw(benchmark::State &state)
{
    TimeRawSelect(state, bench().raw, kGoodsSelect);
}

void BM_OpenBillList(benchmark::State &state)
{
    bench();
    for (auto _ : state) {
        Param.Insert(QStringLiteral("ModName"), QStringLiteral("T_B_S_BILL"));
        TfrmF_BillList list;
        list.show();
        benchmark::DoNotOptimize(list.DetailLevel()->DetailRows(0).size());
    }
}

void BM_OpenBillListRaw(benchmark::State &state)
{
    bench();
    DBPkg bills, lines;
    bills.SetConn(MainConn);
    lines.SetConn(MainConn);
    QString error;
    for (auto _ : state) {
        bills.DBSQL(QStringLiteral("select * from VIW_T_B_S_BILL where 1=1 order by BILLDATE desc, BILLCODE desc"),
                    error);
        lines.DBSQL(QStringLiteral("select * from T_B_S_BILLD"), error);
        benchmark::DoNotOptimize(lines.GetDS()->RecordCount());
    }
}

}   // namespace

BENCHMARK(BM_SaveIssueOf500Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveIssueOf500LinesRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BillGoodsOfAShop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BillGoodsOfAShopEngine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BillGoodsOfAShopSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BillGoodsOfAShopRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBillList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenBillListRaw)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
