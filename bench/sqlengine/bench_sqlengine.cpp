// The T-SQL front against raw SQLite on the same work and the same file:
// a 10,000-row select, a one-row select by key repeated, and 1,000
// single-row inserts in one batch. Both sides deliver rows as QVariant.
// Then the translation's time against the nesting of parentheses, and
// eight connections writing short transactions back to back on one file.
#include "bench/BenchMain.h"
#include "bench/RawRows.h"
#include "bench/RawSteps.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

const int kRows = BenchRows(10000);
constexpr int kInserts = 1000;

// One database file reached two ways: through the T-SQL front connection and through a raw sqlite3
// handle. Both sides time identical data.
struct Bench {
    QTemporaryDir folder;
    // Uses folder, so folder must stay declared first.
    SqlServer server{folder.path()};
    std::unique_ptr<SqlConnection> front;
    sqlite3 *raw = nullptr;
    QString insertBatchTsql;
    QByteArray insertBatchSqlite;

    Bench()
    {
        // The returned file path is what the raw handle opens below.
        const QString file = server.createDatabase(QStringLiteral("BENCH"));
        front = server.connect(QStringLiteral("BENCH"));
        // ID is i padded to five digits (for example, 4711 gives '04711'). QTY is i % 17 and PRICE
        // is i · 0.25.
        front->executeNative(Sized(
            QStringLiteral(
                "CREATE TABLE T_ITEM(ID NVARCHAR(50) COLLATE NOCASE PRIMARY KEY, NAME NVARCHAR(50) COLLATE NOCASE, "
                "QTY INT, PRICE MONEY);"
                "CREATE TABLE T_LOG(ID NVARCHAR(50) PRIMARY KEY, TEXT NVARCHAR(100));"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {rows}) "
                "INSERT INTO T_ITEM SELECT printf('%05d', i), 'item ' || i, i % 17, i * 0.25 FROM n"),
            {{"rows", kRows}}));
        // NOMUTEX drops SQLite's per-connection locking. This handle is used only from the
        // benchmark thread. The open's result is not checked.
        sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        ExecRaw(raw, "PRAGMA synchronous=FULL");
        // Waits up to 5 seconds for a lock held by the front connection instead of failing at once
        // with SQLITE_BUSY.
        sqlite3_busy_timeout(raw, 5000);
        for (int i = 0; i < kInserts; ++i) {
            // The T-SQL batch separates statements by newlines and uses N'' literals. The SQLite
            // text separates them with ';'. IDs 0–999 are distinct and collide only if T_LOG is
            // not cleared first.
            insertBatchTsql += QStringLiteral("insert into T_LOG(ID, TEXT) values('%1', N'line %1')\n").arg(i);
            insertBatchSqlite += QStringLiteral("insert into T_LOG(ID, TEXT) values('%1', 'line %1');").arg(i).toUtf8();
        }
    }
    ~Bench() { sqlite3_close_v2(raw); }
};

Bench &bench()
{
    static Bench b;
    return b;
}

// Resetting lets the next pass step the same statement again from its first row.
QList<QVariantList> rawRows(sqlite3_stmt *stmt)
{
    QList<QVariantList> rows = StepRowsAsQtValues(stmt);
    sqlite3_reset(stmt);
    return rows;
}

// The statement prepared once, then stepped through its rows each time.
void RawSelectPrepared(benchmark::State &state, const char *sql)
{
    sqlite3_stmt *stmt = PrepareRaw(bench().raw, sql);
    for (auto _ : state)
        benchmark::DoNotOptimize(rawRows(stmt));
    sqlite3_finalize(stmt);
}

void RawSelectAll(benchmark::State &state)
{
    // Delivers all kRows rows as QVariant values, the same form the front returns.
    RawSelectPrepared(state, "SELECT ID, NAME, QTY, PRICE FROM T_ITEM");
}

void FrontSelectAll(benchmark::State &state)
{
    // Starts with the T-SQL "set nocount on", which the front has to translate along with the
    // select.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            bench().front->query(QStringLiteral("set nocount on select ID, NAME, QTY, PRICE from T_ITEM")));
}

void RawSelectByKey(benchmark::State &state)
{
    // Key '04711' exists only while kRows is at least 4711.
    RawSelectPrepared(state, "SELECT ID, NAME, QTY, PRICE FROM T_ITEM WHERE ID = '04711'");
}

void FrontSelectByKey(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bench().front->query(
            QStringLiteral("select ID, NAME, QTY, PRICE from T_ITEM with (nolock) where ID='04711'")));
}

// Every key a different text, as the program writes keys into its SQL.
void RawSelectByKeyDistinctTexts(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        // i % kRows + 1 cycles through every key. Pass 0 reads '00001', and pass kRows wraps back
        // to '00001'. Each pass prepares and finalizes, so preparation is timed too.
        const QByteArray sql = QStringLiteral("SELECT ID, NAME, QTY, PRICE FROM T_ITEM WHERE ID = '%1'")
                                   .arg(i++ % kRows + 1, 5, 10, QLatin1Char('0'))
                                   .toUtf8();
        sqlite3_stmt *stmt = PrepareRaw(bench().raw, sql.constData());
        benchmark::DoNotOptimize(rawRows(stmt));
        sqlite3_finalize(stmt);
    }
}

void FrontSelectByKeyDistinctTexts(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            bench().front->query(QStringLiteral("select ID, NAME, QTY, PRICE from T_ITEM where ID='%1'")
                                     .arg(i++ % kRows + 1, 5, 10, QLatin1Char('0'))));
}

void clearLog()
{
    ExecRaw(bench().raw, "DELETE FROM T_LOG");
}

void RawInsertBatch(benchmark::State &state)
{
    for (auto _ : state) {
        // Clearing T_LOG is untimed. The 1,000 IDs would otherwise collide with the previous pass.
        state.PauseTiming();
        clearLog();
        state.ResumeTiming();
        // Takes the write lock up front, so all inserts share one commit.
        ExecRaw(bench().raw, "BEGIN IMMEDIATE");
        ExecRaw(bench().raw, bench().insertBatchSqlite.constData());
        ExecRaw(bench().raw, "COMMIT");
    }
}

void FrontInsertBatch(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        clearLog();
        state.ResumeTiming();
        // The whole newline-separated batch goes through in one call.
        bench().front->execute(bench().insertBatchTsql);
    }
}

// Nesting: the time per parenthesis must stay flat as statements grow.
// Statements of N groups nested to the limit are translated; one of N
// nested parentheses is refused.
QString groupsAtTheLimit(qint64 groups)
{
    // One group is kMostNestedParentheses opening parentheses, QTY, then as many closing ones.
    // Groups are joined with '+'.
    const QString group = QString(kMostNestedParentheses, QLatin1Char('(')) + QStringLiteral("QTY")
                          + QString(kMostNestedParentheses, QLatin1Char(')'));
    QStringList all;
    for (qint64 g = 0; g < groups; ++g)
        all.append(group);
    return QStringLiteral("select ") + all.join(QLatin1Char('+')) + QStringLiteral(" from T_ITEM");
}

void TranslateNestedAtTheLimit(benchmark::State &state)
{
    const QString tsql = groupsAtTheLimit(state.range(0));
    const TranslationContext context{QStringLiteral("BENCH"), nullptr};
    for (auto _ : state)
        benchmark::DoNotOptimize(TranslateBatch(tsql, context));
    // N counts every parenthesis (groups × limit), so the oN fit reports time per parenthesis.
    state.SetComplexityN(state.range(0) * kMostNestedParentheses);
}

void RefuseDeepNesting(benchmark::State &state)
{
    const qint64 depth = state.range(0);
    // depth parentheses around 1. The range starts at 1024, which the comment above says is
    // refused.
    const QString tsql = QStringLiteral("select ") + QString(depth, QLatin1Char('(')) + QStringLiteral("1")
                         + QString(depth, QLatin1Char(')'));
    const TranslationContext context{QStringLiteral("BENCH"), nullptr};
    for (auto _ : state) {
        try {
            // A SqlError is expected and swallowed, so the loop times translation up to the point
            // of refusal.
            TranslateBatch(tsql, context);
        } catch (const SqlError &) {
        }
    }
    state.SetComplexityN(depth);
}

// Eight connections, each on its own thread, write one-row transactions
// back to back on one file, as tills selling at once do: each write's
// time from its call to its commit: the median, the 99th percentile and the
// slowest of all.
void WritersBackToBack(benchmark::State &state)
{
    constexpr int kWriters = 8;
    // 5 writes each in a smoke run, otherwise 250.
    const int writesEach = BenchSmoke() ? 5 : 250;
    const QTemporaryDir folder;
    // A separate server and file from bench(), so this test shares no connection or lock with the
    // other benchmarks.
    const SqlServer server(folder.path());
    server.createDatabase(QStringLiteral("WRITES"));
    std::vector<std::unique_ptr<SqlConnection>> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.push_back(server.connect(QStringLiteral("WRITES")));
    writers.front()->executeNative(QStringLiteral("CREATE TABLE T_SALE(ID INTEGER PRIMARY KEY, TILL INT, N INT)"));
    std::vector<double> millis;
    // Atomic because all eight threads may increment it.
    std::atomic<int> failed = 0;
    for (auto _ : state) {
        std::vector<std::vector<double>> times(kWriters);
        std::vector<std::thread> threads;
        for (int w = 0; w < kWriters; ++w)
            threads.emplace_back([&, w] {
                for (int i = 0; i < writesEach; ++i) {
                    const auto start = std::chrono::steady_clock::now();
                    try {
                        writers[w]->execute(QStringLiteral("insert into T_SALE(TILL, N) values(%1, %2)").arg(w).arg(i));
                    } catch (const SqlError &) {
                        ++failed;
                    }
                    // Recorded even when the write failed, so every attempt appears in the
                    // percentiles.
                    times[w].push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
                }
            });
        for (std::thread &thread : threads)
            thread.join();
        // Merged only after all joins, so no thread is still writing to times.
        for (const std::vector<double> &own : times)
            millis.insert(millis.end(), own.begin(), own.end());
    }
    std::sort(millis.begin(), millis.end());
    state.counters["writes"] = double(millis.size());
    // Indexes into the sorted times. With 8 × 250 = 2,000 writes, the median is element 1000 and
    // the 99th percentile is element 1980.
    state.counters["median_ms"] = millis[millis.size() / 2];
    state.counters["p99_ms"] = millis[millis.size() * 99 / 100];
    state.counters["slowest_ms"] = millis.back();
    state.counters["failed"] = failed.load();
    if (failed > 0)
        state.SkipWithError("a write failed");
}

BENCHMARK(RawSelectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(FrontSelectAll)->Unit(benchmark::kMillisecond);
BENCHMARK(RawSelectByKey)->Iterations(BenchIterations(10000))->Unit(benchmark::kMicrosecond);
BENCHMARK(FrontSelectByKey)->Iterations(BenchIterations(10000))->Unit(benchmark::kMicrosecond);
BENCHMARK(RawSelectByKeyDistinctTexts)->Iterations(BenchIterations(10000))->Unit(benchmark::kMicrosecond);
BENCHMARK(FrontSelectByKeyDistinctTexts)->Iterations(BenchIterations(10000))->Unit(benchmark::kMicrosecond);
BENCHMARK(RawInsertBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(FrontInsertBatch)->Unit(benchmark::kMillisecond);
// One iteration, timed by the wall clock, because the work runs on other threads.
BENCHMARK(WritersBackToBack)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
// Groups 4, 16, 64, 256 and 1024, each step ×4.
BENCHMARK(TranslateNestedAtTheLimit)
    ->RangeMultiplier(4)
    ->Range(4, 1024)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);
// Depths 1024, 4096, 16384, 65536 and 262144.
BENCHMARK(RefuseDeepNesting)
    ->RangeMultiplier(4)
    ->Range(1024, 262144)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}   // namespace

TESSVIK_BENCHMARK_MAIN()
