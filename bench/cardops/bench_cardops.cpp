// 100,000 members: one balance transfer as the form sends it (PRO_SAVEMOVEAMT
// through DBPkg doSQL) against the same work done raw through SQLite in one
// transaction: the member reads, the repeat probe, two guarded balance
// updates and the record's insert.
#include "bench/ShopDatabaseCopy.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "members/CardOperations.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

constexpr int kMembers = 100000;

struct Bench : BenchDatabase {
    Bench() : BenchDatabase(FillSql(), SQLITE_OPEN_READWRITE) {}

    static QString FillSql()
    {
        return QStringLiteral(
            "WITH RECURSIVE m(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM m WHERE i < %1) "
            "INSERT INTO T_L_CLIENT(ID, CODE, NAME, T_L_SHOP_ID, AMT, JF) "
            "SELECT printf('M%06d', i), printf('C%06d', i), '会员' || i, '-1', 100000, 0 FROM m;")
            .arg(kMembers);
    }
};

Bench &bench()
{
    static Bench b;
    return b;
}

QString Member(int i)
{
    return QStringLiteral("M%1").arg(i % kMembers + 1, 6, 10, QLatin1Char('0'));
}

void BM_TransferDoSQL(benchmark::State &state)
{
    bench();
    DBPkg work;
    work.SetConn(MainConn);
    QString error;
    int i = 0;
    Currency cent;
    Currency::Parse(QStringLiteral("0.01"), cent);
    for (auto _ : state) {
        ++i;
        const CallHead head{QStringLiteral("P%1").arg(i), Member(i), QStringLiteral("-1"), QStringLiteral("-1")};
        if (!work.doSQL(MoveAmtSql(head, cent, Member(i + 1), QString()), error))
            state.SkipWithError(qPrintable(error));
    }
}

struct RawStatements {
    explicit RawStatements(sqlite3 *db) : db(db)
    {
        Prepare(&repeat, "SELECT T_L_CLIENT_ID, T_L_CLIENT_ID2, AMT FROM T_L_MOVEAMT WHERE ID=?1");
        Prepare(&member, "SELECT ID, ISSTOP, BBACK, ENDDATE, AMT FROM T_L_CLIENT WHERE ID=?1");
        Prepare(&update, "UPDATE T_L_CLIENT SET AMT=?2 WHERE ID=?1 AND AMT=?3");
        Prepare(&insert, "INSERT INTO T_L_MOVEAMT(ID, T_L_CLIENT_ID, T_L_CLIENT_ID2, AMT, AFTERVALUE, T_L_SHOP_ID, "
                         "CREATEUSER, CREATEDATE, REMARK) VALUES(?1, ?2, ?3, 0.01, ?4, '-1', '-1', datetime('now'), '')");
    }
    ~RawStatements()
    {
        for (sqlite3_stmt *statement : {repeat, member, update, insert})
            sqlite3_finalize(statement);
    }
    void Prepare(sqlite3_stmt **statement, const char *sql) { sqlite3_prepare_v2(db, sql, -1, statement, nullptr); }
    static void Bind(sqlite3_stmt *statement, int index, const QByteArray &text)
    {
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    // The member's balance after its row was read.
    double ReadMember(const QByteArray &id)
    {
        sqlite3_reset(member);
        Bind(member, 1, id);
        sqlite3_step(member);
        return sqlite3_column_double(member, 4);
    }
    void Change(const QByteArray &id, double before, double after)
    {
        sqlite3_reset(update);
        Bind(update, 1, id);
        sqlite3_bind_double(update, 2, after);
        sqlite3_bind_double(update, 3, before);
        sqlite3_step(update);
    }
    void Transfer(const QByteArray &id, const QByteArray &giver, const QByteArray &receiver)
    {
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_reset(repeat);
        Bind(repeat, 1, id);
        sqlite3_step(repeat);
        const double given = ReadMember(giver);
        const double received = ReadMember(receiver);
        Change(giver, given, given - 0.01);
        Change(receiver, received, received + 0.01);
        sqlite3_reset(insert);
        Bind(insert, 1, id);
        Bind(insert, 2, giver);
        Bind(insert, 3, receiver);
        sqlite3_bind_double(insert, 4, given - 0.01);
        sqlite3_step(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }

    sqlite3 *db;
    sqlite3_stmt *repeat = nullptr;
    sqlite3_stmt *member = nullptr;
    sqlite3_stmt *update = nullptr;
    sqlite3_stmt *insert = nullptr;
};

void BM_TransferRaw(benchmark::State &state)
{
    RawStatements raw(bench().raw);
    int i = 0;
    for (auto _ : state) {
        ++i;
        raw.Transfer(QStringLiteral("R%1").arg(i).toUtf8(), Member(i).toUtf8(), Member(i + 1).toUtf8());
    }
}

}  // namespace

BENCHMARK(BM_TransferDoSQL)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransferRaw)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
