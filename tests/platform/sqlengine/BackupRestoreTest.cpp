// BACKUP, restore filelistonly and the restore batch of the standalone program.
#include "EngineFixture.h"

#include <QDir>
#include <QFile>

namespace {

// Wraps the text in single quotes and doubles each quote inside it, so T-SQL reads it as one
// literal. For example, it's a backup.bak becomes 'it''s a backup.bak'. The parameter is taken by
// value, so replace() changes only the copy.
QString quoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Two connections are used: db on SHOP, and master for the restore batch. Both have maintenance
// switched on, so only the refusal cases below reach the engine's checks without it.
class BackupRestoreTest : public EngineTest {
protected:
    BackupRestoreTest()
    {
        // Without this flag the engine refuses BACKUP and restore filelistonly with a "standalone"
        // error, as the plain-connection cases below show.
        db->setMaintenanceAllowed(true);
        master = server.connect(QStringLiteral("master"));
        master->setMaintenanceAllowed(true);
    }

    // The database name goes into the brackets as given. Passing "shop" in one test and "SHOP" in
    // another checks that names match whatever their letter case. Only this set of WITH options is
    // accepted: adding DIFFERENTIAL makes the statement a syntax error.
    static QString backupStatement(const QString &database, const QString &path)
    {
        return QStringLiteral("BACKUP DATABASE [%1] TO DISK = %2 WITH INIT, NOUNLOAD, NOSKIP, STATS=10, NOFORMAT")
            .arg(database, quoted(path));
    }
    // The form's three-statement batch, with Windows separators and upper-case extensions.
    QString restoreBatch(const QString &path, const QString &dataTarget = {}) const
    {
        // Builds the data folder with backslashes and a trailing one, for example /tmp/x gives
        // \tmp\x\. toNativeSeparators changes nothing off Windows, so the replace makes the text
        // the same on every platform.
        const QString data = QDir::toNativeSeparators(folder.path()).replace(QLatin1Char('/'), QLatin1Char('\\'))
                             + QLatin1Char('\\');
        // The three statements are joined only by spaces, as the form sends them. dataTarget
        // replaces only the data file's MOVE target; the refusal cases use it to point outside the
        // folder, onto another file, or at a relative path.
        return QStringLiteral("ALTER DATABASE [SHOP] SET OFFLINE WITH ROLLBACK IMMEDIATE "
                              "RESTORE DATABASE [SHOP] FROM DISK = %1 WITH FILE = 1, NOUNLOAD,REPLACE, STATS = 10, "
                              "RECOVERY,MOVE 'tessvik_data' TO %2,MOVE 'tessvik_log' TO %3 "
                              " ALTER database [SHOP] set  online ")
            .arg(quoted(path), quoted(dataTarget.isEmpty() ? data + QStringLiteral("SHOP.MDF") : dataTarget),
                 quoted(data + QStringLiteral("SHOP.LDF")));
    }
    // The apostrophe in the name checks both quoted() and the engine's reading of a doubled quote.
    QString backupFile() const { return folder.filePath(QStringLiteral("it's a backup.bak")); }
    QString names() { return first(QStringLiteral("select NAME from T_ITEM order by ID")); }
    // Returns the engine's error text, or the marker "(no error)" when the statement succeeds.
    // Callers can then test for a substring or for success on one string.
    QString errorOf(SqlConnection &connection, const QString &tsql)
    {
        try {
            connection.execute(tsql);
        } catch (const SqlError &error) {
            return error.text();
        }
        return QStringLiteral("(no error)");
    }

    std::unique_ptr<SqlConnection> master;
};

// Backs up, changes the rows, then restores and expects the rows from before the changes.
TEST_F(BackupRestoreTest, RestoreBringsTheBackupsRowsBack)
{
    const QString before = names();
    db->execute(backupStatement(QStringLiteral("shop"), backupFile()));
    // A finished backup leaves neither its temporary file nor a SQLite WAL file next to it.
    EXPECT_FALSE(QFile::exists(backupFile() + QStringLiteral(".tmp")));
    EXPECT_FALSE(QFile::exists(backupFile() + QStringLiteral("-wal")));

    // Two statements in one batch rename every row and add a fourth. The count of 3 after the
    // restore shows the added row is gone.
    db->execute(QStringLiteral("update T_ITEM set NAME='changed' insert into T_ITEM(ID, NAME) values('4', 'new')"));
    // Lists the backup's logical files with their type, D for data and L for log. first() joins
    // rows with ';' and columns with '|'.
    EXPECT_EQ(first(QStringLiteral("restore filelistonly from disk=") + quoted(backupFile())),
              QStringLiteral("tessvik_data|D;tessvik_log|L"));
    master->execute(restoreBatch(backupFile()));

    EXPECT_EQ(names(), before);
    EXPECT_EQ(first(QStringLiteral("select count(*) from T_ITEM")), QStringLiteral("3"));
    // A second backup over the first (WITH INIT) holds the restored rows.
    db->execute(backupStatement(QStringLiteral("SHOP"), backupFile()));
    master->execute(restoreBatch(backupFile()));
    EXPECT_EQ(names(), before);
}

TEST_F(BackupRestoreTest, RefusesWhatTheStandaloneFormsDoNotSend)
{
    db->execute(backupStatement(QStringLiteral("SHOP"), backupFile()));
    const QString before = names();
    // plain has no maintenance flag. ownOnly has the flag but is limited to its own database, and
    // that limit alone still gets the "standalone" refusal for a restore.
    auto plain = server.connect(QStringLiteral("SHOP"));
    auto ownOnly = server.connect(QStringLiteral("SHOP"));
    ownOnly->setOwnDatabaseOnly(true);
    ownOnly->setMaintenanceAllowed(true);
    // A path in the system temp folder, outside the fixture's data folder.
    const QString outside = QDir::tempPath() + QStringLiteral("/SHOP.MDF");
    struct Case {
        const char *what;
        SqlConnection *connection;
        QString tsql;
        const char *error;
    };
    const Case cases[] = {
        {"server session: backup", plain.get(), backupStatement(QStringLiteral("SHOP"), backupFile()), "standalone"},
        {"server session: file list", plain.get(),
         QStringLiteral("restore filelistonly from disk=") + quoted(backupFile()), "standalone"},
        {"own-database connection: restore", ownOnly.get(), restoreBatch(backupFile()), "standalone"},
        {"backup of another database", db.get(), backupStatement(QStringLiteral("master"), backupFile()),
         "only on a connection to it"},
        {"backup of master on master", master.get(), backupStatement(QStringLiteral("master"), backupFile()),
         "only on a connection to it"},
        {"restore of master", master.get(),
         QString(restoreBatch(backupFile())).replace(QStringLiteral("[SHOP]"), QStringLiteral("[master]")),
         "not a database of this server"},
        {"restore of an unknown database", master.get(),
         QString(restoreBatch(backupFile())).replace(QStringLiteral("[SHOP]"), QStringLiteral("[OTHER]")),
         "not a database of this server"},
        {"MOVE outside the data folder", master.get(), restoreBatch(backupFile(), outside), "MOVE targets"},
        {"MOVE onto another file", master.get(),
         restoreBatch(backupFile(), folder.filePath(QStringLiteral("master.mdf"))), "MOVE targets"},
        {"MOVE by a relative path", master.get(), restoreBatch(backupFile(), QStringLiteral("SHOP.mdf")),
         "MOVE targets"},
        {"unknown logical name", master.get(),
         QString(restoreBatch(backupFile())).replace(QStringLiteral("'tessvik_log'"), QStringLiteral("'x'")),
         "not part of the backup"},
        {"two databases in one batch", master.get(),
         QString(restoreBatch(backupFile()))
             .replace(QStringLiteral("database [SHOP] set"), QStringLiteral("database [X] set")),
         "more than one database"},
        {"restore without the ALTER wrapper", master.get(),
         restoreBatch(backupFile()).section(QStringLiteral("IMMEDIATE "), 1), "Incorrect syntax"},
        {"unknown option", db.get(),
         backupStatement(QStringLiteral("SHOP"), backupFile()) + QStringLiteral(", DIFFERENTIAL"), "Incorrect syntax"},
        {"a second statement", db.get(),
         backupStatement(QStringLiteral("SHOP"), backupFile()) + QStringLiteral(" delete from T_ITEM"),
         "Incorrect syntax"},
    };
    for (const Case &c : cases) {
        // The streamed errorOf call runs only when the expectation fails, so each statement runs
        // once on success. A failure shows the actual message.
        EXPECT_TRUE(errorOf(*c.connection, c.tsql).contains(QLatin1String(c.error)))
            << c.what << ": " << errorOf(*c.connection, c.tsql).toStdString();
        // No refusal may change a row, even when the statement was part of a batch.
        EXPECT_EQ(names(), before) << c.what;
    }
    // tx is never committed here; it only keeps a transaction open so that BACKUP is refused.
    SqlTransaction tx(*db);
    EXPECT_TRUE(errorOf(*db, backupStatement(QStringLiteral("SHOP"), backupFile()))
                    .contains(QLatin1String("inside a transaction")));
}

TEST_F(BackupRestoreTest, DamagedBackupsAreRefusedAndChangeNothing)
{
    db->execute(backupStatement(QStringLiteral("SHOP"), backupFile()));
    QFile good(backupFile());
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    QByteArray flippedPage = bytes;
    // Only this one byte is changed; the rest of the backup stays valid.
    flippedPage[4096] = char(0x7F);   // the type byte of the second page
    QByteArray flippedMark = bytes;
    // Flips the lowest bit of this one byte.
    flippedMark[70] = char(flippedMark[70] ^ 0x01);
    // A second server in a subfolder makes a real SQLite database. A copy of it serves as a
    // readable file that is not a backup.
    SqlServer other(folder.filePath(QStringLiteral("other")), &routines);
    QFile::copy(other.createDatabase(QStringLiteral("PLAIN")), folder.filePath(QStringLiteral("plain.bak")));
    QFile plain(folder.filePath(QStringLiteral("plain.bak")));
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    const struct {
        const char *what;
        QByteArray content;
    } cases[] = {
        {"truncated", bytes.left(bytes.size() / 2)},        {"a flipped byte in a page header", flippedPage},
        {"a flipped byte in the backup mark", flippedMark}, {"empty", QByteArray()},
        {"text", QByteArray("BACKUP of PV_TESSVIK\r\n")},   {"another SQLite database", plain.readAll()},
    };
    // The rows are changed after the backup, so any restore that wrongly went through would show
    // the backup's names instead of "live".
    db->execute(QStringLiteral("update T_ITEM set NAME='live'"));
    const QString damaged = folder.filePath(QStringLiteral("damaged.bak"));
    for (const auto &c : cases) {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        // Each damaged file must be refused, and the error text must name the file's path.
        EXPECT_TRUE(
            errorOf(*master, QStringLiteral("restore filelistonly from disk=") + quoted(damaged)).contains(damaged))
            << c.what;
        EXPECT_NE(errorOf(*master, restoreBatch(damaged)), QStringLiteral("(no error)")) << c.what;
        EXPECT_EQ(names(), QStringLiteral("live;live;live")) << c.what;
        // Still two databases, master and SHOP: a failed restore neither drops nor adds one.
        EXPECT_EQ(first(QStringLiteral("select count(*) from sysdatabases")), QStringLiteral("2")) << c.what;
    }
    EXPECT_TRUE(errorOf(*master, restoreBatch(folder.filePath(QStringLiteral("missing.bak"))))
                    .contains(QLatin1String("Cannot open")));
}

TEST_F(BackupRestoreTest, AFailedBackupLeavesTheTargetAsItWas)
{
    const QString missingFolder = folder.filePath(QStringLiteral("no such folder/x.bak"));
    // A backup into a folder that does not exist fails and creates no file.
    EXPECT_NE(errorOf(*db, backupStatement(QStringLiteral("SHOP"), missingFolder)), QStringLiteral("(no error)"));
    EXPECT_FALSE(QFile::exists(missingFolder));
    const QString keep = folder.filePath(QStringLiteral("keep.bak"));
    const QString before = names();
    db->execute(backupStatement(QStringLiteral("SHOP"), keep));
    // A folder now sits at the temporary name. The child folder makes it non-empty, so the next
    // backup cannot create its temporary file there.
    QDir(folder.path()).mkdir(keep + QStringLiteral(".tmp"));   // the temporary name cannot be made
    QDir(keep + QStringLiteral(".tmp")).mkdir(QStringLiteral("x"));
    db->execute(QStringLiteral("update T_ITEM set NAME='later'"));
    // This backup fails. keep.bak must still hold the first backup, which the restore proves by
    // bringing back the names from before 'later'.
    EXPECT_NE(errorOf(*db, backupStatement(QStringLiteral("SHOP"), keep)), QStringLiteral("(no error)"));
    master->execute(restoreBatch(keep));
    EXPECT_EQ(names(), before);
}

}   // namespace
