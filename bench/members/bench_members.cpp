// Identification of one of 1,000,000 members by card number and by mobile
// (the count query, PRO_CHECKCARD, the member's view row) against the same
// lookups as raw prepared SQLite selects on the same file; and the member
// form's history queries of a member with a year of history (a thousand
// such members) against raw selects of those rows.
#include "bench/BenchLoops.h"
#include "bench/BenchMain.h"
#include "bench/ShopDatabaseCopy.h"
#include "cashier/CardCheck.h"
#include "cashier/MemberIdentification.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "database/ShopDatabase.h"
#include "members/MemberForm.h"
#include "platform/base/SqlLiteral.h"
#include "platform/base/TimeZone.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// The fill's member count: member i gets CODE, CARDBACKNO and MOBILE made from i, so each number
// below names exactly one member.
const int kMembers = BenchRows(1000000);
// The member identified, and the members with a year of history (730 bills).
const int kIdentified = BenchRows(765432);
// Members with history are M0000500, M0001500 and so on (i * 1000 - 500), each with 730
// consumption rows; at full size 730000 / 730 gives 1000 such members.
const int kHistoryMembers = BenchRows(730000) / 730;
// Padded to ten digits, as the fill's printf('%010d', i) writes CODE: 765432 gives 0000765432.
const QString kCard = QStringLiteral("%1").arg(kIdentified, 10, 10, QLatin1Char('0'));
// The fill's MOBILE form, 139 then eight digits: 765432 gives 13900765432.
const QString kMobile = QStringLiteral("139%1").arg(kIdentified, 8, 10, QLatin1Char('0'));
// The first member with history: i = 1 in the fill gives M%07d of 1 * 1000 - 500, which is
// M0000500.
const QString kHistoryMember = QStringLiteral("M0000500");

// An empty password skips the hashing trigger. A year of history: two
// consumptions a day, a weekly top-up, a points row per consumption.
struct Bench : BenchDatabase {
    Bench() : BenchDatabase(FillSql())
    {
        // Set once, when the first benchmark calls bench() and before any timing; ModalType holds
        // the same GOODSCOST that Identify passes to CheckCardSql.
        AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
        Param.Insert(QStringLiteral("ModalType"), QStringLiteral("GOODSCOST"));
    }

    static QString FillSql()
    {
        // Costs number k from 0 to 729, on day k / 2 at 9:00 for even k and 15:00 for odd, so two
        // a day for 365 days. Each points row copies a cost with its K replaced by F (K0001007
        // becomes F0001007). Top-ups take k from 0 to 51, one every seven days. No T_L_JFDH rows
        // are added.
        return Sized(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {members}) "
                "INSERT INTO T_L_CLIENT(ID, CODE, CARDBACKNO, NAME, MOBILE, PASSWORD, T_L_SHOP_ID, AMT, JF) "
                "SELECT printf('M%07d', i), printf('%010d', i), printf('B%07d', i), '会员' || i, printf('139%08d', i), "
                "'', "
                "'-1', i % 1000, i % 300 FROM n;"
                "WITH RECURSIVE m(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM m WHERE i < {history}), "
                "d(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM d WHERE k < 729) "
                "INSERT INTO T_L_COST(ID, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, CREATEDATE) "
                "SELECT printf('K%04d%03d', i, k), printf('M%07d', i * 1000 - 500), '-1', k % 50, "
                "datetime('2025-01-01', '+' || (k / 2) || ' days', '+' || (k % 2 * 6 + 9) || ' hours') FROM m, d;"
                "INSERT INTO T_L_JF(ID, T_L_CLIENT_ID, JF, SOURCEID, CREATEDATE) "
                "SELECT 'F' || substr(ID, 2), T_L_CLIENT_ID, AMT, ID, CREATEDATE FROM T_L_COST;"
                "WITH RECURSIVE m(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM m WHERE i < {history}), "
                "w(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM w WHERE k < 51) "
                "INSERT INTO T_L_CHARGE(ID, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, CREATEDATE) "
                "SELECT printf('H%04d%02d', i, k), printf('M%07d', i * 1000 - 500), '-1', 100, "
                "datetime('2025-01-01', '+' || (k * 7) || ' days') FROM m, w"),
            {{"members", kMembers}, {"history", kHistoryMembers}});
    }
};

Bench &bench()
{
    // Built on the first call and shared by every benchmark in the process, so the fill runs once.
    static Bench b;
    return b;
}

// The program's identification: the count, the procedure, the view row.
void Identify(benchmark::State &state, const QString &text)
{
    // Built before the loop so the fill is not timed.
    bench();
    DBPkg member;
    member.SetConn(MainConn);
    for (auto _ : state) {
        // The member count for the text must be one; any other count marks the run skipped.
        if (MatchingMembers(text) != 1)
            state.SkipWithError("not one member");
        // The procedure's answer gives the member's ID for the view row below.
        const CheckAnswer answer = RunCheck(CheckCardSql(text, QStringLiteral("GOODSCOST"), false));
        LoadOrSkip(member, QStringLiteral("select * from VIW_T_L_CLIENT where ID=") + QuotedStr(answer.clientId),
                   state);
        benchmark::DoNotOptimize(member.GetDS()->RecordCount());
    }
}

// Steps a prepared statement through its rows; the number of rows.
int Rows(sqlite3_stmt *statement, const QByteArray &value)
{
    sqlite3_reset(statement);
    // With ?1 used several times, sqlite3_bind_parameter_count returns 1, so each statement here
    // binds the value once for every use.
    for (int p = 1; p <= sqlite3_bind_parameter_count(statement); ++p)
        sqlite3_bind_text(statement, p, value.constData(), int(value.size()), SQLITE_TRANSIENT);
    return StepAllRows(statement);
}

sqlite3_stmt *Prepare(const char *sql)
{
    sqlite3_stmt *statement = PrepareRaw(bench().raw, sql);
    return statement;
}

void IdentifyRaw(benchmark::State &state, const QString &text)
{
    bench();
    // One row per member whose CODE, MOBILE or CARDBACKNO matches, the raw side of the count
    // query.
    sqlite3_stmt *count = Prepare("SELECT 1 FROM T_L_CLIENT WHERE CODE=?1 OR MOBILE=?1 OR CARDBACKNO=?1");
    sqlite3_stmt *byCode = Prepare("SELECT ID, NAME, ISSTOP, BBACK, ENDDATE FROM T_L_CLIENT WHERE CODE=?1");
    sqlite3_stmt *byFace = Prepare("SELECT ID, NAME, ISSTOP, BBACK, ENDDATE FROM T_L_CLIENT WHERE CARDBACKNO=?1");
    sqlite3_stmt *byMobile = Prepare("SELECT ID, NAME, ISSTOP, BBACK, ENDDATE FROM T_L_CLIENT WHERE MOBILE=?1");
    sqlite3_stmt *view = Prepare("SELECT * FROM VIW_T_L_CLIENT WHERE ID=?1");
    const QByteArray value = text.toUtf8();
    for (auto _ : state) {
        Rows(count, value);
        // Tried as code, back number, then mobile, stopping at the first that finds a row: a card
        // number is found by byCode, a mobile only after both others return nothing.
        if (Rows(byCode, value) == 0 && Rows(byFace, value) == 0)
            Rows(byMobile, value);
        // The member's ID as the fill writes it: 765432 gives M0765432. It is formatted inside the
        // loop, so its cost is timed too.
        Rows(view, QStringLiteral("M%1").arg(kIdentified, 7, 10, QLatin1Char('0')).toUtf8());
    }
    // Finalized only after the loop, since each iteration resets and rebinds the statements.
    for (sqlite3_stmt *statement : {count, byCode, byFace, byMobile, view})
        sqlite3_finalize(statement);
}

const QStringList kHistoryViews = {QStringLiteral("RPT_T_L_COST"), QStringLiteral("RPT_T_L_CHARGE"),
                                   QStringLiteral("RPT_T_L_JF"), QStringLiteral("RPT_T_L_JFDH")};

// The member form's queries: the member, the count balances, the four tabs.
void BM_MemberFormQueries(benchmark::State &state)
{
    bench();
    DBPkg data;
    data.SetConn(MainConn);
    for (auto _ : state) {
        LoadOrSkip(data, QStringLiteral("select * from VIW_T_L_CLIENT where ID=") + QuotedStr(kHistoryMember), state);
        LoadOrSkip(data, QStringLiteral("select * from T_L_CLIENT where ID=") + QuotedStr(kHistoryMember), state);
        LoadOrSkip(data, CountBalancesSql(kHistoryMember), state);
        for (const QString &view : kHistoryViews) {
            LoadOrSkip(data, HistorySql(view, kHistoryMember), state);
            benchmark::DoNotOptimize(data.GetDS()->RecordCount());
        }
    }
}

void BM_MemberFormQueriesRaw(benchmark::State &state)
{
    bench();
    // One statement per program query, in the same order: the view row, the table row, T_L_JC_LAST
    // for the count balances, then the four history tables newest first.
    QList<sqlite3_stmt *> statements = {
        Prepare("SELECT * FROM VIW_T_L_CLIENT WHERE ID=?1"),
        Prepare("SELECT * FROM T_L_CLIENT WHERE ID=?1"),
        Prepare("SELECT * FROM T_L_JC_LAST WHERE T_L_CLIENT_ID=?1"),
        Prepare("SELECT * FROM T_L_COST WHERE T_L_CLIENT_ID=?1 ORDER BY CREATEDATE DESC"),
        Prepare("SELECT * FROM T_L_CHARGE WHERE T_L_CLIENT_ID=?1 ORDER BY CREATEDATE DESC"),
        Prepare("SELECT * FROM T_L_JF WHERE T_L_CLIENT_ID=?1 ORDER BY CREATEDATE DESC"),
        Prepare("SELECT * FROM T_L_JFDH WHERE T_L_CLIENT_ID=?1 ORDER BY CREATEDATE DESC")};
    const QByteArray id = kHistoryMember.toUtf8();
    // Every statement gets M0000500, whose 730 costs, 730 points rows and 52 top-ups are the rows
    // read.
    for (auto _ : state) {
        for (sqlite3_stmt *statement : statements)
            Rows(statement, id);
    }
    for (sqlite3_stmt *statement : statements)
        sqlite3_finalize(statement);
}

}   // namespace

// Runs during static initialisation, before main, registering each identification with kCard or
// kMobile as the text given to both Identify and IdentifyRaw.
[[maybe_unused]] const bool kIdentificationsRegistered = [] {
    RegisterWithBaseline("BM_IdentifyByCard", "Raw", Identify, IdentifyRaw, kCard, benchmark::kMicrosecond);
    RegisterWithBaseline("BM_IdentifyByMobile", "Raw", Identify, IdentifyRaw, kMobile, benchmark::kMicrosecond);
    return true;
}();
BENCHMARK(BM_MemberFormQueries)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemberFormQueriesRaw)->Unit(benchmark::kMicrosecond);
int main(int argc, char **argv)
{
    // As the program does: the C library reads the time zone once, not per date.
    CacheLocalTimeZone();
    return RunBenchmarks(argc, argv);
}
