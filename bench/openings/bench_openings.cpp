// An opening-amount import of 10,000 rows (members among 100,000) written by
// openpyxl: the workbook read, the batch built over the lookups and sent in
// one transaction with a reset per member, against reading the same workbook
// with the same reader and running the same lookups and writes through the
// SQLite C API in one transaction, in the same run. The openings are removed
// between runs, untimed.
#include "bench/BenchWorkbook.h"
#include "bench/QtBenchMain.h"
#include "bench/RawSteps.h"
#include "bench/ShopDatabaseCopy.h"
#include "core/data/DBPkg.h"
#include "members/OpeningImport.h"
#include "platform/office/Workbook.h"
#include "tests/support/WorkbookFixture.h"

#include <QJsonArray>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Data rows of the workbook below its header row; BM_OpeningImport needs exactly this many
// openings built.
const int kRows = BenchRows(10000);
const int kMembers = BenchRows(100000);

// CODE is C plus i * 7 modulo the member count plus 1. At 100,000 members 7 shares no factor with
// the count, so C1 to C100000 each belong to one member (i = 1 gets C8). The database opens
// read-write because the raw side writes through it.
struct OpeningBench : BenchDatabase {
    QString path = home.filePath(QStringLiteral("openings.xlsx"));
    QString error;

    OpeningBench()
        : BenchDatabase(
            Sized(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {members}) "
                                 "INSERT INTO T_L_CLIENT(ID, CODE, NAME, T_L_SHOP_ID) "
                                 "SELECT printf('M%06d', i), 'C' || (i * 7 % {members} + 1), '会员' || i, '-1' FROM n"),
                  {{"members", kMembers}}),
            SQLITE_OPEN_READWRITE)
    {
        // One sheet named 期初: a header row of card number and opening amount, then kRows rows of a
        // code C{n} and 12.5.
        const QJsonObject book{
            {"sheets", QJsonArray{QJsonObject{{"name", "期初"},
                                              {"rows", QJsonArray{QJsonArray{"卡号", "期初余额"}}},
                                              {"repeat", QJsonArray{kRows, QJsonArray{"C{n}", 12.5}}}}}}};
        // A writing failure is kept in error, which Read receives on every iteration.
        error = WriteXlsxWithOpenpyxl(path, book);
    }

    std::optional<Workbook> Read(benchmark::State &state) { return ReadBenchWorkbook(state, path, error); }

    void RemoveOpenings(benchmark::State &state)
    {
        // Deletes every opening and zeroes AMT and STARTAMT of members with a counted opening, so
        // each iteration imports into the same state.
        RunUntimed(state, QStringLiteral(
                              "delete from T_L_STARTAMT update T_L_CLIENT set AMT=0, STARTAMT=0 where STARTAMT<>0"));
    }
};

OpeningBench &bench()
{
    static OpeningBench instance;
    return instance;
}

void BM_OpeningImport(benchmark::State &state)
{
    OpeningBench &b = bench();
    DBPkg lookups;
    lookups.SetConn(MainConn);
    const OpeningImportKind &kind = *OpeningImportOf(QStringLiteral("TfrmF_StartImport"));
    for (auto _ : state) {
        const std::optional<Workbook> book = b.Read(state);
        if (!book)
            break;
        // The lookups run through their own DBPkg on MainConn; the run carries the number of
        // openings built and the batch SQL.
        const OpeningImportRun run = BuildOpeningImport(kind, book->ActiveSheet(), DatabaseLookups(&lookups));
        QString error;
        // Fewer openings than rows, or a failed batch, marks the run skipped with the database's
        // error text.
        if (run.Openings != kRows || !WorkDB->doSQL(run.Batch, error))
            state.SkipWithError(qPrintable(QStringLiteral("not every row was imported ") + error));
        b.RemoveOpenings(state);
    }
}

// Prepared statements of the raw side, bound and stepped once per row: the
// import's two lookups and insert, then the reset's reads and guarded writes.
struct RawStatements {
    // Each pair ties a field to its SQL; every statement is prepared once and reused by all
    // iterations.
    explicit RawStatements(sqlite3 *db)
    {
        for (const auto &[statement, sql] :
             {std::pair{&member, "SELECT ID FROM T_L_CLIENT WHERE CODE = ? AND ID <> '-1'"},
              {&opening, "SELECT ID FROM T_L_STARTAMT WHERE T_L_CLIENT_ID = ?"},
              {&insert, "INSERT INTO T_L_STARTAMT(ID, T_L_CLIENT_ID, AMT) VALUES(lower(hex(randomblob(16))), ?, ?)"},
              {&counted, "SELECT ifnull(STARTAMT, 0) FROM T_L_CLIENT WHERE ID = ?"},
              {&now, "SELECT AMT FROM T_L_STARTAMT WHERE T_L_CLIENT_ID = ?"},
              {&balance, "SELECT ifnull(AMT, 0) FROM T_L_CLIENT WHERE ID = ?"},
              {&changeBalance, "UPDATE T_L_CLIENT SET AMT = ? WHERE ID = ? AND ifnull(AMT, 0) = ?"},
              {&recordCounted, "UPDATE T_L_CLIENT SET STARTAMT = ? WHERE ID = ? AND ifnull(STARTAMT, 0) = ?"}})
            *statement = PrepareRaw(db, sql);
    }
    // Finalizes all eight prepared statements when the benchmark ends.
    ~RawStatements()
    {
        for (sqlite3_stmt *statement : {member, opening, insert, counted, now, balance, changeBalance, recordCounted})
            sqlite3_finalize(statement);
    }
    sqlite3_stmt *member = nullptr;
    sqlite3_stmt *opening = nullptr;
    sqlite3_stmt *insert = nullptr;
    sqlite3_stmt *counted = nullptr;
    sqlite3_stmt *now = nullptr;
    sqlite3_stmt *balance = nullptr;
    sqlite3_stmt *changeBalance = nullptr;
    sqlite3_stmt *recordCounted = nullptr;
};

// Binds the member's ID as the statement's first argument (and the value
// pair around it for the guarded updates), steps it and gives its first
// column's number.
double Run(sqlite3_stmt *statement, const QByteArray &id, double value = 0, double old = 0, bool guarded = false)
{
    // The guarded updates take the new value as ?1, the ID as ?2 and the expected old value as ?3;
    // the other statements take only the ID as ?1.
    const int idIndex = guarded ? 2 : 1;
    if (guarded) {
        sqlite3_bind_double(statement, 1, value);
        sqlite3_bind_double(statement, 3, old);
    }
    sqlite3_bind_text(statement, idIndex, id.constData(), int(id.size()), SQLITE_TRANSIENT);
    // Gives 0 when no row comes back, as for an update, which steps to SQLITE_DONE.
    const double first = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_double(statement, 0) : 0;
    // Reset so the next row can rebind the statement.
    sqlite3_reset(statement);
    return first;
}

void BM_ReadAndRawWrites(benchmark::State &state)
{
    OpeningBench &b = bench();
    RawStatements raw(b.raw);
    for (auto _ : state) {
        const std::optional<Workbook> book = b.Read(state);
        if (!book)
            break;
        const WorkbookSheet &sheet = book->ActiveSheet();
        // BEGIN IMMEDIATE takes the write lock at once; all rows commit together below, as the
        // import sends its batch in one transaction.
        ExecRaw(b.raw, "BEGIN IMMEDIATE");
        // Row 1 holds the captions.
        for (int row = 2; row <= sheet.RowCount(); ++row) {
            const QByteArray code = sheet.CellText(row, 1).toUtf8();
            const double amount = sheet.CellText(row, 2).toDouble();
            sqlite3_bind_text(raw.member, 1, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            // A code without a member is skipped; the reset leaves the statement ready for the
            // next code.
            if (sqlite3_step(raw.member) != SQLITE_ROW) {
                sqlite3_reset(raw.member);
                continue;
            }
            // Copied before the reset, after which the pointer from sqlite3_column_text is no
            // longer valid.
            const QByteArray id(reinterpret_cast<const char *>(sqlite3_column_text(raw.member, 0)));
            sqlite3_reset(raw.member);
            // Its result is unused; the lookup runs so the raw side does the same reads as the
            // import.
            Run(raw.opening, id);
            sqlite3_bind_text(raw.insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(raw.insert, 2, amount);
            if (sqlite3_step(raw.insert) != SQLITE_DONE)
                qFatal("raw opening not inserted: %s", sqlite3_errmsg(b.raw));
            sqlite3_reset(raw.insert);
            const double counted = Run(raw.counted, id);
            // The change from what was counted to the opening now stored. In a first import,
            // counted is 0 and stored is 12.5, so the change is 12.5; with a balance of 0 the
            // member ends with AMT 12.5 and STARTAMT 12.5.
            const double change = Run(raw.now, id) - counted;
            const double balance = Run(raw.balance, id);
            // The guarded updates write only while AMT or STARTAMT still equals the value just
            // read.
            Run(raw.changeBalance, id, balance + change, balance, true);
            Run(raw.recordCounted, id, counted + change, counted, true);
        }
        ExecRaw(b.raw, "COMMIT");
        // Runs after the commit, restoring the members for the next iteration.
        b.RemoveOpenings(state);
    }
}

}   // namespace

BENCHMARK(BM_ReadAndRawWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpeningImport)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
