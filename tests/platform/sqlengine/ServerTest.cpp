// The server with a data folder: master, sysdatabases, attaching files, and
// the connect parameters of the standalone login.
#include "platform/sqlengine/PasswordHash.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <sqlite3.h>
#include <unistd.h>

namespace {

// Fixture whose data folder is a fresh temporary directory. The members are built in declaration
// order, so folder and routines exist before server is constructed from them; reordering the
// declarations would hand the server an unbuilt folder path and catalogue.
class ServerTest : public ::testing::Test {
protected:
    ServerTest() : server(folder.path(), &routines) { }

    // A small database file in the data folder, not yet attached.
    QString makeDatabaseFile(const QString &name)
    {
        // A second server rooted in a scratch subfolder makes the file, so the new database is
        // never registered with the fixture's server; only the copy in the data folder is used.
        SqlServer scratch(folder.path() + QStringLiteral("/scratch"), &routines);
        const QString made = scratch.createDatabase(name);
        // executeNative skips translation; table T with its single value 7 is what the attach test
        // reads back.
        scratch.connect(name)->executeNative(QStringLiteral("CREATE TABLE T(A INT); INSERT INTO T VALUES(7)"));
        const QString target = folder.filePath(name + QStringLiteral(".mdf"));
        // The copy is named NAME.mdf in the data folder's root, where the tests later name it by a
        // bare relative path such as 'GOOD.mdf'.
        QFile::copy(made, target);
        return target;
    }

    // Runs one batch on a new connection with default parameters and returns the SqlError text, or
    // "(no error)" when nothing throws, so callers can search for an expected phrase with
    // contains.
    QString attachError(const QString &tsql)
    {
        try {
            server.connect(ConnectionParams{})->execute(tsql);
        } catch (const SqlError &error) {
            return error.text();
        }
        return QStringLiteral("(no error)");
    }

    QTemporaryDir folder;
    RoutineCatalog routines;
    SqlServer server;
};

TEST_F(ServerTest, AttachesAShippedFileAsTheStandaloneConnectDoes)
{
    const QString file = makeDatabaseFile(QStringLiteral("PV_TEST"));
    // The named parameters come with keys in mixed case and spelling, and master is queried on the
    // resulting connection.
    auto master = server.connect(ConnectionParams::fromNamed({{QStringLiteral("HOSTNAME"), QStringLiteral("127.0.0.1")},
                                                              {QStringLiteral("user_name"), QStringLiteral("sa")},
                                                              {QStringLiteral("PassWord"), QStringLiteral("secret")},
                                                              {QStringLiteral("DataBase"), QStringLiteral("master")}}));
    const QString probe = QStringLiteral("Select 1 From sysdatabases where name='PV_TEST'");
    // Before the attach, sysdatabases has no row for PV_TEST.
    EXPECT_TRUE(master->query(probe).rows.isEmpty());
    QString windowsPath = file;
    // The path is given with backslashes, as a Windows client would send it, and the attach must
    // still find the file.
    windowsPath.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // @filename2 names a log file that is never created, yet the attach is expected to succeed.
    master->execute(QStringLiteral("exec sp_attach_db [PV_TEST], @filename1 =N'%1',@filename2 =N'%2'")
                        .arg(windowsPath, folder.filePath(QStringLiteral("PV_TEST.ldf"))));
    EXPECT_EQ(master->query(probe).rows.size(), 1);
    // Positional parameters: local host, empty user and password, and the database in lower case,
    // so the name attached as PV_TEST is matched regardless of case.
    auto db = server.connect({QStringLiteral("localhost"), {}, {}, QStringLiteral("pv_test")});
    EXPECT_EQ(db->query(QStringLiteral("select A from T")).rows[0][0].toInt(), 7);
}

TEST_F(ServerTest, RefusesBadFilesAndNamesWithAClearErrorAndChangesNothing)
{
    makeDatabaseFile(QStringLiteral("GOOD"));
    // A file of the right kind of size but with no SQLite header, for the "not a usable database"
    // case.
    QFile text(folder.filePath(QStringLiteral("TEXT.mdf")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("OUT.mdf"));
    // A valid copy outside the data folder, refused although its contents are usable.
    QFile::copy(folder.filePath(QStringLiteral("GOOD.mdf")), outside);

    const struct {
        QString tsql;
        QString error;
    } cases[] = {
        {QStringLiteral("exec sp_attach_db [X], @filename1=N'MISSING.mdf'"), QStringLiteral("does not exist")},
        {QStringLiteral("exec sp_attach_db [X], @filename1=N'TEXT.mdf'"), QStringLiteral("not a usable database")},
        {QStringLiteral("exec sp_attach_db [X], @filename1=N'%1'").arg(outside),
         QStringLiteral("is not in the data folder")},
        {QStringLiteral("exec sp_attach_db [master], @filename1=N'GOOD.mdf'"),
         QStringLiteral("not a valid database name")},
        {QStringLiteral("exec sp_attach_db [a'b], @filename1=N'GOOD.mdf'"),
         QStringLiteral("not a valid database name")},
        {QStringLiteral("exec sp_attach_db [X]"), QStringLiteral("expects parameter '@filename1'")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tsql.toStdString());
        // attachError is called a second time only to print the message when the expectation
        // fails; each case is refused, so repeating it changes nothing.
        EXPECT_TRUE(attachError(c.tsql).contains(c.error)) << attachError(c.tsql).toStdString();
    }
    // None of the refused attaches left a database registered: only master remains.
    EXPECT_EQ(server.databases(), QStringList{QStringLiteral("master")});

    server.attachDatabase(QStringLiteral("GOOD"), QStringLiteral("GOOD.mdf"));
    // The name differs from the registered GOOD only in case and is still reported as existing.
    EXPECT_TRUE(attachError(QStringLiteral("exec sp_attach_db [good], @filename1=N'GOOD.mdf'"))
                    .contains(QStringLiteral("already exists")));
}

// One file, one name: a second name for an attached file or for the
// catalogue, made by a hard or a symbolic link, is refused at attach.
TEST_F(ServerTest, RefusesASecondNameOfTheSameFile)
{
    makeDatabaseFile(QStringLiteral("GOOD"));
    server.attachDatabase(QStringLiteral("GOOD"), QStringLiteral("GOOD.mdf"));
    // Listing the databases creates master.mdf, which the catalogue links below need.
    server.databases();   // master.mdf made
    // Paths are encoded to local 8-bit form for the POSIX link and symlink calls.
    const auto path = [this](const char *name) { return QFile::encodeName(folder.filePath(QLatin1String(name))); };
    ASSERT_EQ(::link(path("GOOD.mdf"), path("HARD.mdf")), 0);
    ASSERT_EQ(::symlink(path("GOOD.mdf"), path("SOFT.mdf")), 0);
    ASSERT_EQ(::link(path("master.mdf"), path("CATALOGUE.mdf")), 0);
    ASSERT_EQ(::symlink(path("master.mdf"), path("SOFTCATALOGUE.mdf")), 0);
    const struct {
        const char *file;
        QString error;
    } cases[] = {
        {"HARD.mdf", QStringLiteral("The file \"HARD.mdf\" is already attached as database 'GOOD'.")},
        {"SOFT.mdf", QStringLiteral("The file \"SOFT.mdf\" is already attached as database 'GOOD'.")},
        {"CATALOGUE.mdf",
         QStringLiteral("The file \"CATALOGUE.mdf\" is the server catalogue, not a database to attach.")},
        {"SOFTCATALOGUE.mdf",
         QStringLiteral("The file \"SOFTCATALOGUE.mdf\" is the server catalogue, not a database to attach.")},
    };
    // The messages quote the file as given and the database under its registered name; the
    // catalogue's aliases get their own wording.
    for (const auto &c : cases)
        EXPECT_EQ(attachError(QStringLiteral("exec sp_attach_db [TWIN], @filename1=N'%1'").arg(QLatin1String(c.file))),
                  c.error)
            << c.file;
    // No TWIN was added by any of the refused attaches.
    EXPECT_EQ(server.databases(), (QStringList{QStringLiteral("master"), QStringLiteral("GOOD")}));
}

TEST_F(ServerTest, RefusesToConnectToWhatIsNotThereOrNotADatabase)
{
    makeDatabaseFile(QStringLiteral("GOOD"));
    server.attachDatabase(QStringLiteral("GOOD"), QStringLiteral("GOOD.mdf"));
    EXPECT_THROW(server.connect(QStringLiteral("NOSUCH")), SqlError);
    // A registered database is still refused when the host is not local.
    EXPECT_THROW(server.connect({QStringLiteral("10.0.0.8"), {}, {}, QStringLiteral("GOOD")}), SqlError);

    QFile file(folder.filePath(QStringLiteral("GOOD.mdf")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Overwriting the first 100 bytes destroys SQLite's database header.
    file.write(QByteArray(100, 'z'));   // the header is gone
    file.close();
    try {
        server.connect(QStringLiteral("GOOD"));
        ADD_FAILURE() << "a damaged file was opened";
    } catch (const SqlError &error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("Cannot open database \"GOOD\""))) << error.what();
    }
    QFile::remove(folder.filePath(QStringLiteral("GOOD.mdf")));
    // With the file removed, connecting fails although GOOD is still registered.
    EXPECT_THROW(server.connect(QStringLiteral("GOOD")), SqlError);

    QFile master(server.masterFile());
    ASSERT_TRUE(master.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A damaged master gets its own message, distinct from the one for an ordinary database.
    master.write(QByteArray(4096, 'm'));
    master.close();
    try {
        server.connect(QStringLiteral("master"));
        ADD_FAILURE() << "a damaged master was opened";
    } catch (const SqlError &error) {
        EXPECT_TRUE(error.text().contains(QStringLiteral("The server catalogue is damaged"))) << error.what();
    }
}

// A file cut short or with a broken header is refused before SQLite reads
// it, and is left as it is.
TEST_F(ServerTest, TellsADamagedOrCutFileFromAUsableOne)
{
    const QString good = makeDatabaseFile(QStringLiteral("GOOD"));
    server.attachDatabase(QStringLiteral("GOOD"), QStringLiteral("GOOD.mdf"));
    QFile original(good);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    // At least two pages are needed so that the page and partial-page cuts still leave a full
    // header.
    ASSERT_GE(bytes.size(), 8192);
    // Patches a copy of bytes at the given offset; bytes itself stays intact for the other cases.
    const auto patched = [&](qsizetype at, const QByteArray &with) {
        return QByteArray(bytes).replace(at, with.size(), with);
    };
    const struct {
        const char *label;
        QByteArray content;
        DatabaseFileState state;
    } cases[] = {
        {"whole", bytes, DatabaseFileState::Usable},
        {"cut by a page", bytes.left(bytes.size() - 4096), DatabaseFileState::Damaged},
        {"cut inside a page", bytes.left(bytes.size() - 100), DatabaseFileState::Damaged},
        {"shorter than a header", bytes.left(50), DatabaseFileState::Damaged},
        {"empty", QByteArray(), DatabaseFileState::Damaged},
        {"flipped magic", patched(0, "SQLitf"), DatabaseFileState::Damaged},
        {"page size not a power of two", patched(16, QByteArray("\x0F\xFF", 2)), DatabaseFileState::Damaged},
    };
    for (const auto &c : cases) {
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        // databaseFileState is static and judges the file without any connection.
        EXPECT_EQ(SqlServer::databaseFileState(good), c.state) << c.label;
        if (c.state == DatabaseFileState::Damaged) {
            EXPECT_THROW(server.connect(QStringLiteral("GOOD")), SqlError) << c.label;
            QFile after(good);
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            // A refused file must be left byte for byte as written, so the check and the failed
            // connect write nothing.
            EXPECT_EQ(after.readAll(), c.content) << c.label;
        }
    }
    // A path that does not exist is Missing, not Damaged.
    EXPECT_EQ(SqlServer::databaseFileState(folder.filePath(QStringLiteral("NONE.mdf"))), DatabaseFileState::Missing);
}

namespace {

// Returns an empty array when the file cannot be opened, for instance when no WAL exists.
QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

}   // namespace

// A checkpoint cut short (the disk filled while it copied the WAL's pages
// back) leaves page 1 with the new page count, the main file shorter than
// that, and the WAL beside it holding every page past the cut. SQLite reads
// them from there: the file opens with every acknowledged write. Without its
// WAL the same file is damaged, and is left as it is.
TEST_F(ServerTest, OpensAFileACheckpointLeftShortWithEveryWriteInItsWal)
{
    // Must match the 3000 written into the recursive insert below.
    constexpr int kSales = 3000;
    const QString file = server.createDatabase(QStringLiteral("SHOP"));
    const QString wal = file + QStringLiteral("-wal");
    QByteArray walBytes;
    QByteArray whole;
    {
        sqlite3 *db = nullptr;
        // SQLite is driven directly here, below the engine, to build the WAL by hand.
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        const auto exec = [db](const char *sql) {
            ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        };
        // Automatic checkpoints are off so the inserts stay in the WAL; the TRUNCATE checkpoint
        // first empties the WAL of the table's creation.
        exec("PRAGMA wal_autocheckpoint=0; CREATE TABLE SALE(ID INTEGER PRIMARY KEY, NOTE TEXT);"
             "PRAGMA wal_checkpoint(TRUNCATE)");
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
             "INSERT INTO SALE(NOTE) SELECT printf('sale %d ', i) || hex(randomblob(60)) FROM n");
        // This snapshot holds every page the insert wrote, taken before any checkpoint copies them
        // back.
        walBytes = FileBytes(wal);
        // A FULL checkpoint writes all WAL pages into the main file, so whole is the complete
        // database.
        exec("PRAGMA wal_checkpoint(FULL)");
        whole = FileBytes(file);
        sqlite3_close(db);
    }
    const qsizetype pageSize = 4096;
    ASSERT_GT(whole.size(), 8 * pageSize);
    // Keeps half the file rounded down to whole pages: a 163840-byte file is 40 pages, 40 / 2 =
    // 20, giving 81920 bytes, while page 1 still records the full page count.
    const QByteArray cut = whole.left(whole.size() / pageSize / 2 * pageSize);
    // Without the shared-memory file, SQLite must rebuild its WAL index from the WAL itself.
    QFile::remove(file + QStringLiteral("-shm"));

    WriteFileBytes(file, cut);
    EXPECT_EQ(SqlServer::databaseFileState(file), DatabaseFileState::Damaged) << "without its WAL";
    EXPECT_THROW(server.connect(QStringLiteral("SHOP")), SqlError);
    EXPECT_EQ(FileBytes(file), cut);

    // Restoring the saved WAL supplies every page past the cut.
    WriteFileBytes(wal, walBytes);
    EXPECT_EQ(SqlServer::databaseFileState(file), DatabaseFileState::Usable);
    EXPECT_EQ(FileBytes(file), cut) << "the check writes nothing";
    const auto shop = server.connect(QStringLiteral("SHOP"));
    EXPECT_EQ(shop->query(QStringLiteral("select count(*) from SALE")).rows.value(0).value(0).toInt(), kSales);
    // The last inserted row is present, so no write past the cut was lost.
    EXPECT_EQ(shop->query(QStringLiteral("select id from SALE where NOTE like 'sale 3000 %'")).rows.size(), 1);
}

TEST(PasswordHash, MatchesOnlyTheRightPasswordAgainstAWellFormedHash)
{
    const QString hash = MakePasswordHash(QStringLiteral("306142"));
    EXPECT_TRUE(hash.startsWith(QStringLiteral("pbkdf2-sha256$")));
    // Two hashes of the same password differ, so each carries its own salt.
    EXPECT_NE(hash, MakePasswordHash(QStringLiteral("306142")));   // salted
    EXPECT_TRUE(CheckPassword(QStringLiteral("306142"), hash));
    const struct {
        QString password;
        QString stored;
    } refused[] = {
        {QStringLiteral("306143"), hash},
        {QStringLiteral("306142"), QStringLiteral("306142")},   // clear text never matches
        {QString(), QString()},
        {QStringLiteral("x"), QStringLiteral("pbkdf2-sha256$999999999$AAAA$AAAA")},
        {QStringLiteral("x"), QStringLiteral("pbkdf2-sha256$abc$$")},
        {QStringLiteral("306142"), QString(hash).replace(QStringLiteral("$100000$"), QStringLiteral("$100001$"))},
    };
    for (const auto &c : refused)
        EXPECT_FALSE(CheckPassword(c.password, c.stored)) << c.stored.toStdString();
}

// A stored value may ask for more iterations than the server's own (a
// reset holder's text shaped like a hash): such a check would hold a worker
// for seconds, so even the right password fails at once.
TEST(PasswordHash, AHashAskingMoreIterationsThanTheServersOwnNeverMatches)
{
    const QByteArray salt = QByteArrayLiteral("0123456789abcdef");
    // Builds a stored value in the same pbkdf2-sha256$count$salt$key form with a fixed salt and a
    // 32-byte PBKDF2-HMAC-SHA256 key of the six bytes of SECRET.
    const auto storedWith = [&](int iterations) {
        QByteArray key(32, Qt::Uninitialized);
        PKCS5_PBKDF2_HMAC("SECRET", 6, reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), int(key.size()), reinterpret_cast<unsigned char *>(key.data()));
        return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
            .arg(iterations)
            .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
    };
    // Fewer iterations than the server's own still match, and 100000 matches too.
    EXPECT_TRUE(CheckPassword(QStringLiteral("SECRET"), storedWith(1000)));
    EXPECT_TRUE(CheckPassword(QStringLiteral("SECRET"), storedWith(100000)));
    // One iteration above 100000 fails even with the right password.
    EXPECT_FALSE(CheckPassword(QStringLiteral("SECRET"), storedWith(100001)));
}

}   // namespace
