// 100,000 goods in 20 shops and 10,000 members on 10 levels: the goods
// picker's query (blank, a code, pinyin initials) against the same select
// stepped raw through SQLite with the same pinyin function; the price row of
// one goods item for a member against a raw prepared select of its goods,
// shop and level rows.
#include "bench/BenchLoops.h"
#include "bench/ShopDatabaseCopy.h"
#include "cashier/GoodsPricing.h"
#include "cashier/GoodsQuery.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/Pinyin.h"
#include "platform/dataset/DataSet.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

struct Bench : BenchDatabase {
    Bench() : BenchDatabase(FillSql(), SQLITE_OPEN_READWRITE)
    {
        sqlite3_create_function(raw, "FUN_F_GETHZPY", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Pinyin, nullptr,
                                nullptr);
        AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("S05"));
    }

    static void Pinyin(sqlite3_context *context, int, sqlite3_value **values)
    {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(values[0]));
        const QByteArray initials = GetPinyinInitials(QString::fromUtf8(text ? text : "")).toUtf8();
        sqlite3_result_text(context, initials.constData(), int(initials.size()), SQLITE_TRANSIENT);
    }

    static QString FillSql()
    {
        return QStringLiteral(
            "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 20) "
            "INSERT INTO T_L_SHOP(ID, CODE, NAME) SELECT printf('S%02d', i), printf('%03d', i + 1), '分店' || i FROM s;"
            "WITH RECURSIVE t(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM t WHERE i < 10) "
            "INSERT INTO T_L_GOODSTYPE(ID, CODE, NAME) SELECT printf('T%02d', i), printf('%02d', i), '类' || i FROM t;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
            "INSERT INTO T_L_GOODS(ID, CODE, NAME, BARCODE, SHOPPRI, SPRICE, DISCRATE, BTEJIA, TEJIA, "
            "T_L_GOODSTYPE_ID) "
            "SELECT printf('G%06d', i), printf('%06d', i), (CASE i % 3 WHEN 0 THEN '可乐' WHEN 1 THEN '雪碧' "
            "ELSE '矿泉水' END) || i, printf('69%08d', i), i % 2, i % 100, 1, i % 7 = 0, i % 90, "
            "printf('T%02d', i % 10 + 1) FROM n;"
            "WITH RECURSIVE s(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM s WHERE k < 20) "
            "INSERT INTO T_L_GOODS_SHOP(T_L_GOODS_ID, T_L_SHOP_ID, SHOW, SPRICE, SHOWSPRICE) "
            "SELECT G.ID, printf('S%02d', k), (G.rowid + k) % 3 = 0, 5, k % 2 FROM T_L_GOODS G, s WHERE G.SHOPPRI = 1;"
            "WITH RECURSIVE l(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM l WHERE i < 10) "
            "INSERT INTO T_L_CLIENTLEVEL(ID, NAME, DISCRATE) SELECT printf('L%02d', i), '级' || i, 0.9 FROM l;"
            "INSERT INTO T_L_CLIENTLEVEL_DETAIL(T_L_CLIENTLEVEL_ID, T_L_SHOP_ID, DISCRATE) "
            "SELECT L.ID, S.ID, 0.85 FROM T_L_CLIENTLEVEL L, T_L_SHOP S WHERE S.ID LIKE 'S%';"
            "INSERT INTO T_L_CLIENTLEVEL_GOODSTYPE(T_L_CLIENTLEVEL_ID, T_L_GOODSTYPE_ID, DISCRATE) "
            "SELECT L.ID, 'T01', 0.7 FROM T_L_CLIENTLEVEL L;"
            "WITH RECURSIVE m(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM m WHERE i < 10000) "
            "INSERT INTO T_L_CLIENT(ID, CODE, NAME, T_L_CLIENTLEVEL_ID) "
            "SELECT printf('M%05d', i), printf('C%05d', i), '会员' || i, printf('L%02d', i % 10 + 1) FROM m;");
    }
};

Bench &bench()
{
    static Bench b;
    return b;
}

const char *const kSearches[] = {"", "012345", "kl1234"};

void BM_PickerQuery(benchmark::State &state)
{
    bench();
    GoodsQueryInput input;
    input.text = QLatin1String(kSearches[state.range(0)]);
    input.shopId = QStringLiteral("S05");
    input.goodsHaveShopSwitch = true;
    input.functions = ProbePriceFunctions();
    const QString sql = GoodsPickerSql(input);
    LoadEachIteration(state, [&sql] { return sql; });
}

// The shop function's rows with the same conditions, stepped raw.
void BM_PickerQueryRaw(benchmark::State &state)
{
    const std::string text = kSearches[state.range(0)];
    std::string where = " WHERE 1=1";
    if (!text.empty()) {
        const std::string p = "'%" + text + "%'";
        where = " WHERE (V.CODE LIKE " + p + " OR V.NAME LIKE " + p + " OR V.BARCODE LIKE " + p
                + " OR FUN_F_GETHZPY(V.NAME) LIKE " + p + ")";
    }
    const std::string sql =
        "SELECT V.ID, V.CODE, V.NAME, V.BARCODE, V.SPEC, V.T_L_GOODSTYPE_ID, CASE WHEN IFNULL(S.SHOWSPRICE,0)=1 THEN "
        "IFNULL(S.SPRICE,0) ELSE V.SPRICE END, V.DISCRATE, V.BTEJIA, V.TEJIA, V.CANJF, V.DHJF, V.SHOPPRI, V.SERVICE "
        "FROM VIW_SELGOODS V LEFT JOIN T_L_GOODS_SHOP S ON S.T_L_GOODS_ID=V.ID AND S.T_L_SHOP_ID='S05'"
        + where
        + " AND (IFNULL(V.SHOPPRI,0)=0 OR (IFNULL(V.SHOPPRI,0)=1 AND V.ID IN (SELECT T_L_GOODS_ID FROM T_L_GOODS_SHOP "
          "WHERE T_L_SHOP_ID='S05' AND IFNULL(SHOW,0)=1)))";
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(bench().raw, sql.c_str(), -1, &statement, nullptr);
    int rows = 0;
    for (auto _ : state) {
        sqlite3_reset(statement);
        rows = StepAllRows(statement);
    }
    state.counters["rows"] = rows;
    sqlite3_finalize(statement);
}

// The price row's query alone, and the whole lookup with its two probes.
void BM_PriceLookup(benchmark::State &state)
{
    bench();
    int i = 0;
    LoadEachIteration(state, [&i] {
        const QString goods = QStringLiteral("G%1").arg(++i % 100000 + 1, 6, 10, QLatin1Char('0'));
        return PriceLookupSql(PriceSource::MemberShop, QStringLiteral("M00042"), QStringLiteral("S05"), goods);
    });
}

void BM_PriceLookupWithProbes(benchmark::State &state)
{
    bench();
    int i = 0;
    for (auto _ : state) {
        const QString goods = QStringLiteral("G%1").arg(++i % 100000 + 1, 6, 10, QLatin1Char('0'));
        benchmark::DoNotOptimize(LookupGoodsPrice(goods, QStringLiteral("M00042")));
    }
}

void BM_PriceLookupRaw(benchmark::State &state)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(bench().raw,
                       "SELECT G.ID, G.SPRICE, G.DISCRATE, G.BTEJIA, G.TEJIA, S.SPRICE, S.SHOWSPRICE, D.DISCRATE, "
                       "T.DISCRATE, L.DISCRATE FROM T_L_GOODS G JOIN T_L_CLIENT C ON C.ID=?2 "
                       "LEFT JOIN T_L_CLIENTLEVEL L ON L.ID=C.T_L_CLIENTLEVEL_ID "
                       "LEFT JOIN T_L_GOODS_SHOP S ON S.T_L_GOODS_ID=G.ID AND S.T_L_SHOP_ID='S05' "
                       "LEFT JOIN T_L_CLIENTLEVEL_DETAIL D ON D.T_L_CLIENTLEVEL_ID=L.ID AND D.T_L_SHOP_ID='S05' "
                       "LEFT JOIN T_L_CLIENTLEVEL_GOODSTYPE T ON T.T_L_CLIENTLEVEL_ID=L.ID AND "
                       "T.T_L_GOODSTYPE_ID=G.T_L_GOODSTYPE_ID WHERE G.ID=?1",
                       -1, &statement, nullptr);
    int i = 0;
    for (auto _ : state) {
        const QByteArray goods = QStringLiteral("G%1").arg(++i % 100000 + 1, 6, 10, QLatin1Char('0')).toUtf8();
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, goods.constData(), int(goods.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, "M00042", -1, SQLITE_STATIC);
        benchmark::DoNotOptimize(StepAllRows(statement));
    }
    sqlite3_finalize(statement);
}

}   // namespace

BENCHMARK(BM_PickerQuery)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickerQueryRaw)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PriceLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PriceLookupWithProbes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PriceLookupRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
