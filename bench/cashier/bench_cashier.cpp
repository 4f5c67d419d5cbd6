// 100,000 goods in 20 shops and 10,000 members on 10 levels: the goods
// picker's query (blank, a code, pinyin initials) against the same select
// stepped raw through SQLite with the same pinyin function; the price row of
// one goods item for a member against a raw prepared select of its goods,
// shop and level rows; a scan of a bar code as the goods sale does it (the
// search, the price row, the new line) against the same two selects raw.
// With a year of history (300 goods sales a day of five lines, monthly
// top-ups of every member), a goods consumption of five lines saved as the
// window sends it against the same reads, inserts and updates (guarded by the
// values read, rows changed checked) through the SQLite C API in one
// transaction, and the same save through an application server on loopback.
#include "appserver/AppServer.h"
#include "bench/BenchLoops.h"
#include "bench/BenchMain.h"
#include "bench/RawSteps.h"
#include "bench/ShopDatabaseCopy.h"
#include "cashier/GoodsCost.h"
#include "cashier/GoodsPricing.h"
#include "cashier/GoodsQuery.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "database/ShopDatabase.h"
#include "platform/base/Pinyin.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/EngineFunctions.h"

#include <QDate>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

const int kGoods = BenchRows(100000);
const int kMembers = BenchRows(10000);
const int kSales = BenchRows(109500);

struct Bench : BenchDatabase {
    Bench() : BenchDatabase(FillSql(), SQLITE_OPEN_READWRITE)
    {
        // The tables' date triggers call the engine's functions.
        RegisterEngineFunctions(raw);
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
        return Sized(
            QStringLiteral(
                "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 20) "
                "INSERT INTO T_L_SHOP(ID, CODE, NAME) SELECT printf('S%02d', i), printf('%03d', i + 1), '分店' || i "
                "FROM s;"
                // The cashier works in the shop the bench sells in: a bill stands in the login's shop.
                "UPDATE T_L_EMPLOY SET T_L_SHOP_ID='S05' WHERE ID='-1';"
                "WITH RECURSIVE t(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM t WHERE i < 10) "
                "INSERT INTO T_L_GOODSTYPE(ID, CODE, NAME) SELECT printf('T%02d', i), printf('%02d', i), '类' || i "
                "FROM t;"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {goods}) "
                "INSERT INTO T_L_GOODS(ID, CODE, NAME, BARCODE, SHOPPRI, SPRICE, DISCRATE, BTEJIA, TEJIA, "
                "T_L_GOODSTYPE_ID) "
                "SELECT printf('G%06d', i), printf('%06d', i), (CASE i % 3 WHEN 0 THEN '可乐' WHEN 1 THEN '雪碧' "
                "ELSE '矿泉水' END) || i, printf('69%08d', i), i % 2, i % 100, 1, i % 7 = 0, i % 90, "
                "printf('T%02d', i % 10 + 1) FROM n;"
                "WITH RECURSIVE s(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM s WHERE k < 20) "
                "INSERT INTO T_L_GOODS_SHOP(T_L_GOODS_ID, T_L_SHOP_ID, SHOW, SPRICE, SHOWSPRICE) "
                "SELECT G.ID, printf('S%02d', k), (G.rowid + k) % 3 = 0, 5, k % 2 FROM T_L_GOODS G, s WHERE "
                "G.SHOPPRI = 1;"
                "WITH RECURSIVE l(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM l WHERE i < 10) "
                "INSERT INTO T_L_CLIENTLEVEL(ID, NAME, DISCRATE) SELECT printf('L%02d', i), '级' || i, 0.9 FROM l;"
                "INSERT INTO T_L_CLIENTLEVEL_DETAIL(T_L_CLIENTLEVEL_ID, T_L_SHOP_ID, DISCRATE) "
                "SELECT L.ID, S.ID, 0.85 FROM T_L_CLIENTLEVEL L, T_L_SHOP S WHERE S.ID LIKE 'S%';"
                "INSERT INTO T_L_CLIENTLEVEL_GOODSTYPE(T_L_CLIENTLEVEL_ID, T_L_GOODSTYPE_ID, DISCRATE) "
                "SELECT L.ID, 'T01', 0.7 FROM T_L_CLIENTLEVEL L;"
                "WITH RECURSIVE m(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM m WHERE i < {members}) "
                "INSERT INTO T_L_CLIENT(ID, CODE, NAME, T_L_CLIENTLEVEL_ID) "
                "SELECT printf('M%05d', i), printf('C%05d', i), '会员' || i, printf('L%02d', i % 10 + 1) FROM m;")
                + HistorySql(),
            {{"goods", kGoods}, {"members", kMembers}, {"sales", kSales}});
    }

    // A year: 109,500 goods sales of five lines with their tender and points
    // rows, 120,000 top-ups; the sold goods' stock in S05 and a rich member.
    static QString HistorySql()
    {
        return QStringLiteral(
            "UPDATE T_L_CLIENTLEVEL SET JFCOST=10, JFGET=1;"
            "UPDATE T_L_CLIENT SET AMT=100000000 WHERE ID='M00042';"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {sales}) "
            "INSERT INTO T_L_COST(ID, BILLCODE, COSTTYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, ACTUALAMT, CASHCOST, JF, "
            "CREATEDATE, CREATEUSER) SELECT printf('H%07d', i), printf('OLD%07d', i), 'SPXF', printf('M%05d', i % "
            "{members} + 1), 'S05', 50, 50, 50, 5, datetime('2025-12-14', '+' || (i / 300) || ' days'), '-1' FROM n;"
            "INSERT INTO T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) "
            "SELECT K.ID || '-' || j.j, K.ID, printf('G%06d', (K.rowid * 7 + j.j) % {goods} + 1), 10, 1, 1, 10, 10 "
            "FROM T_L_COST K, (SELECT 1 j UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL "
            "SELECT 5) j;"
            "INSERT INTO T_D_COSTCASH(ID, BILLID, CALLTYPE, PAYTYPE, AMT, T_L_SHOP_ID, CREATEDATE, CREATEUSER) "
            "SELECT ID || '-CASH', ID, 'SPXF', 'CASH', 50, 'S05', CREATEDATE, '-1' FROM T_L_COST;"
            "INSERT INTO T_L_JF(ID, T_L_CLIENT_ID, T_L_SHOP_ID, SOURCEID, JFTYPE, JF, CREATEDATE, CREATEUSER) "
            "SELECT ID || '-JF', T_L_CLIENT_ID, 'S05', ID, '消费积分', 5, CREATEDATE, '-1' FROM T_L_COST;"
            "WITH RECURSIVE m(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM m WHERE k < 12) "
            "INSERT INTO T_L_CHARGE(ID, BILLCODE, CHARGETYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, CASHCOST, CREATEDATE, "
            "CREATEUSER) SELECT C.ID || '-' || m.k, C.ID || '-' || m.k, 'CZCZ', C.ID, 'S05', 100, 100, "
            "datetime('2025-12-14', '+' || m.k || ' months'), '-1' FROM T_L_CLIENT C, m WHERE C.ID LIKE 'M%';"
            "INSERT INTO T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) SELECT 'S05', ID, 0 FROM T_L_GOODS "
            "WHERE ID <= 'G000005';");
    }
};

Bench &bench()
{
    static Bench b;
    return b;
}

// Blank, the code of a goods item every shop sees (an even one: no shop
// switch), pinyin initials.
const char *const kSearches[] = {"", "012346", "kl1234"};

void BM_PickerQuery(benchmark::State &state)
{
    bench();
    GoodsQueryInput input;
    input.text = QLatin1String(kSearches[state.range(0)]);
    input.shopId = QStringLiteral("S05");
    input.goodsHaveShopSwitch = true;
    input.functions = ProbePriceFunctions();
    const QString sql = GoodsPickerSql(input);
    TimeDbPkgQuery(state, sql);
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
        "SELECT V.ID, V.CODE, V.NAME, V.BARCODE, V.GUIGE, V.T_L_GOODSTYPE_ID, CASE WHEN IFNULL(S.SHOWSPRICE,0)=1 THEN "
        "IFNULL(S.SPRICE,0) ELSE V.SPRICE END, V.DISCRATE, V.BTEJIA, V.TEJIA, V.CANJF, V.DHJF, V.SHOPPRI, V.SERVICE "
        "FROM VIW_SELGOODS V LEFT JOIN T_L_GOODS_SHOP S ON S.T_L_GOODS_ID=V.ID AND S.T_L_SHOP_ID='S05'"
        + where
        + " AND (IFNULL(V.SHOPPRI,0)=0 OR (IFNULL(V.SHOPPRI,0)=1 AND V.ID IN (SELECT T_L_GOODS_ID FROM T_L_GOODS_SHOP "
          "WHERE T_L_SHOP_ID='S05' AND IFNULL(SHOW,0)=1)))";
    sqlite3_stmt *statement = PrepareRaw(bench().raw, sql.c_str());
    int rows = 0;
    for (auto _ : state) {
        sqlite3_reset(statement);
        rows = StepAllRows(statement);
    }
    state.counters["rows"] = rows;
    sqlite3_finalize(statement);
}

// The price row's query alone, and the whole lookup from the price
// functions probed once.
void BM_PriceLookup(benchmark::State &state)
{
    bench();
    int i = 0;
    LoadEachIteration(state, [&i] {
        const QString goods = QStringLiteral("G%1").arg(++i % kGoods + 1, 6, 10, QLatin1Char('0'));
        return PriceLookupSql(PriceSource::MemberShop, QStringLiteral("M00042"), QStringLiteral("S05"), goods);
    });
}

void BM_PriceLookupProbedOnce(benchmark::State &state)
{
    bench();
    const PriceFunctions functions = ProbePriceFunctions();
    int i = 0;
    for (auto _ : state) {
        const QString goods = QStringLiteral("G%1").arg(++i % kGoods + 1, 6, 10, QLatin1Char('0'));
        benchmark::DoNotOptimize(LookupGoodsPrice(goods, QStringLiteral("M00042"), functions));
    }
}

const char *const kRawPriceSql =
    "SELECT G.ID, G.SPRICE, G.DISCRATE, G.BTEJIA, G.TEJIA, S.SPRICE, S.SHOWSPRICE, D.DISCRATE, T.DISCRATE, "
    "L.DISCRATE FROM T_L_GOODS G JOIN T_L_CLIENT C ON C.ID=?2 LEFT JOIN T_L_CLIENTLEVEL L ON "
    "L.ID=C.T_L_CLIENTLEVEL_ID LEFT JOIN T_L_GOODS_SHOP S ON S.T_L_GOODS_ID=G.ID AND S.T_L_SHOP_ID='S05' "
    "LEFT JOIN T_L_CLIENTLEVEL_DETAIL D ON D.T_L_CLIENTLEVEL_ID=L.ID AND D.T_L_SHOP_ID='S05' "
    "LEFT JOIN T_L_CLIENTLEVEL_GOODSTYPE T ON T.T_L_CLIENTLEVEL_ID=L.ID AND T.T_L_GOODSTYPE_ID=G.T_L_GOODSTYPE_ID "
    "WHERE G.ID=?1";

void BM_PriceLookupRaw(benchmark::State &state)
{
    sqlite3_stmt *statement = PrepareRaw(bench().raw, kRawPriceSql);
    int i = 0;
    for (auto _ : state) {
        const QByteArray goods = QStringLiteral("G%1").arg(++i % kGoods + 1, 6, 10, QLatin1Char('0')).toUtf8();
        sqlite3_reset(statement);
        sqlite3_bind_text(statement, 1, goods.constData(), int(goods.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, "M00042", -1, SQLITE_STATIC);
        benchmark::DoNotOptimize(StepAllRows(statement));
    }
    sqlite3_finalize(statement);
}

// A sale of 20 lines scanned by bar code as the goods sale window does it:
// the search, the price row of the one goods found, the new line; the
// database probed once for the window.
constexpr int kScansPerSale = 20;

QString ScannedBarCode(int scan)
{
    return QStringLiteral("69%1").arg(scan % (kGoods / 2) * 2 + 2, 8, 10,
                                      QLatin1Char('0'));   // goods open to every shop
}

void BM_ScanGoods(benchmark::State &state)
{
    bench();
    const GoodsSaleProbes probes = ProbeGoodsSale(QStringLiteral("S05"));   // as the window opens
    DBPkg lines;
    lines.SetConn(MainConn);
    QString error;
    int scan = 0;
    for (auto _ : state) {
        if (scan % kScansPerSale == 0) {
            state.PauseTiming();
            lines.DBSQL(QStringLiteral("select * from T_L_COSTD where 1=2"), error);
            state.ResumeTiming();
        }
        if (!WorkDB->DBSQL(GoodsSearchSql(ScannedBarCode(scan++), QStringLiteral("S05"), probes.goodsHaveShopSwitch),
                           error)
            || WorkDB->GetDS()->RecordCount() != 1)
            state.SkipWithError("no goods found");
        WorkDB->GetDS()->First();
        const QString goods = WorkDB->GetDS()->FieldByName(QStringLiteral("ID")).AsString();
        const std::optional<PriceRow> row = LookupGoodsPrice(goods, QStringLiteral("M00042"), probes.functions);
        AddSaleGoods(*lines.GetDS(), NewRecordId(), row->id, PriceNewLine(*row, probes.functions), false);
    }
    state.counters["lines"] = lines.GetDS()->RecordCount();
}

// The same search and price row stepped raw through SQLite.
void BM_ScanGoodsRaw(benchmark::State &state)
{
    sqlite3_stmt *search = PrepareRaw(
        bench().raw, "SELECT ID FROM T_L_GOODS WHERE (CODE LIKE ?1 ESCAPE '\\' OR NAME LIKE ?1 ESCAPE '\\' OR "
                     "BARCODE LIKE ?1 ESCAPE '\\' OR FUN_F_GETHZPY(NAME) LIKE ?1 ESCAPE '\\') AND "
                     "(IFNULL(SHOPPRI,0)=0 OR (IFNULL(SHOPPRI,0)=1 AND ID IN (SELECT T_L_GOODS_ID FROM "
                     "T_L_GOODS_SHOP WHERE T_L_SHOP_ID='S05' AND IFNULL(SHOW,0)=1)))");
    sqlite3_stmt *price = PrepareRaw(bench().raw, kRawPriceSql);
    int scan = 0;
    for (auto _ : state) {
        const QByteArray pattern = (QLatin1Char('%') + ScannedBarCode(scan++) + QLatin1Char('%')).toUtf8();
        sqlite3_reset(search);
        sqlite3_bind_text(search, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        QByteArray goods;
        int found = 0;
        int step = SQLITE_ROW;
        for (; (step = sqlite3_step(search)) == SQLITE_ROW; ++found)
            goods = reinterpret_cast<const char *>(sqlite3_column_text(search, 0));
        if (step != SQLITE_DONE)
            qFatal("raw search failed: %s", sqlite3_errmsg(bench().raw));
        if (found != 1)
            state.SkipWithError("no goods found");
        sqlite3_reset(price);
        sqlite3_bind_text(price, 1, goods.constData(), int(goods.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(price, 2, "M00042", -1, SQLITE_STATIC);
        benchmark::DoNotOptimize(StepAllRows(price));
    }
    sqlite3_finalize(search);
    sqlite3_finalize(price);
}

// Five lines as the window prices them, and the call it sends: 1 on the
// card, the rest in cash.
QString GoodsSaleCall()
{
    static DBPkg lines;
    lines.SetConn(MainConn);
    QString error;
    lines.DBSQL(QStringLiteral("select * from T_L_COSTD where 1=2"), error);
    for (int g = 1; g <= 5; ++g)
        AddSaleGoods(
            *lines.GetDS(), NewRecordId(), QStringLiteral("G%1").arg(g, 6, 10, QLatin1Char('0')),
            {Currency::FromFen(g * 100), Currency::FromUnits(Currency::UnitsPerWhole), Currency::FromFen(g * 100)},
            false);
    GoodsCostCall call;
    call.billId = NewRecordId();
    call.memberId = QStringLiteral("M00042");
    call.shopId = QStringLiteral("S05");
    call.userId = QStringLiteral("-1");
    call.detail = MakeDetailSQL(call.billId, *lines.GetDS(), NewRecordId);
    call.amount = SaleTotal(*lines.GetDS());
    call.checkout.actual = call.amount;
    call.checkout.card = Currency::FromFen(100);
    call.checkout.cash = call.amount - call.checkout.card;
    return GoodsCostCallSql(call);
}

void BM_GoodsSave(benchmark::State &state)
{
    bench();
    QString error;
    for (auto _ : state) {
        state.PauseTiming();
        const QString call = GoodsSaleCall();
        state.ResumeTiming();
        if (!WorkDB->doSQL(call, error))
            state.SkipWithError(qPrintable(error));
    }
}

// A network connection as the workstation's, to a server on the bench's database.
struct ServerSession {
    ServerSession()
    {
        ServerConfig config;
        config.dataFolder = bench().home.path() + QStringLiteral("/Data");
        config.port = 0;
        config.logFile = bench().home.path() + QStringLiteral("/Server.log");
        server = std::make_unique<AppServer>(config);
        QString error;
        if (!server->Start(error))
            qFatal("%s", qPrintable(error));
        network.Tag = 0;
        network.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        network.SetParam(QStringLiteral("Port"), QString::number(server->Port()));
        network.SetParam(QStringLiteral("Database"), ShopDatabase::kName);
        network.SetParam(QStringLiteral("Password"), QStringLiteral("001"));
        network.SetParam(QStringLiteral("OperatorPassword"), QStringLiteral("306142"));
        network.Open();
        db.SetConn(&network);
    }

    std::unique_ptr<AppServer> server;
    DBConnection network;
    DBPkg db;
};

void BM_GoodsSaveServer(benchmark::State &state)
{
    static ServerSession session;
    QString error;
    for (auto _ : state) {
        state.PauseTiming();
        const QString call = GoodsSaleCall();
        state.ResumeTiming();
        if (!session.db.doSQL(call, error))
            state.SkipWithError(qPrintable(error));
    }
}

// The same work by hand, statement for statement: the member check, the
// options read, the repeat check, the points rule, the bill number (format,
// known run, probe, run kept), the bill, five lines each with its goods read
// and a stock update guarded by the quantity read, two tender rows, balance
// and points updates guarded by the values read with the ledger row, the
// member's counters and the bill's after-values, in one transaction.
class RawGoodsSave : RawStatements {
public:
    explicit RawGoodsSave(sqlite3 *db) : RawStatements(db, kStatements) { }

    // False when a guarded update found its row changed.
    bool Save(const QByteArray &bill)
    {
        ExecRaw(Db(), "BEGIN IMMEDIATE");
        Run(kMember);
        Run(kOption, {QByteArray("JFDXNUM")});
        Run(kAlreadySaved, {bill});
        Run(kPointsRule);
        Run(kBill, {bill, BillCode()});
        bool guarded = true;
        for (int g = 1; g <= 5; ++g) {
            const QByteArray goods = QByteArray("G") + QByteArray::number(g).rightJustified(6, '0');
            Run(kGoods, {goods});
            Run(kLine, {bill + "-" + QByteArray::number(g), bill, goods, g, g});
            const QVariant qty = Run(kStockRead, {goods});
            Run(kOption, {QByteArray("ZEROOUT")});
            guarded = RunChangesOneRow(kStockWrite, {goods, qty.toDouble() - 1, qty}) && guarded;
        }
        Run(kTender, {bill + "-CASH", bill, QByteArray("CASH"), 14});
        Run(kTender, {bill + "-CARD", bill, QByteArray("CARD"), 1});
        Run(kOption, {QByteArray("CanTouZhi")});
        const QVariant balance = Run(kBalanceRead);
        guarded = RunChangesOneRow(kBalanceWrite, {balance.toDouble() - 1, balance}) && guarded;
        const QVariant points = Run(kPointsRead);
        guarded = RunChangesOneRow(kPointsWrite, {points.toDouble() + 1, points}) && guarded;
        Run(kLedger, {bill + "-JF", bill});
        Run(kCounters);
        Run(kAfter, {bill});
        ExecRaw(Db(), "COMMIT");
        return guarded;
    }

private:
    enum Statement {
        kMember,
        kOption,
        kAlreadySaved,
        kPointsRule,
        kFormat,
        kRun,
        kProbe,
        kKeepRun,
        kStartRun,
        kBill,
        kGoods,
        kLine,
        kStockRead,
        kStockWrite,
        kTender,
        kBalanceRead,
        kBalanceWrite,
        kPointsRead,
        kPointsWrite,
        kLedger,
        kCounters,
        kAfter
    };
    static constexpr const char *kStatements[] = {
        "SELECT C.ID, C.NAME, ifnull(C.ISSTOP,0), ifnull(C.BBACK,0), C.ENDDATE, ifnull(L.NOTCHARGE,0) FROM T_L_CLIENT "
        "C "
        "LEFT JOIN T_L_CLIENTLEVEL L ON L.ID=C.T_L_CLIENTLEVEL_ID WHERE C.ID='M00042'",
        "SELECT VALUE FROM T_F_ACCOPT WHERE NAME=?1",
        "SELECT T_L_CLIENT_ID, AMT, ACTUALAMT FROM T_L_COST WHERE ID=?1",
        "SELECT D.JFCOST, D.JFGET, 0 FROM T_L_CLIENT C JOIN T_L_CLIENTLEVEL_DETAIL D ON "
        "D.T_L_CLIENTLEVEL_ID=C.T_L_CLIENTLEVEL_ID AND D.T_L_SHOP_ID='S05' WHERE C.ID='M00042' AND "
        "ifnull(D.JFCOST,0)>0 "
        "UNION ALL SELECT L.JFCOST, L.JFGET, 1 FROM T_L_CLIENT C JOIN T_L_CLIENTLEVEL L ON L.ID=C.T_L_CLIENTLEVEL_ID "
        "WHERE C.ID='M00042' ORDER BY 3",
        "SELECT HEAD, BUTTOM, DAYSEQ, SPACEBAR, SEQNUM FROM T_F_BILLCODE WHERE MOD='T_L_COST'",
        "SELECT TAKEN FROM T_F_BILLCODE_RUN WHERE TABLENAME='T_L_COST' AND PREFIX=?1 AND DIGITS=6 AND BUTTOM=''",
        "SELECT 1 FROM T_L_COST WHERE BILLCODE=?1",
        "UPDATE T_F_BILLCODE_RUN SET TAKEN=?2 WHERE TABLENAME='T_L_COST' AND PREFIX=?1 AND DIGITS=6 AND BUTTOM=''",
        "INSERT INTO T_F_BILLCODE_RUN(TABLENAME, PREFIX, DIGITS, BUTTOM, TAKEN) VALUES('T_L_COST', ?1, 6, '', ?2)",
        "INSERT INTO T_L_COST(ID, BILLCODE, COSTTYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, ACTUALAMT, CARDCOST, CASHCOST, "
        "BANKCOST, JFCOST, OTHERCOST, JF, REMARK, CREATEDATE, CREATEUSER, T_L_YEWUYUAN_ID, TRADENO, ZHAOLING, COSTJF, "
        "COUPONCODE, COUPONCOST) VALUES(?1, ?2, 'SPXF', 'M00042', 'S05', 15, 15, 1, 14, 0, 0, 0, 1, '', "
        "datetime('now'), '-1', '', '', 0, 0, '', 0)",
        "SELECT ifnull(SERVICE,0) FROM T_L_GOODS WHERE ID=?1",
        "INSERT INTO T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT, T_L_YEWUYUAN_ID, "
        "T_L_YEWUYUAN_NAME) VALUES(?1, ?2, ?3, ?4, 1, 1, ?4, ?5, '', '')",
        "SELECT QTY FROM T_L_STOCK WHERE T_L_SHOP_ID='S05' AND T_L_GOODS_ID=?1",
        "UPDATE T_L_STOCK SET QTY=?2 WHERE T_L_SHOP_ID='S05' AND T_L_GOODS_ID=?1 AND QTY=?3",
        "INSERT INTO T_D_COSTCASH(ID, BILLID, CALLTYPE, PAYTYPE, AMT, REMARK, T_L_SHOP_ID, CREATEDATE, CREATEUSER) "
        "VALUES(?1, ?2, 'SPXF', ?3, ?4, '', 'S05', datetime('now'), '-1')",
        "SELECT ifnull(AMT,0) FROM T_L_CLIENT WHERE ID='M00042'",
        "UPDATE T_L_CLIENT SET AMT=?1 WHERE ID='M00042' AND ifnull(AMT,0)=?2",
        "SELECT ifnull(JF,0) FROM T_L_CLIENT WHERE ID='M00042'",
        "UPDATE T_L_CLIENT SET JF=?1 WHERE ID='M00042' AND ifnull(JF,0)=?2",
        "INSERT INTO T_L_JF(ID, T_L_CLIENT_ID, T_L_SHOP_ID, SOURCEID, JFTYPE, JF, CREATEDATE, CREATEUSER) "
        "VALUES(?1, 'M00042', 'S05', ?2, '消费积分', 1, datetime('now'), '-1')",
        "UPDATE T_L_CLIENT SET LASTCOST=datetime('now'), COSTTIMES=ifnull(COSTTIMES,0)+1, COSTAMT=ifnull(COSTAMT,0)+15 "
        "WHERE ID='M00042'",
        "UPDATE T_L_COST SET AFTERAMT=(SELECT AMT FROM T_L_CLIENT WHERE ID='M00042'), AFTERJF=(SELECT JF FROM "
        "T_L_CLIENT WHERE ID='M00042') WHERE ID=?1"};

    // The next number after the known run of its own day's prefix, the run kept.
    QByteArray BillCode()
    {
        Run(kFormat);
        const QByteArray prefix = "RAW" + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toUtf8() + "-";
        const QVariant run = Run(kRun, {prefix});
        qint64 counter = run.toLongLong() + 1;
        QByteArray code;
        while (Run(kProbe, {code = prefix + QByteArray::number(counter).rightJustified(6, '0')}).isValid())
            ++counter;
        Run(kKeepRun, {prefix, counter - 1});
        if (sqlite3_changes(Db()) == 0)
            Run(kStartRun, {prefix, counter - 1});
        return code;
    }
};

void BM_GoodsSaveRaw(benchmark::State &state)
{
    RawGoodsSave raw(bench().raw);
    for (auto _ : state) {
        // The bill's ID is made untimed, as the program side's call.
        state.PauseTiming();
        const QByteArray bill = NewRecordId().toUtf8();
        state.ResumeTiming();
        if (!raw.Save(bill))
            state.SkipWithError("a guarded update found its row changed");
    }
}

}   // namespace

BENCHMARK(BM_GoodsSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GoodsSaveRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GoodsSaveServer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickerQuery)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickerQueryRaw)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PriceLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PriceLookupProbedOnce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PriceLookupRaw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanGoods)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanGoodsRaw)->Unit(benchmark::kMillisecond);
TESSVIK_BENCHMARK_MAIN()
