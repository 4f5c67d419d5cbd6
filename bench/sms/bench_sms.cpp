// A batch SMS run of 10,000 recipients (no pause, a gateway in the process
// that accepts every message) with its log rows, against the same inserts
// through a prepared SQLite statement; and the members of a birthday window
// out of 100,000 through the batch sender's query and DBPkg, against a raw
// select of the same rows.
#include "bench/BenchLoops.h"
#include "bench/BenchMain.h"
#include "bench/ShopDatabaseCopy.h"
#include "platform/sqlengine/EngineFunctions.h"
#include "services/CallQueries.h"
#include "services/SmsBatch.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

const int kRecipients = BenchRows(10'000);

// Seeds clients whose birthdays spread over the year. The database is opened read-write because
// the SMS runs insert log rows.
struct Bench : BenchDatabase {
    Bench()
        : BenchDatabase(
            Sized(QStringLiteral(
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {members}) "
                      "INSERT INTO T_L_CLIENT(ID, CODE, NAME, MOBILE, PASSWORD, T_L_SHOP_ID, BIRTHDAY) "
                      "SELECT printf('M%06d', i), printf('C%06d', i), '会员' || i, printf('139%08d', i), '', '-1', "
                      "date('1990-01-01', '+' || (i % 365) || ' days') FROM n"),
                  {{"members", BenchRows(100000)}}),
            SQLITE_OPEN_READWRITE)
    {
        // The raw insert below writes the same user, '-1', as CREATEUSER.
        AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
        // The log's DATETIME triggers call the engine's date function.
        RegisterEngineFunctions(raw);
    }
};

Bench &bench()
{
    // Built on first use, before any timed loop.
    static Bench b;
    return b;
}

QList<SmsRecipient> Recipients()
{
    QList<SmsRecipient> recipients;
    for (int i = 0; i < kRecipients; ++i)
        recipients.append({QStringLiteral("会员%1").arg(i), QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'))});
    return recipients;
}

void BM_SmsRun(benchmark::State &state)
{
    bench();
    const QList<SmsRecipient> recipients = Recipients();
    // The sender returns "100" for every recipient. The raw insert writes that same code, '100',
    // as CODE. The second callback is empty.
    SmsRun run([](const SmsRecipient &) { return QStringLiteral("100"); }, [] {});
    for (auto _ : state) {
        const SmsRunResult result = run.Run(recipients, QStringLiteral("会员日全场8折"));
        // Checked on every pass, so a single unsent message fails the benchmark.
        if (result.sent != kRecipients)
            state.SkipWithError("not every message was sent");
    }
}

void BM_SmsRunRaw(benchmark::State &state)
{
    // Prepared once outside the loop. The fixed values mirror what a successful run logs: code
    // '100', '已发送' and BSEND 1.
    sqlite3_stmt *insert = PrepareRaw(
        bench().raw, "INSERT INTO T_L_SMSLOG(NAME,CREATEDATE,MOBILE,CONTENT,CODE,DISCRIBE,BSEND,CREATEUSER) "
                     "VALUES (?, datetime('now','localtime'), ?, ?, '100', '已发送', 1, '-1')");
    const QList<SmsRecipient> recipients = Recipients();
    const QByteArray content = QStringLiteral("会员日全场8折").toUtf8();
    for (auto _ : state) {
        for (const SmsRecipient &recipient : recipients) {
            const QByteArray name = recipient.name.toUtf8(), mobile = recipient.mobile.toUtf8();
            // A stepped statement must be reset before it can be bound and run again.
            sqlite3_reset(insert);
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since name and mobile go out of scope
            // at the end of each pass.
            sqlite3_bind_text(insert, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, mobile.constData(), int(mobile.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, content.constData(), int(content.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(insert) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(bench().raw));
        }
    }
    sqlite3_finalize(insert);
}

void BM_BirthdayMembers(benchmark::State &state)
{
    bench();
    QString error;
    // A 30-day birthday window starting from 2026-03-01. The error text is not checked, and the
    // query's result is dereferenced directly.
    TimeDbPkgQuery(state,
                   *MemberFilterQuery(QStringLiteral("VIW_T_L_CLIENT_SMS"),
                                      {.birthdayDays = QStringLiteral("30"), .today = QDate(2026, 3, 1)}, {}, error));
}

void BM_BirthdayMembersRaw(benchmark::State &state)
{
    // strftime('%m%d') gives month and day as "0315", which is cast to 315. The range 301–331
    // covers March 1 through March 31.
    TimeRawSelect(state, bench().raw,
                  "SELECT * FROM VIW_T_L_CLIENT_SMS WHERE CAST(strftime('%m%d', BIRTHDAY) AS INTEGER) "
                  "BETWEEN 301 AND 331");
}

}   // namespace

// A fixed number of passes. Each pass appends kRecipients log rows, so the log table keeps growing
// from one pass to the next.
BENCHMARK(BM_SmsRun)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(BM_SmsRunRaw)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(BM_BirthdayMembers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BirthdayMembersRaw)->Unit(benchmark::kMillisecond);
TESSVIK_BENCHMARK_MAIN()
