// tessvik-sql killed while it backs up or restores a database of some tens
// of megabytes: the database stays whole (old or new), the backup name holds
// nothing or a checked backup.
#include "platform/sqlengine/SqlConnection.h"
#include "support/Waits.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>

namespace {

// Each row carries 200 hex characters, which makes the file large enough that copying it can be
// caught partway.
constexpr int kRows = 150000;   // about 30 MB

class BackupKillTest : public ::testing::Test {
protected:
    // server is built from data's path, so data must stay declared before server among the fields.
    BackupKillTest() : server(data.path())
    {
        live = server.createDatabase(QStringLiteral("BIG"));
        // A recursive CTE fills T_BULK in one statement; the single T_MARK row is read back later
        // to tell which version of the database is on disk.
        server.connect(QStringLiteral("BIG"))
            ->executeNative(QStringLiteral("CREATE TABLE T_BULK(ID INTEGER PRIMARY KEY, V TEXT);"
                                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                                           "INSERT INTO T_BULK SELECT i, hex(randomblob(100)) FROM n;"
                                           "CREATE TABLE T_MARK(V TEXT); INSERT INTO T_MARK VALUES('live');")
                                .arg(kRows));
    }

    QString backupStatement() const
    {
        // The target comes from backup(), so every backup and restore in this fixture uses the
        // same big.bak.
        return QStringLiteral("BACKUP DATABASE [BIG] TO DISK = '%1' WITH INIT, NOUNLOAD, NOSKIP, STATS=10, NOFORMAT")
            .arg(backup());
    }
    QString restoreBatch() const
    {
        // One batch takes BIG offline, restores it from big.bak with its data and log files moved
        // into the temporary folder, and then brings it back online.
        return QStringLiteral("ALTER DATABASE [BIG] SET OFFLINE WITH ROLLBACK IMMEDIATE "
                              "RESTORE DATABASE [BIG] FROM DISK = '%1' WITH FILE = 1, NOUNLOAD,REPLACE, STATS = 10, "
                              "RECOVERY,MOVE 'tessvik_data' TO '%2/BIG.MDF',MOVE 'tessvik_log' TO '%2/BIG.LDF' "
                              "ALTER database [BIG] set online")
            .arg(backup(), data.path());
    }
    QString backup() const { return data.filePath(QStringLiteral("big.bak")); }

    // Runs tessvik-sql and kills it once `moment` holds (or lets it end when it never does).
    void runAndKill(const QString &database, const QString &tsql, const std::function<bool()> &moment)
    {
        QProcess process;
        process.start(QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik-sql"),
                      {QStringLiteral("-d"), data.path(), QStringLiteral("-D"), database, QStringLiteral("-Q"), tsql});
        ASSERT_TRUE(process.waitForStarted(kProcessWaitMs));
        // The 30 s limit caps the poll; when it expires the EXPECT below fails, but the process is
        // still killed.
        const QDeadlineTimer limit(30000);
        // waitForFinished(1) is the poll's tick and notices the end of the process.
        while (!moment() && !process.waitForFinished(1) && !limit.hasExpired()) {
        }
        EXPECT_FALSE(limit.hasExpired());
        // Only a process that is still running gets killed; one that has already ended is left as
        // it is.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            ASSERT_TRUE(process.waitForFinished(kProcessWaitMs));
        }
    }

    // integrity_check and the marker of a database file.
    static QString checkedMark(const QString &file)
    {
        sqlite3 *db = nullptr;
        QString answer;
        // If the file cannot be opened, answer stays empty and the comparison with wholeMark
        // fails.
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_stmt *stmt = nullptr;
            // One row joins the integrity report, the marker and the row count with spaces, giving
            // for example ok live 150000 for an intact database.
            sqlite3_prepare_v2(db,
                               "SELECT (SELECT group_concat(integrity_check) FROM pragma_integrity_check) || ' '"
                               " || (SELECT V FROM T_MARK) || ' ' || (SELECT count(*) FROM T_BULK)",
                               -1, &stmt, nullptr);
            if (sqlite3_step(stmt) == SQLITE_ROW)
                answer = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return answer;
    }
    // With mark live this gives ok live 150000.
    QString wholeMark(const QString &mark) const { return QStringLiteral("ok %1 %2").arg(mark).arg(kRows); }

    qint64 sizeOf(const QString &file) const { return QFileInfo(file).size(); }

    QTemporaryDir data;
    SqlServer server;
    QString live;
};

TEST_F(BackupKillTest, AKilledBackupLeavesNothingOrACheckedBackup)
{
    // The live file's size is the target length that the moments below compare the temporary copy
    // against.
    const qint64 size = sizeOf(live);
    // The moments watch big.bak.tmp to judge how far the copy has come.
    const QString temporary = backup() + QStringLiteral(".tmp");
    const struct {
        const char *moment;
        std::function<bool()> reached;
    } moments[] = {
        {"at once", [] { return true; }},
        {"the temporary file made", [&] { return QFile::exists(temporary); }},
        {"a third copied", [&] { return sizeOf(temporary) >= size / 3; }},
        {"two thirds copied", [&] { return sizeOf(temporary) >= 2 * size / 3; }},
        {"all copied", [&] { return sizeOf(temporary) >= size; }},
        {"never (it ends)", [] { return false; }},
    };
    for (const auto &m : moments) {
        // Each moment starts with no backup, so any big.bak found afterwards was made by that run.
        QFile::remove(backup());
        runAndKill(QStringLiteral("BIG"), backupStatement(), m.reached);
        EXPECT_EQ(checkedMark(live), wholeMark(QStringLiteral("live"))) << m.moment;
        if (QFile::exists(backup())) {
            auto master = server.connect(QStringLiteral("master"));
            master->setMaintenanceAllowed(true);
            // Reading the file list must work on any backup that is left behind.
            EXPECT_NO_THROW(master->execute(QStringLiteral("restore filelistonly from disk='%1'").arg(backup())))
                << m.moment;
            EXPECT_EQ(checkedMark(backup()), wholeMark(QStringLiteral("live"))) << m.moment;
        }
    }
    // The last moment never fires, so that run ends on its own and must leave a backup.
    EXPECT_TRUE(QFile::exists(backup())) << "the run that was not killed left its backup";
}

TEST_F(BackupKillTest, AKilledRestoreLeavesTheOldOrTheNewDatabaseWhole)
{
    {
        auto db = server.connect(QStringLiteral("BIG"));
        db->setMaintenanceAllowed(true);
        // The backup keeps the marker live; changing it afterwards lets the check tell the
        // untouched database (changed) from a restored one (live).
        db->execute(backupStatement());
        db->execute(QStringLiteral("update T_MARK set V='changed'"));
    }
    const qint64 size = sizeOf(live);
    // Restore progress is judged by the size of the WAL file beside the live database.
    const QString wal = live + QStringLiteral("-wal");
    const struct {
        const char *moment;
        std::function<bool()> reached;
    } moments[] = {
        {"at once", [] { return true; }},
        {"a quarter in the journal", [&] { return sizeOf(wal) >= size / 4; }},
        {"three quarters in the journal", [&] { return sizeOf(wal) >= 3 * size / 4; }},
    };
    for (const auto &m : moments) {
        runAndKill(QStringLiteral("master"), restoreBatch(), m.reached);
        const QString mark = checkedMark(live);
        EXPECT_TRUE(mark == wholeMark(QStringLiteral("changed")) || mark == wholeMark(QStringLiteral("live")))
            << m.moment << ": " << mark.toStdString();
        // Resetting the marker lets each following moment start from the changed database,
        // whichever outcome the last one had.
        server.connect(QStringLiteral("BIG"))->execute(QStringLiteral("update T_MARK set V='changed'"));
    }
    // A restore that is never interrupted must finish and bring back the backed-up marker.
    runAndKill(QStringLiteral("master"), restoreBatch(), [] { return false; });
    EXPECT_EQ(checkedMark(live), wholeMark(QStringLiteral("live")));
}

}   // namespace
