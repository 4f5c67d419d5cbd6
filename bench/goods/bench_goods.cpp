// 100,000 goods in 20 shops, half of them restricted to the shops that show
// them: the goods list query of a shop operator with the visibility clause
// against the same select stepped raw through SQLite; and the save of one
// goods item with its rows for 200 shops in one transaction against the
// same statements run raw, each checked, in one transaction; both sides
// count the shop rows saved (rows=).
#include "bench/BenchLoops.h"
#include "bench/BenchMain.h"
#include "bench/RawSteps.h"
#include "bench/ShopDatabaseCopy.h"
#include "core/data/ChangeSave.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "screens/ListQuery.h"
#include "stock/GoodsMaster.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kSavedShops = 200;

// A restricted item is shown in a third of the shops.
struct Bench : BenchDatabase {
    Bench()
        : BenchDatabase(
            Sized(QStringLiteral(
                      "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 20) "
                      "INSERT INTO T_L_SHOP(ID, CODE, NAME) SELECT printf('S%02d', i), printf('%03d', i + 1), "
                      "'分店' || i FROM s;"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {goods}) "
                      "INSERT INTO T_L_GOODS(ID, CODE, NAME, GUIGE, UNIT, SHOPPRI, SPRICE) "
                      "SELECT printf('G%06d', i), printf('%06d', i), '商品' || i, '500ml', '瓶', i % 2, i % 100 FROM n;"
                      "WITH RECURSIVE s(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM s WHERE k < 20) "
                      "INSERT INTO T_L_GOODS_SHOP(T_L_GOODS_ID, T_L_SHOP_ID, SHOW, SPRICE, SHOWSPRICE) "
                      "SELECT G.ID, printf('S%02d', k), (rowid + k) % 3 = 0, 0, 0 FROM T_L_GOODS G, s WHERE G.SHOPPRI "
                      "= 1"),
                  {{"goods", BenchRows(100000)}}),
            SQLITE_OPEN_READWRITE)
    {
        ReadModuleDictionary();
    }
};

Bench &bench()
{
    static Bench b;
    return b;
}

QString OperatorListQuery()
{
    ListQuerySource source;
    source.module = source.view = QStringLiteral("T_L_GOODS");
    source.viewColumns = CatalogueColumns(source.view);
    source.orderBy = QStringLiteral("order by CODE");
    source.userId = QStringLiteral("7");
    source.shopPri = QStringLiteral("('S05')");
    source.goodsHaveShopPri = true;
    return MakeListQuery(source).sql;
}

void BM_GoodsListOfAShopOperator(benchmark::State &state)
{
    bench();
    TimeDbPkgQuery(state, OperatorListQuery());
}

void BM_GoodsListOfAShopOperatorRaw(benchmark::State &state)
{
    sqlite3_stmt *statement = PrepareRaw(
        bench().raw, "SELECT * FROM T_L_GOODS WHERE (IFNULL(SHOPPRI,0)=0 OR (IFNULL(SHOPPRI,0)=1 AND ID IN "
                     "(SELECT T_L_GOODS_ID FROM T_L_GOODS_SHOP WHERE T_L_SHOP_ID IN ('S05') AND IFNULL(SHOW,0)=1))) "
                     "ORDER BY CODE");
    TimeRawStatement(state, statement);
    sqlite3_finalize(statement);
}

// The grid of a goods item in 200 shops, every other one shown at its own price.
void FillShopGrid(DataSet &grid, const QString &goodsId)
{
    std::vector<Record> rows;
    for (int shop = 0; shop < kSavedShops; ++shop)
        rows.push_back({goodsId, QStringLiteral("X%1").arg(shop), shop % 2, shop % 2, QString::number(shop),
                        QStringLiteral("店"), QStringLiteral("%1.5").arg(shop)});
    QString error;
    grid.Load(GoodsShopFields(), std::move(rows), error);
}

// Shop rows under goods saved in this run, each goods row present.
qint64 SavedShopRows(const QStringList &goods)
{
    qint64 rows = 0;
    for (const QString &id : goods)
        rows += CountRaw(bench().raw,
                         "SELECT count(*) FROM T_L_GOODS_SHOP WHERE T_L_GOODS_ID=?1 AND "
                         "EXISTS(SELECT 1 FROM T_L_GOODS WHERE ID=?1)",
                         {id.toUtf8()});
    return rows;
}

void BM_SaveGoodsWith200Shops(benchmark::State &state)
{
    bench();
    DBPkg goods;
    goods.SetConn(MainConn);
    DataSet grid;
    QString error;
    QStringList saved;
    for (auto _ : state) {
        state.PauseTiming();
        const QString id = NewRecordId();
        saved << id;
        goods.DBSQL(QStringLiteral("select * from T_L_GOODS where 1=2"), error);
        goods.GetDS()->Append();
        goods.GetDS()->FieldByName(QStringLiteral("ID")).SetValue(QVariant(id));
        goods.GetDS()->FieldByName(QStringLiteral("CODE")).SetValue(QVariant(id));
        goods.GetDS()->FieldByName(QStringLiteral("NAME")).SetValue(QVariant(QStringLiteral("新品")));
        goods.GetDS()->FieldByName(QStringLiteral("SHOPPRI")).SetValue(1);
        goods.GetDS()->Post();
        FillShopGrid(grid, id);
        state.ResumeTiming();
        if (!SaveChangesWithBatch(MainConn, {{&goods, QStringLiteral("T_L_GOODS")}}, GoodsShopBatch(id, grid), error))
            state.SkipWithError(qPrintable(error));
    }
    CountSaved(state, SavedShopRows(saved), state.iterations() * kSavedShops);
}

// The goods' statements in their order, one transaction: the goods row,
// its old shop rows removed, a row per shop.
constexpr const char *kGoodsSteps[] = {
    "INSERT INTO T_L_GOODS(ID, CODE, NAME, SHOPPRI) VALUES(?1, ?1, '新品', 1)",
    "DELETE FROM T_L_GOODS_SHOP WHERE T_L_GOODS_ID=?1",
    "INSERT INTO T_L_GOODS_SHOP(ID, T_L_GOODS_ID, T_L_SHOP_ID, SHOW, SPRICE, SHOWSPRICE) "
    "VALUES(lower(hex(randomblob(16))), ?1, ?2, ?3, ?4, ?3)",
};
enum GoodsStep { GoodsRow, RemoveShops, ShopRow };

void BM_SaveGoodsWith200ShopsRaw(benchmark::State &state)
{
    RawStatements steps(bench().raw, kGoodsSteps);
    QStringList saved;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray id = NewRecordId().toUtf8();
        saved << QString::fromUtf8(id);
        state.ResumeTiming();
        InRawTransaction(steps.Db(), [&] {
            steps.Run(GoodsRow, {id});
            steps.Run(RemoveShops, {id});
            for (int s = 0; s < kSavedShops; ++s)
                steps.Run(ShopRow, {id, QStringLiteral("X%1").arg(s).toUtf8(), s % 2, s + 0.5});
        });
    }
    CountSaved(state, SavedShopRows(saved), state.iterations() * kSavedShops);
}

}   // namespace

BENCHMARK(BM_GoodsListOfAShopOperator)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GoodsListOfAShopOperatorRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGoodsWith200Shops)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveGoodsWith200ShopsRaw)->Unit(benchmark::kMillisecond);
TESSVIK_BENCHMARK_MAIN()
