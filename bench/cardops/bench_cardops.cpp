// 100,000 members: one balance transfer as the form sends it (PRO_SAVEMOVEAMT
// through DBPkg doSQL) against the same work done raw through SQLite in one
// transaction: the repeat probe, the member reads, two guarded balance
// updates and the record's insert. The measure named for it: within 2x of the
// raw side in wall and CPU time. Transfer IDs are new in every repetition, so
// no call is answered as a repeat; rows= counts the records each side saved.
#include "bench/BenchMain.h"
#include "bench/RawSteps.h"
#include "bench/ShopDatabaseCopy.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "members/CardOperations.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

const int kMembers = BenchRows(100000);

struct Bench : BenchDatabase {
    Bench() : BenchDatabase(FillSql(), SQLITE_OPEN_READWRITE) { }

    static QString FillSql()
    {
        return QStringLiteral("WITH RECURSIVE m(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM m WHERE i < %1) "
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

// Transfer records saved under the side's prefix.
qint64 SavedTransfers(char prefix)
{
    return CountRaw(bench().raw, "SELECT count(*) FROM T_L_MOVEAMT WHERE ID LIKE ?1 || '%'", {QByteArray(1, prefix)});
}

void BM_TransferDoSQL(benchmark::State &state)
{
    bench();
    DBPkg work;
    work.SetConn(MainConn);
    QString error;
    Currency cent;
    Currency::Parse(QStringLiteral("0.01"), cent);
    const qint64 before = SavedTransfers('P');
    for (auto _ : state) {
        const int i = NextBenchId();
        const CallHead head{QStringLiteral("P%1").arg(i), Member(i), QStringLiteral("-1"), QStringLiteral("-1")};
        if (!work.doSQL(MoveAmtSql(head, cent, Member(i + 1), QString()), error))
            state.SkipWithError(qPrintable(error));
    }
    CountSaved(state, SavedTransfers('P') - before, state.iterations());
}

// The procedure's statements in its order: the repeat probe, both members
// read, both balances changed guarded by the value read, the record.
constexpr const char *kTransferSteps[] = {
    "SELECT T_L_CLIENT_ID, T_L_CLIENT_ID2, AMT FROM T_L_MOVEAMT WHERE ID=?1",
    "SELECT AMT, ID, ISSTOP, BBACK, ENDDATE FROM T_L_CLIENT WHERE ID=?1",
    "UPDATE T_L_CLIENT SET AMT=?2 WHERE ID=?1 AND AMT=?3",
    "INSERT INTO T_L_MOVEAMT(ID, T_L_CLIENT_ID, T_L_CLIENT_ID2, AMT, AFTERVALUE, T_L_SHOP_ID, CREATEUSER, "
    "CREATEDATE, REMARK) VALUES(?1, ?2, ?3, 0.01, ?4, '-1', '-1', datetime('now'), '')",
};
enum TransferStep { Repeat, ReadMember, ChangeBalance, InsertRecord };

class RawTransfer {
public:
    explicit RawTransfer(sqlite3 *db) : steps_(db, kTransferSteps) { }

    void Run(const QByteArray &id, const QByteArray &giver, const QByteArray &receiver)
    {
        InRawTransaction(steps_.Db(), [&] {
            if (steps_.Run(Repeat, {id}).isValid())
                qFatal("raw transfer %s replayed", id.constData());
            const double given = Balance(giver);
            const double received = Balance(receiver);
            Change(giver, given, given - 0.01);
            Change(receiver, received, received + 0.01);
            steps_.Run(InsertRecord, {id, giver, receiver, given - 0.01});
        });
    }

private:
    double Balance(const QByteArray &member)
    {
        const QVariant balance = steps_.Run(ReadMember, {member});
        if (!balance.isValid())
            qFatal("raw member %s not found", member.constData());
        return balance.toDouble();
    }
    void Change(const QByteArray &member, double before, double after)
    {
        if (!steps_.RunChangesOneRow(ChangeBalance, {member, after, before}))
            qFatal("raw balance of %s not changed", member.constData());
    }

    RawStatements steps_;
};

void BM_TransferRaw(benchmark::State &state)
{
    RawTransfer raw(bench().raw);
    const qint64 before = SavedTransfers('R');
    for (auto _ : state) {
        const int i = NextBenchId();
        raw.Run(QStringLiteral("R%1").arg(i).toUtf8(), Member(i).toUtf8(), Member(i + 1).toUtf8());
    }
    CountSaved(state, SavedTransfers('R') - before, state.iterations());
}

}   // namespace

BENCHMARK(BM_TransferDoSQL)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransferRaw)->Unit(benchmark::kMicrosecond);

TESSVIK_BENCHMARK_MAIN()
