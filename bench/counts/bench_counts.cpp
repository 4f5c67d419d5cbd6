// 100,000 members with 10 count balances each and a year of count bills:
// PRO_SAVECOSTJC and PRO_SAVECHARGEJC through DBPkg::doSQL against the same
// reads, inserts and guarded updates through the SQLite C API in one
// transaction; the count consumption form's three queries for one member
// against raw prepared selects. The measure named for the procedures: within
// 2x of the raw side.
#include "bench/BenchLoops.h"
#include "bench/BenchMain.h"
#include "bench/RawSteps.h"
#include "bench/ShopDatabaseCopy.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/EngineFunctions.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <vector>

namespace {

// Number of members the fill creates and that Member() wraps around, so the fill and the
// benchmarks agree on which member IDs exist.
const int kMembers = BenchRows(100000);
// Bills per bill table, dated by the fill at 500 a day: bill i is dated i / 500 + 1 days back, so
// with 182,500 bills the dates run from 1 day (i = 1) to 366 days (i = 182,500) ago.
const int kBills = BenchRows(182500);

// The raw connection is opened read-write on the database filled by the script below.
struct Bench : BenchDatabase {
    // The raw connection has the engine's functions its tables' triggers call.
    Bench() : BenchDatabase(FillSql(), SQLITE_OPEN_READWRITE) { RegisterEngineFunctions(raw); }

    // The {members} and {bills} placeholders are paired with their values in the list passed to
    // Sized. Bill i gets a code made of its type, its day and its place within that day (i % 500 +
    // 1; bill 1234 is 3 days back at place 235). It belongs to member i % members + 1 and has one
    // detail line for G01. Every member gets a balance of 1,000,000 uses for each of the ten
    // goods, and each goods gets one detail row with the ID 'R' || goods ID.
    static QString FillSql()
    {
        return Sized(
            QStringLiteral(
                "INSERT INTO T_L_SHOP(ID, CODE, NAME) VALUES('S01', '101', 'one');"
                "WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < 10) "
                "INSERT INTO T_L_GOODS_JC(ID, CODE, NAME) SELECT printf('G%02d', i), printf('%02d', i), 'goods' || i "
                "FROM "
                "g;"
                "INSERT INTO T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) SELECT 'R' || ID, ID, 'ten', 100, 10 "
                "FROM T_L_GOODS_JC;"
                "WITH RECURSIVE m(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM m WHERE i < {members}) "
                "INSERT INTO T_L_CLIENT(ID, CODE, NAME, AMT, JF) SELECT printf('M%06d', i), printf('C%06d', i), "
                "'member' || i, 0, 0 FROM m;"
                "INSERT INTO T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) SELECT C.ID || G.ID, C.ID, G.ID, "
                "1000000 FROM T_L_CLIENT C, T_L_GOODS_JC G WHERE C.ID LIKE 'M%';"
                "WITH RECURSIVE b(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM b WHERE i < {bills}) "
                "INSERT INTO T_L_COST(ID, BILLCODE, COSTTYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, CREATEDATE) "
                "SELECT printf('K%07d', i), printf('JCXF%s%04d', strftime('%Y%m%d', 'now', printf('-%d days', i / 500 "
                "+ "
                "1)), "
                "i % 500 + 1), 'JCXF', printf('M%06d', i % {members} + 1), 'S01', 0, datetime('now', printf('-%d "
                "days', "
                "i / 500 + 1)) FROM b;"
                "INSERT INTO T_L_COSTJCD(ID, MID, T_L_GOODS_JC_ID, TIMES) SELECT ID || '-1', ID, 'G01', 1 FROM "
                "T_L_COST;"
                "WITH RECURSIVE b(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM b WHERE i < {bills}) "
                "INSERT INTO T_L_CHARGE(ID, BILLCODE, CHARGETYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, CREATEDATE) "
                "SELECT printf('H%07d', i), printf('JCCZ%s%04d', strftime('%Y%m%d', 'now', printf('-%d days', i / 500 "
                "+ "
                "1)), "
                "i % 500 + 1), 'JCCZ', printf('M%06d', i % {members} + 1), 'S01', 100, datetime('now', printf('-%d "
                "days', "
                "i / 500 + 1)) FROM b;"
                "INSERT INTO T_L_CHARGEJCD(ID, MID, T_L_GOODS_JC_ID, QTY, TIMES) SELECT ID || '-1', ID, 'G01', 1, 10 "
                "FROM T_L_CHARGE;"),
            {{"members", kMembers}, {"bills", kBills}});
    }
};

// Function-local static, so the database is built on the first call only; each benchmark reaches
// it before its timed loop, which keeps the fill out of the timings.
Bench &bench()
{
    static Bench b;
    return b;
}

// Wraps any counter onto the member IDs: i = 0 gives M000001, and i = kMembers gives M000001
// again, so runs with more iterations than members reuse members.
QString Member(int i)
{
    return QStringLiteral("M%1").arg(i % kMembers + 1, 6, 10, QLatin1Char('0'));
}

// One statement per iteration through a DBPkg on the main connection. nextSql gets the iteration's
// index so each call can name a new bill. A failed statement is reported through SkipWithError
// with the error text.
void RunEachIteration(benchmark::State &state, const std::function<QString(int)> &nextSql)
{
    DBPkg data;
    data.SetConn(MainConn);
    QString error;
    int i = 0;
    for (auto _ : state)
        if (!data.doSQL(nextSql(i++), error))
            state.SkipWithError(qPrintable(error));
}

int run = 0;   // keeps the record IDs of the benchmark's repetitions apart

void BM_SaveCostJc(benchmark::State &state)
{
    // Builds the database before timing starts, since the procedure runs through MainConn and
    // never calls bench() itself.
    bench();
    ++run;
    // Bill IDs are E<run>-<i>. The goods is G03 here and G05 on the raw side, so the two sides
    // never draw on the same balance rows.
    RunEachIteration(state, [](int i) {
        return QStringLiteral("exec PRO_SAVECOSTJC 'E%1-%2','%3','S01','-1','','G03',1,''")
            .arg(run)
            .arg(i)
            .arg(Member(i));
    });
}

void BM_SaveChargeJc(benchmark::State &state)
{
    bench();
    ++run;
    // G04 and its detail row RG04 come from the fill. The raw side uses G06, so each side tops up
    // balance rows of its own.
    RunEachIteration(state, [](int i) {
        return QStringLiteral("exec PRO_SAVECHARGEJC 'F%1-%2','%3','S01','-1','G04','RG04',100,1,10,'',100,0,0,100,0,"
                              "'',0,'',0,'',0,0,'',0,''")
            .arg(run)
            .arg(i)
            .arg(Member(i));
    });
}

// Prepared statements run in order in one transaction, each bound with the
// texts its placeholders name by number.
struct RawCall {
    // Prepares each statement once on the raw connection, in the order given; Run steps them in
    // that same order.
    explicit RawCall(const std::vector<const char *> &sqls)
    {
        for (const char *sql : sqls)
            statements.push_back(PrepareRaw(bench().raw, sql));
    }
    // Finalizes every prepared statement; the object owns them from construction on.
    ~RawCall()
    {
        for (sqlite3_stmt *statement : statements)
            sqlite3_finalize(statement);
    }
    // values[p - 1] is bound to placeholder ?p. sqlite3_bind_parameter_count gives a statement's
    // highest placeholder number, so a statement using only ?3 also binds ?1 and ?2. values must
    // hold at least as many texts as the highest number any statement uses.
    void Run(const std::vector<std::string> &values)
    {
        // Takes the write lock before the first read, so one call's reads and writes commit
        // together as a single transaction.
        ExecRaw(bench().raw, "BEGIN IMMEDIATE");
        for (sqlite3_stmt *statement : statements) {
            // Resets each statement so it can run again after the previous call stepped it.
            sqlite3_reset(statement);
            for (int p = 1; p <= sqlite3_bind_parameter_count(statement); ++p)
                sqlite3_bind_text(statement, p, values[size_t(p - 1)].c_str(), -1, SQLITE_TRANSIENT);
            StepBoundRaw(statement);
        }
        ExecRaw(bench().raw, "COMMIT");
    }
    std::vector<sqlite3_stmt *> statements;
};

// Refers to the member as ?2, even though it comes first, so that every statement of a call shares
// one numbered value list.
const char *const kMemberCheck =
    "SELECT C.ID, C.NAME, ifnull(C.ISSTOP,0), ifnull(C.BBACK,0), C.ENDDATE, ifnull(L.NOTCHARGE,0) FROM T_L_CLIENT C "
    "LEFT JOIN T_L_CLIENTLEVEL L ON L.ID=C.T_L_CLIENTLEVEL_ID WHERE C.ID=?2";
const char *const kGoodsCheck = "SELECT ID FROM T_L_GOODS_JC WHERE ID=?3 AND ifnull(ISSTOP,0)=0";

// ?1 bill, ?2 member, ?3 goods, ?4 day's prefix.
void BM_SaveCostJcRaw(benchmark::State &state)
{
    // The balance update takes one use only where TIMES >= 1, in both the subquery and the outer
    // WHERE, so a member with no uses left changes no row rather than going negative. The day's
    // highest bill code is found by a range on the prefix, from ?4 up to ?4 || char(65535). Each
    // new bill's code is the prefix followed by the bill ID, so it is as unique as the ID.
    RawCall call(
        {kMemberCheck, kGoodsCheck,
         "SELECT ifnull(G.SHOPPRI,0), S.SHOW, ifnull(S.JF,0) FROM T_L_GOODS_JC G LEFT JOIN T_L_GOODS_JC_SHOP S "
         "ON S.T_L_GOODS_JC_ID=G.ID AND S.T_L_SHOP_ID='S01' WHERE G.ID=?3",
         "SELECT T_L_CLIENT_ID, AMT, COSTTYPE, (SELECT ifnull(sum(TIMES),0) FROM T_L_COSTJCD WHERE MID=?1) "
         "FROM T_L_COST WHERE ID=?1",
         "UPDATE T_L_JC_LAST SET TIMES=TIMES-1 WHERE ID=(SELECT min(ID) FROM VIW_T_L_JC_LAST_USE WHERE "
         "T_L_CLIENT_ID=?2 AND T_L_GOODS_JC_ID=?3 AND TIMES>=1) AND TIMES>=1",
         "SELECT max(BILLCODE) FROM T_L_COST WHERE BILLCODE>=?4 AND BILLCODE<?4 || char(65535)",
         "SELECT 1 FROM T_L_COST WHERE BILLCODE=?4 || ?1",
         "INSERT INTO T_L_COST(ID, BILLCODE, COSTTYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, ACTUALAMT, JF, REMARK, "
         "CREATEDATE, CREATEUSER, T_L_YEWUYUAN_ID) VALUES(?1, ?4 || ?1, 'JCXF', ?2, 'S01', 0, 0, 0, '', "
         "datetime('now','localtime'), '-1', '')",
         "INSERT INTO T_L_COSTJCD(ID, MID, T_L_GOODS_JC_ID, TIMES) VALUES(?1 || '-1', ?1, ?3, 1)",
         "UPDATE T_L_CLIENT SET LASTCOST=datetime('now','localtime'), COSTTIMES=ifnull(COSTTIMES,0)+1 WHERE "
         "ID=?2",
         "UPDATE T_L_COST SET AFTERAMT=(SELECT AMT FROM T_L_CLIENT WHERE ID=?2), AFTERJF=(SELECT JF FROM "
         "T_L_CLIENT WHERE ID=?2) WHERE ID=?1"});
    ++run;
    int i = 0;
    for (auto _ : state) {
        // In placeholder order: ?1 bill ID, ?2 member, ?3 goods, ?4 day's prefix.
        call.Run(
            {QStringLiteral("X%1-%2").arg(run).arg(i).toStdString(), Member(i).toStdString(), "G05", "JCXF20991231"});
        ++i;
    }
}

// ?1 bill, ?2 member, ?3 goods, ?4 day's prefix, ?5 rule.
void BM_SaveChargeJcRaw(benchmark::State &state)
{
    // The charge adds 10 uses to each of the member's balance rows for the goods whose TIMES is
    // not negative, and clears their end date. It also records a cash payment row whose ID is the
    // bill ID with '-CASH' added.
    RawCall call(
        {kMemberCheck, kGoodsCheck, "SELECT ID FROM T_L_GOODS_JC_DETAIL WHERE ID=?5 AND MID=?3",
         "SELECT T_L_CLIENT_ID, AMT, CHARGETYPE, (SELECT ifnull(sum(TIMES),0) FROM T_L_CHARGEJCD WHERE "
         "MID=?1) FROM T_L_CHARGE WHERE ID=?1",
         "SELECT max(BILLCODE) FROM T_L_CHARGE WHERE BILLCODE>=?4 AND BILLCODE<?4 || char(65535)",
         "SELECT 1 FROM T_L_CHARGE WHERE BILLCODE=?4 || ?1",
         "INSERT INTO T_L_CHARGE(ID, BILLCODE, CHARGETYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, GIVEAMT, CASHCOST, "
         "BANKCOST, REMARK, CREATEDATE, CREATEUSER, T_L_YEWUYUAN_ID, TRADENO, ZHAOLING) VALUES(?1, ?4 || ?1, "
         "'JCCZ', ?2, 'S01', 100, 0, 100, 0, '', datetime('now','localtime'), '-1', '', '', 0)",
         "INSERT INTO T_L_CHARGEJCD(ID, MID, T_L_GOODS_JC_ID, T_L_GOODS_JC_DETAIL_ID, T_L_GOODS_JC_TC_ID, QTY, "
         "TIMES, ENDDATE) VALUES(?1 || '-1', ?1, ?3, ?5, '', 1, 10, NULL)",
         "INSERT INTO T_D_COSTCASH(ID, BILLID, CALLTYPE, PAYTYPE, AMT, REMARK, T_L_SHOP_ID, CREATEDATE, "
         "CREATEUSER) VALUES(?1 || '-CASH', ?1, 'JCCZ', 'CASH', 100, '', 'S01', datetime('now','localtime'), "
         "'-1')",
         "SELECT ID, ifnull(TIMES,0) FROM T_L_JC_LAST WHERE T_L_CLIENT_ID=?2 AND T_L_GOODS_JC_ID=?3 ORDER BY ID",
         "UPDATE T_L_JC_LAST SET TIMES=TIMES+10, ENDDATE=NULL WHERE T_L_CLIENT_ID=?2 AND T_L_GOODS_JC_ID=?3 "
         "AND TIMES>=0",
         "UPDATE T_L_CHARGE SET AFTERAMT=(SELECT AMT FROM T_L_CLIENT WHERE ID=?2), AFTERJF=(SELECT JF FROM "
         "T_L_CLIENT WHERE ID=?2) WHERE ID=?1"});
    ++run;
    int i = 0;
    for (auto _ : state) {
        call.Run({QStringLiteral("Y%1-%2").arg(run).arg(i).toStdString(), Member(i).toStdString(), "G06",
                  "JCCZ20991231", "RG06"});
        ++i;
    }
}

// The member's ID is pasted into the text in quotes, as the form sends it. Index 0 reads the
// member, index 1 the goods with a positive balance, and index 2 the member's balance line for
// G01.
QStringList FormQueries(const QString &member)
{
    const QString quoted = QLatin1Char('\'') + member + QLatin1Char('\'');
    return {QStringLiteral("select * from VIW_T_L_CLIENT where ID=") + quoted,
            QStringLiteral("select ID, CODE, NAME from VIW_T_L_GOODS_JC where isnull(ISSTOP,0)=0 and ID IN (select "
                           "T_L_GOODS_JC_ID from T_L_JC_LAST where T_L_CLIENT_ID=")
                + quoted + QStringLiteral(" AND TIMES>0)"),
            QStringLiteral("select * from VIW_T_L_JC_LAST_USE where T_L_GOODS_JC_ID='G01' and T_L_CLIENT_ID=")
                + quoted};
}

// One of the form's queries (member, goods list, balance line) for another
// member each time.
void BM_CostFormQuery(benchmark::State &state)
{
    bench();
    int i = 0;
    // Steps through the members with a stride of 7919, so consecutive iterations read members far
    // apart: i = 1 gives member 7920, M007920, when there are at least that many members.
    LoadEachIteration(state, [&state, &i] { return FormQueries(Member(++i * 7919)).at(state.range(0)); });
}

void BM_CostFormQueryRaw(benchmark::State &state)
{
    // Builds the same text with the member as "?1", then turns the quoted '?1' back into a bare
    // placeholder.
    QString sql = FormQueries(QStringLiteral("?1")).at(state.range(0));
    const QByteArray text = sql.replace(QStringLiteral("'?1'"), QStringLiteral("?1"))
                                .replace(QStringLiteral("isnull("), QStringLiteral("ifnull("))
                                .toUtf8();
    sqlite3_stmt *statement = PrepareRaw(bench().raw, text.constData());
    int i = 0;
    int rows = 0;
    for (auto _ : state) {
        const QByteArray member = Member(++i * 7919).toUtf8();
        sqlite3_reset(statement);
        // Passes the byte length, so SQLite does not have to measure the text.
        sqlite3_bind_text(statement, 1, member.constData(), int(member.size()), SQLITE_TRANSIENT);
        rows = StepAllRows(statement);
    }
    // Reports the row count of the last iteration, as a check that the raw query returns the same
    // rows as the form's query.
    state.counters["rows"] = rows;
    sqlite3_finalize(statement);
}

}   // namespace

BENCHMARK(BM_SaveCostJc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveCostJcRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveChargeJc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveChargeJcRaw)->Unit(benchmark::kMillisecond);
// DenseRange(0, 2) runs each of the three form queries as its own benchmark, with the number read
// through state.range(0).
BENCHMARK(BM_CostFormQuery)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CostFormQueryRaw)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
TESSVIK_BENCHMARK_MAIN()
