// The timed items desk's list: 200 open check-ins of one shop among
// 1,000,000 settled ones, through the desk's query (DBPkg over the view,
// the amounts priced by FUN_JSCOST), against the same rows selected raw from
// the tables with the same pricing function registered on the raw
// connection, in the same run. A points exchange of 20 lines through
// PRO_SAVEJFDH (the call text made untimed) against the same reads and
// writes, the bill number's included, through the SQLite C API in one
// transaction, with the engine's functions the tables' triggers call. The
// coupon list: 200 types over 1,000,000 coupons through the list's query
// against the view's own select stepped raw (the same plan: the coupons
// counted per type).
#include "bench/BenchLoops.h"
#include "bench/QtBenchMain.h"
#include "bench/RawSteps.h"
#include "bench/ShopDatabaseCopy.h"
#include "cashier/CouponTypes.h"
#include "cashier/PointsExchange.h"
#include "cashier/TimedDesk.h"
#include "core/data/RecordIds.h"
#include "database/TimedCostRoutines.h"
#include "platform/sqlengine/DateText.h"
#include "platform/sqlengine/EngineFunctions.h"

#include <QDate>
#include <QDateTime>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

const int kMembers = BenchRows(10000);
const int kSettled = BenchRows(1000000);
const int kCouponCount = BenchRows(1000000);

const QString kFill = Sized(
    QStringLiteral(
        "INSERT INTO T_L_GOODS_JS(ID, CODE, NAME, LEN1, UNIT1, COST1, LEN2, UNIT2, COST2, TOPAMT) VALUES"
        "('js1', 'J1', '台球', 60, '分钟', 10, 30, '分钟', 5, 0), ('js2', 'J2', '棋牌', 2, '小时', 30, 1, '小时', 10, "
        "80);"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {members}) "
        "INSERT INTO T_L_CLIENT(ID, CODE, NAME, T_L_SHOP_ID) SELECT printf('M%05d', i), 'C' || i, '会员' || i, '-1' "
        "FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {settled}) "
        "INSERT INTO T_L_COST_JS(ID, T_L_CLIENT_ID, BEGINDATE, ENDDATE, T_L_GOODS_JS_ID, T_L_SHOP_ID) "
        "SELECT printf('S%07d', i), printf('M%05d', i % {members} + 1), datetime('2024-01-01', '+' || (i % 700) || ' "
        "days'), "
        "datetime('2024-01-01', '+' || (i % 700) || ' days', '+2 hours'), 'js' || (i % 2 + 1), "
        "CASE WHEN i % 3 = 0 THEN 's2' ELSE '-1' END FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
        "INSERT INTO T_L_COST_JS(ID, T_L_CLIENT_ID, BEGINDATE, T_L_GOODS_JS_ID, T_L_SHOP_ID) "
        "SELECT printf('O%03d', i), printf('M%05d', i), datetime('now', 'localtime', '-' || i || ' minutes'), "
        "'js' || (i % 2 + 1), '-1' FROM n;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
        "INSERT INTO T_L_GOODS(ID, CODE, NAME, CANJF, DHJF, SERVICE) SELECT printf('G%02d', i), 'G' || i, '商品' || i, "
        "1, "
        "i, 0 FROM n;"
        "INSERT INTO T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) SELECT '-1', ID, 1000000000 FROM T_L_GOODS;"
        "UPDATE T_L_CLIENT SET JF = 1000000000 WHERE ID = 'M00001';"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
        "INSERT INTO T_L_JFDH(ID, T_L_CLIENT_ID, T_L_SHOP_ID, QTY, JF, BILLCODE) SELECT printf('X%03d', i), 'M00002', "
        "'-1', 1, 1, 'DH' || strftime('%Y%m%d', 'now', 'localtime') || '-' || printf('%04d', i) FROM n;"),
    {{"members", kMembers}, {"settled", kSettled}});

// The pricing function for the raw connection: the same C++ pricing of the
// same date texts.
void RawCost(sqlite3_context *context, int, sqlite3_value **values)
{
    const auto text = [&](int i) {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(values[i])));
    };
    const TimedPricing pricing{sqlite3_value_int64(values[0]),
                               text(1),
                               Currency::FromDouble(sqlite3_value_double(values[2])),
                               sqlite3_value_int64(values[3]),
                               text(4),
                               Currency::FromDouble(sqlite3_value_double(values[5])),
                               Currency::FromDouble(sqlite3_value_double(values[6]))};
    const std::optional<QDateTime> begin = ParseSqlDateTime(text(7));
    const std::optional<QDateTime> now = ParseSqlDateTime(text(8));
    const qint64 seconds = begin && now ? ElapsedSeconds(*begin, *now) : 0;
    sqlite3_result_double(context, TimedCost(pricing, seconds).ToDouble());
}

// A quarter of the coupons unsent; a third of all of them used.
const char *const kCoupons =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
    "INSERT INTO T_L_COUPON_TYPE(ID, NAME, AMT, QTY, AMTLIMIT, TIMELIMIT, INCDAY, CREATEDATE) "
    "SELECT printf('T%03d', i), '券' || i, 10, 10000000, 10, CASE WHEN i % 2 = 0 THEN 1 ELSE 3 END, 30, "
    "datetime('2025-01-01', '+' || i || ' hours') FROM n;"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {coupons}) "
    "INSERT INTO T_L_COUPON(ID, T_L_COUPON_TYPE_ID, CODE, ISSEND, ISUSED) "
    "SELECT printf('K%07d', i), printf('T%03d', i % 200 + 1), printf('C%07d', i), i % 4 <> 0, i % 3 = 0 FROM n;";

// Fills the coupons with the per-insert quantity trigger set aside (it
// counts the type's coupons at every insert) and put back unchanged; its
// text is read raw, the fill runs on the program's connection.
void FillCoupons(sqlite3 *db)
{
    sqlite3_stmt *statement = PrepareRaw(db, "SELECT sql FROM sqlite_master WHERE name = 'T_L_COUPON_WITHIN_QTY'");
    if (sqlite3_step(statement) != SQLITE_ROW)
        qFatal("no coupon quantity trigger");
    const QByteArray trigger(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    MainConn->Direct().executeNative(QStringLiteral("BEGIN; DROP TRIGGER T_L_COUPON_WITHIN_QTY;")
                                     + Sized(QString::fromUtf8(kCoupons), {{"coupons", kCouponCount}})
                                     + QString::fromUtf8(trigger) + QStringLiteral("; COMMIT;"));
}

struct DeskBench : BenchDatabase {
    DeskBench() : BenchDatabase(kFill, SQLITE_OPEN_READWRITE)
    {
        // The tables' date triggers call the engine's functions.
        RegisterEngineFunctions(raw);
        sqlite3_create_function_v2(raw, "FUN_JSCOST", 9, SQLITE_UTF8, nullptr, RawCost, nullptr, nullptr, nullptr);
        FillCoupons(raw);
    }
};

DeskBench &bench()
{
    static DeskBench instance;
    return instance;
}

void BM_DeskList(benchmark::State &state)
{
    bench();
    TimeDbPkgQuery(state, DeskListSql({QStringLiteral("-1"), {}, {}, {}}));
}

void BM_RawSelectWithPricing(benchmark::State &state)
{
    sqlite3_stmt *statement = PrepareRaw(
        bench().raw,
        "SELECT J.ID, J.T_L_CLIENT_ID, C.CODE, C.NAME, C.MOBILE, J.T_L_GOODS_JS_ID, G.CODE, G.NAME, J.T_L_SHOP_ID, "
        "S.NAME, J.BEGINDATE, J.REMARK, FUN_JSCOST(G.LEN1, G.UNIT1, G.COST1, G.LEN2, G.UNIT2, G.COST2, G.TOPAMT, "
        "J.BEGINDATE, N.NOWDATE), N.NOWDATE, J.CREATEUSER, E.NAME, J.CREATEDATE "
        "FROM (SELECT datetime('now', 'localtime') AS NOWDATE) N CROSS JOIN T_L_COST_JS J "
        "LEFT JOIN T_L_CLIENT C ON C.ID = J.T_L_CLIENT_ID LEFT JOIN T_L_GOODS_JS G ON G.ID = J.T_L_GOODS_JS_ID "
        "LEFT JOIN T_L_SHOP S ON S.ID = J.T_L_SHOP_ID LEFT JOIN T_L_EMPLOY E ON E.ID = J.CREATEUSER "
        "WHERE J.ENDDATE IS NULL AND J.T_L_SHOP_ID = '-1' ORDER BY J.BEGINDATE");
    TimeRawStatement(state, statement);
    sqlite3_finalize(statement);
}

// Each exchange is numbered after the day's 200 earlier ones: the timed
// exchanges are taken out again untimed, each side through its own
// connection (a write by the other would empty its page cache).
const char *const kForgetTimedExchanges = "DELETE FROM T_L_JFDH WHERE T_L_CLIENT_ID = 'M00001'";

// The exchange's call for 20 goods, a unit of each, under new IDs.
QString ExchangeCallOf20()
{
    DBPkg lines;
    lines.SetConn(MainConn);
    QString error;
    lines.DBSQL(QStringLiteral("select * from T_L_COSTJFD where 1=2"), error);
    qint64 total = 0;
    for (int i = 1; i <= 20; ++i) {
        AddExchangeGoods(*lines.GetDS(), QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0')), i, NewRecordId());
        total += i;
    }
    return ExchangeCallSql(
        {NewRecordId(), QStringLiteral("M00001"), QStringLiteral("-1"), QStringLiteral("-1"), total, QString()},
        *lines.GetDS());
}

void BM_PointsExchange(benchmark::State &state)
{
    bench();
    QString error;
    for (auto _ : state) {
        state.PauseTiming();
        MainConn->Direct().executeNative(QString::fromLatin1(kForgetTimedExchanges));
        const QString call = ExchangeCallOf20();
        state.ResumeTiming();
        if (!WorkDB->doSQL(call, error))
            state.SkipWithError(qPrintable(error));
    }
}

// The exchange by hand, statement for statement: the member check, each
// line's goods checked, the repeat check, the points check, the bill number
// (format, known run, the day's run counted, run kept), the exchange and its
// lines, the points taken by an update guarded by the value read with the
// ledger row, each line's stock (goods and quantity read, update guarded by
// it) and the after-points, in one transaction.
class RawExchange : RawStatements {
public:
    explicit RawExchange(sqlite3 *db) : RawStatements(db, kStatements) { }

    // False when a guarded update found its row changed.
    bool Save(const QByteArray &id, const QList<QByteArray> &lineIds)
    {
        const QByteArray member("M00001");
        ExecRaw(Db(), "BEGIN IMMEDIATE");
        Run(kMember, {member});
        for (int i = 1; i <= 20; ++i)
            Run(kGoodsCheck, {Goods(i)});
        Run(kAlreadySaved, {id});
        Run(kPointsCheck, {member});
        Run(kExchange, {id, BillCode(), member, 20, 210});
        for (int i = 1; i <= 20; ++i)
            Run(kLine, {lineIds[i - 1], id, Goods(i), i, 1, i});
        const QVariant points = Run(kPointsRead, {member});
        bool guarded = RunChangesOneRow(kPointsWrite, {points.toDouble() - 210, member, points});
        Run(kLedger, {id + "-JFDH", member, id, -210});
        for (int i = 1; i <= 20; ++i) {
            Run(kKeepsStock, {Goods(i)});
            const QVariant qty = Run(kStockRead, {Goods(i)});
            guarded = RunChangesOneRow(kStockWrite, {qty.toDouble() - 1, Goods(i), qty}) && guarded;
        }
        Run(kAfter, {member, id});
        ExecRaw(Db(), "COMMIT");
        return guarded;
    }

private:
    enum Statement {
        kMember,
        kGoodsCheck,
        kAlreadySaved,
        kPointsCheck,
        kFormat,
        kRun,
        kDayRun,
        kKeepRun,
        kStartRun,
        kExchange,
        kLine,
        kPointsRead,
        kPointsWrite,
        kLedger,
        kKeepsStock,
        kStockRead,
        kStockWrite,
        kAfter
    };
    static constexpr const char *kStatements[] = {
        "SELECT C.ID, C.NAME, ifnull(C.ISSTOP,0), ifnull(C.BBACK,0), C.ENDDATE, ifnull(L.NOTCHARGE,0) FROM T_L_CLIENT "
        "C "
        "LEFT JOIN T_L_CLIENTLEVEL L ON L.ID=C.T_L_CLIENTLEVEL_ID WHERE C.ID=?1",
        "SELECT NAME, ifnull(CANJF,0), ifnull(DHJF,0) FROM T_L_GOODS WHERE ID=?1",
        "SELECT T_L_CLIENT_ID FROM T_L_JFDH WHERE ID=?1",
        "SELECT ifnull(JF,0) FROM T_L_CLIENT WHERE ID=?1",
        "SELECT HEAD, BUTTOM, DAYSEQ, SPACEBAR, SEQNUM FROM T_F_BILLCODE WHERE MOD='T_L_JFDH'",
        "SELECT TAKEN FROM T_F_BILLCODE_RUN WHERE TABLENAME='T_L_JFDH' AND PREFIX=?1 AND DIGITS=4 AND BUTTOM=''",
        "SELECT count(*), max(BILLCODE) FROM T_L_JFDH WHERE BILLCODE>=?1 AND BILLCODE<=?2 AND BILLCODE LIKE ?3 "
        "ESCAPE '\\' AND ltrim(substr(BILLCODE, ?4, 4), '0123456789')=''",
        "UPDATE T_F_BILLCODE_RUN SET TAKEN=?2 WHERE TABLENAME='T_L_JFDH' AND PREFIX=?1 AND DIGITS=4 AND BUTTOM=''",
        "INSERT INTO T_F_BILLCODE_RUN(TABLENAME, PREFIX, DIGITS, BUTTOM, TAKEN) VALUES('T_L_JFDH', ?1, 4, '', ?2)",
        "INSERT INTO T_L_JFDH(ID, BILLCODE, T_L_CLIENT_ID, T_L_SHOP_ID, QTY, JF, REMARK, CREATEDATE, CREATEUSER) "
        "VALUES(?1, ?2, ?3, '-1', ?4, ?5, '', datetime('now', 'localtime'), '-1')",
        "INSERT INTO T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF) VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
        "SELECT ifnull(JF,0) FROM T_L_CLIENT WHERE ID=?1",
        "UPDATE T_L_CLIENT SET JF=?1 WHERE ID=?2 AND ifnull(JF,0)=?3",
        "INSERT INTO T_L_JF(ID, T_L_CLIENT_ID, T_L_SHOP_ID, SOURCEID, JFTYPE, JF, CREATEDATE, CREATEUSER) "
        "VALUES(?1, ?2, '-1', ?3, '积分兑换', ?4, datetime('now', 'localtime'), '-1')",
        "SELECT ifnull(SERVICE,0) FROM T_L_GOODS WHERE ID=?1",
        "SELECT QTY FROM T_L_STOCK WHERE T_L_SHOP_ID='-1' AND T_L_GOODS_ID=?1",
        "UPDATE T_L_STOCK SET QTY=?1 WHERE T_L_SHOP_ID='-1' AND T_L_GOODS_ID=?2 AND QTY=?3",
        "UPDATE T_L_JFDH SET AFTERJF=(SELECT JF FROM T_L_CLIENT WHERE ID=?1) WHERE ID=?2"};

    static QByteArray Goods(int i) { return QByteArray("G") + QByteArray::number(i).rightJustified(2, '0'); }

    // The next number as the procedure makes it when the day's run is not
    // known (taking the timed exchanges out dropped it): the day's unbroken
    // run counted, one more than its last, the run kept.
    QByteArray BillCode()
    {
        Run(kFormat, {});
        const QByteArray prefix = "DH" + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toUtf8() + "-";
        const QVariant known = Run(kRun, {prefix});
        if (known.isValid())
            qFatal("the day's run was not dropped");
        const int taken = Run(kDayRun, {prefix + "0001", prefix + "9999", prefix + "____", int(prefix.size()) + 1})
                              .toInt();
        Run(kKeepRun, {prefix, taken});
        if (sqlite3_changes(Db()) == 0)
            Run(kStartRun, {prefix, taken});
        return prefix + QByteArray::number(taken + 1).rightJustified(4, '0');
    }
};

void BM_RawExchangeWrites(benchmark::State &state)
{
    RawExchange exchange(bench().raw);
    for (auto _ : state) {
        // The IDs are made untimed, as the program side's call.
        state.PauseTiming();
        ExecRaw(bench().raw, kForgetTimedExchanges);
        const QByteArray id = NewRecordId().toUtf8();
        QList<QByteArray> lineIds;
        for (int i = 0; i < 20; ++i)
            lineIds << NewRecordId().toUtf8();
        state.ResumeTiming();
        if (!exchange.Save(id, lineIds))
            state.SkipWithError("a guarded update found its row changed");
    }
}

void BM_CouponList(benchmark::State &state)
{
    bench();
    TimeDbPkgQuery(state, CouponTypeListQuery());
}

// The view's own select stepped raw: the same plan, its counts per type.
void BM_RawCouponTypeView(benchmark::State &state)
{
    bench();
    TimeRawSelect(
        state, bench().raw,
        "SELECT T.ID, T.NAME, T.AMT, T.AMTLIMIT, CASE T.TIMELIMIT WHEN 1 THEN '永久有效' WHEN 2 THEN "
        "substr(T.BEGINDATE, 1, 10) || '至' || substr(T.ENDDATE, 1, 10) ELSE '从下发之日起' || T.INCDAY || "
        "'天内有效' END AS TIMELIMIT, T.QTY, (SELECT count(*) FROM T_L_COUPON C WHERE C.T_L_COUPON_TYPE_ID = "
        "T.ID AND C.ISSEND = 1) AS SENDCOUNT, (SELECT count(*) FROM T_L_COUPON C WHERE C.T_L_COUPON_TYPE_ID = "
        "T.ID AND C.ISSEND = 1 AND C.ISUSED = 1) AS USECOUNT, T.DAYGETLIMIT, T.DAYUSELIMIT, T.GETLIMIT, "
        "T.ISSTOP, T.MSG, T.BEGINDATE, T.ENDDATE, T.INCDAY, T.CREATEUSER, T.CREATEDATE "
        "FROM T_L_COUPON_TYPE T ORDER BY T.CREATEDATE DESC");
}

}   // namespace

BENCHMARK(BM_RawCouponTypeView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CouponList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawExchangeWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointsExchange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSelectWithPricing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeskList)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
