// Backup and restore of a shop database with 500,000 members through the
// statements the forms send (BACKUP DATABASE, the restore batch on master)
// against SQLite's online backup API on the same files, whose raw side runs
// the same integrity_check on the copy it makes or reads.
#include "admin/DataMaintenance.h"
#include "bench/BenchMain.h"
#include "bench/RawSteps.h"
#include "bench/ShopDatabaseCopy.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/Maintenance.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

struct Bench {
    QTemporaryDir home;
    QString live;
    QString backup;

    Bench()
    {
        live = ConnectShopDatabaseCopy(home.path());
        // An empty password skips the hashing trigger.
        MainConn->Direct().executeNative(Sized(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {members}) "
                           "INSERT INTO T_L_CLIENT(ID, CODE, CARDBACKNO, NAME, MOBILE, PASSWORD, T_L_SHOP_ID, AMT, JF) "
                           "SELECT printf('M%07d', i), printf('%010d', i), printf('B%07d', i), '会员' || i, "
                           "printf('139%08d', i), '', "
                           "'-1', i % 1000, i % 300 FROM n"),
            {{"members", BenchRows(500000)}}));
        backup = home.filePath(QStringLiteral("members.bak"));
        MainConn->Direct().execute(BackupStatement(backup));
        MainConn->Close();
    }
};

Bench &bench()
{
    static Bench b;
    return b;
}

sqlite3 *Open(const QString &file, int flags)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(file));
    return db;
}

void CheckIntegrity(sqlite3 *db, benchmark::State &state)
{
    sqlite3_stmt *check = PrepareRaw(db, "PRAGMA integrity_check");
    if (sqlite3_step(check) != SQLITE_ROW
        || std::string(reinterpret_cast<const char *>(sqlite3_column_text(check, 0))) != "ok")
        state.SkipWithError("integrity_check failed");
    sqlite3_finalize(check);
}

// Copies the main database of `from` into `to` in one step.
void Copy(sqlite3 *from, sqlite3 *to, benchmark::State &state)
{
    sqlite3_backup *copy = sqlite3_backup_init(to, "main", from, "main");
    if (!copy || sqlite3_backup_step(copy, -1) != SQLITE_DONE)
        state.SkipWithError("backup step failed");
    sqlite3_backup_finish(copy);
}

void BM_BackupStatement(benchmark::State &state)
{
    Bench &b = bench();
    const auto db = SqlServer(b.home.filePath(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    db->setMaintenanceAllowed(true);
    const QString target = b.home.filePath(QStringLiteral("statement.bak"));
    for (auto _ : state)
        db->execute(BackupStatement(target));
}

// The raw side: the API into a file beside the target, checked, renamed.
void BM_BackupRaw(benchmark::State &state)
{
    Bench &b = bench();
    sqlite3 *source = Open(b.live, SQLITE_OPEN_READONLY);
    const QString target = b.home.filePath(QStringLiteral("raw.bak"));
    for (auto _ : state) {
        const QString aside = target + QStringLiteral(".part");
        QFile::remove(aside);
        sqlite3 *copy = Open(aside, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        Copy(source, copy, state);
        CheckIntegrity(copy, state);
        sqlite3_close(copy);
        std::rename(QFile::encodeName(aside).constData(), QFile::encodeName(target).constData());
    }
    sqlite3_close(source);
}

void BM_RestoreStatement(benchmark::State &state)
{
    Bench &b = bench();
    const auto master = SqlServer(b.home.filePath(QStringLiteral("Data"))).connect(QStringLiteral("master"));
    master->setMaintenanceAllowed(true);
    const QString statement = RestoreStatement(b.backup, QString::fromLatin1(kBackupDataLogicalName),
                                               QString::fromLatin1(kBackupLogLogicalName),
                                               b.home.path() + QLatin1Char('/'));
    for (auto _ : state)
        master->execute(statement);
}

// The raw side: the backup checked, then written into the live file.
void BM_RestoreRaw(benchmark::State &state)
{
    Bench &b = bench();
    for (auto _ : state) {
        sqlite3 *source = Open(b.backup, SQLITE_OPEN_READONLY);
        CheckIntegrity(source, state);
        sqlite3 *live = Open(b.live, SQLITE_OPEN_READWRITE);
        Copy(source, live, state);
        sqlite3_close(live);
        sqlite3_close(source);
    }
}

}   // namespace

BENCHMARK(BM_BackupStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackupRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreStatement)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreRaw)->Unit(benchmark::kMillisecond);
TESSVIK_BENCHMARK_MAIN()
