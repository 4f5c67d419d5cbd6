// What an operator could type to reach past its database: catalogue writes,
// attaching engine files, other databases' names, deep nesting, odd literals.
#include "EngineFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <sqlite3.h>

namespace {

// SHA-256 of the whole file, or an empty array when the file cannot be opened. It shows whether a
// file's bytes changed.
QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Writes a catalogue row behind the engine's back, as an older build or
// another program might have left it.
void recordInCatalogue(const QString &masterFile, const QString &name, const QString &file)
{
    sqlite3 *raw = nullptr;
    // ASSERT_EQ in a void function returns from it on failure, so no row is written then.
    ASSERT_EQ(sqlite3_open(masterFile.toUtf8().constData(), &raw), SQLITE_OK);
    // name and file are pasted into the SQL with arg, so callers pass plain values without quotes.
    const QByteArray sql =
        QStringLiteral("INSERT INTO sysdatabases(name, filename) VALUES('%1', '%2')").arg(name, file).toUtf8();
    EXPECT_EQ(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
}

class HostileInputTest : public EngineTest {
protected:
    // Adds a second database, OTHER, whose table T_SECRET holds one row 's'. This is the data the
    // tests try to reach from SHOP.
    HostileInputTest()
    {
        server.createDatabase(QStringLiteral("OTHER"));
        server.connect(QStringLiteral("OTHER"))
            ->executeNative(QStringLiteral("CREATE TABLE T_SECRET(X TEXT); INSERT INTO T_SECRET VALUES('s')"));
    }

    // Reads sysdatabases through a new master connection and renders it, so two snapshots compare
    // as strings.
    QString catalogue()
    {
        return render(server.connect(QStringLiteral("master"))
                          ->query(QStringLiteral("select name, filename from sysdatabases order by dbid")));
    }

    // Works like failure, but on any connection it is given, such as master.
    static QString failureOn(SqlConnection &connection, const QString &tsql)
    {
        try {
            connection.execute(tsql);
        } catch (const SqlError &error) {
            return error.text();
        }
        return QStringLiteral("(no error)");
    }
};

TEST_F(HostileInputTest, StatementsNeverChangeTheCatalogueWhateverTheSpelling)
{
    // The catalogue and the digest of SHOP's file are taken before the attempts so they can be
    // compared afterwards.
    const QString before = catalogue();
    const QByteArray shopFile = fileDigest(server.databaseFile(QStringLiteral("SHOP")));
    auto master = server.connect(QStringLiteral("master"));
    // The cases spell the catalogue tables in different ways: two- and three-part names, brackets,
    // upper case and no prefix, on sysdatabases, sysobjects and syscolumns. The last three cases
    // run on the master connection itself.
    const struct {
        SqlConnection *connection;
        QString tsql;
    } cases[] = {
        {db.get(), QStringLiteral("update master..sysdatabases set filename='/etc/passwd' where name='SHOP'")},
        {db.get(), QStringLiteral("update master.dbo.sysdatabases set filename='x.mdf'")},
        {db.get(), QStringLiteral("update [master].[dbo].[sysdatabases] set filename='x.mdf'")},
        {db.get(), QStringLiteral("update [MASTER]..[SYSDATABASES] set filename='x.mdf'")},
        {db.get(), QStringLiteral("update sysdatabases set filename='x.mdf'")},
        {db.get(), QStringLiteral("update dbo.sysdatabases set name='Y' where name='OTHER'")},
        {db.get(), QStringLiteral("delete from master..sysdatabases where name='OTHER'")},
        {db.get(), QStringLiteral("delete master.dbo.sysdatabases")},
        {db.get(), QStringLiteral("insert into master..sysdatabases(name, filename) values('ETC', '/etc/hosts')")},
        {db.get(), QStringLiteral("insert master.dbo.sysdatabases(name, filename) values('ETC', '../x.mdf')")},
        {db.get(), QStringLiteral("update sysobjects set name='T_FAKE'")},
        {db.get(), QStringLiteral("delete from dbo.syscolumns")},
        {db.get(), QStringLiteral("insert into sysobjects(id, name) values(1, 'x')")},
        {master.get(), QStringLiteral("update sysdatabases set filename='/etc/passwd' where name='SHOP'")},
        {master.get(), QStringLiteral("delete from dbo.sysdatabases")},
        {master.get(), QStringLiteral("insert [sysdatabases] values(9, 'ETC', '/etc/hosts', null)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tsql.toStdString());
        // The second failureOn call runs only when the check fails, to show the text that was
        // actually returned.
        EXPECT_TRUE(failureOn(*c.connection, c.tsql).contains(QStringLiteral("cannot be changed by a statement")))
            << failureOn(*c.connection, c.tsql).toStdString();
    }
    // Both the catalogue rows and SHOP's file bytes must be unchanged.
    EXPECT_EQ(catalogue(), before);
    EXPECT_EQ(fileDigest(server.databaseFile(QStringLiteral("SHOP"))), shopFile);
    // Reading stays allowed, and the connection's own catalogue still answers.
    EXPECT_EQ(first(QStringLiteral("select count(*) from master..sysdatabases")), QStringLiteral("3"));
    // sysobjects without a prefix reads SHOP's own catalogue.
    EXPECT_EQ(first(QStringLiteral("select name from sysobjects where name='T_ITEM'")), QStringLiteral("T_ITEM"));
}

TEST_F(HostileInputTest, ACatalogueRowOutsideTheDataFolderOrOnMasterIsNeverOpened)
{
    // Writes four catalogue rows directly: one points to a copy outside the data folder, one to a
    // relative path that climbs out of it, one to master.mdf, and one to a copy of OTHER inside
    // the folder that has a journal-style name.
    QTemporaryDir elsewhere;
    QFile::copy(server.databaseFile(QStringLiteral("OTHER")), elsewhere.filePath(QStringLiteral("OUT.mdf")));
    recordInCatalogue(server.masterFile(), QStringLiteral("OUTSIDE"), elsewhere.filePath(QStringLiteral("OUT.mdf")));
    recordInCatalogue(server.masterFile(), QStringLiteral("UP"), QStringLiteral("../OUT.mdf"));
    recordInCatalogue(server.masterFile(), QStringLiteral("M2"), QStringLiteral("master.mdf"));
    QFile::copy(server.databaseFile(QStringLiteral("OTHER")), folder.filePath(QStringLiteral("OTHER.mdf-wal")));
    recordInCatalogue(server.masterFile(), QStringLiteral("WAL"), QStringLiteral("OTHER.mdf-wal"));
    const struct {
        QString database;
        QString error;
    } cases[] = {
        {QStringLiteral("OUTSIDE"), QStringLiteral("is not in the data folder")},
        {QStringLiteral("UP"), QStringLiteral("\"../OUT.mdf\"")},
        {QStringLiteral("M2"), QStringLiteral("is the server catalogue")},
        {QStringLiteral("WAL"), QStringLiteral("journal file of the engine")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.database.toStdString());
        // Each bad row must fail on connect, and also when read or updated through a two- or
        // three-part name, with an error holding the case's text.
        EXPECT_THROW(server.connect(c.database), SqlError);
        EXPECT_TRUE(failure(QStringLiteral("select * from %1..T_SECRET").arg(c.database)).contains(c.error))
            << failure(QStringLiteral("select * from %1..T_SECRET").arg(c.database)).toStdString();
        EXPECT_TRUE(failure(QStringLiteral("update %1.dbo.T_SECRET set X='y'").arg(c.database)).contains(c.error));
    }
}

TEST_F(HostileInputTest, AttachRefusesTheCatalogueJournalFilesAndAFileAttachedTwice)
{
    // Takes only SHOP's file name, so that the bare and "./" spellings both name the same file.
    const QString shopFile = QFileInfo(server.databaseFile(QStringLiteral("SHOP"))).fileName();
    // Copies OTHER's file under names of engine side files, so each copy holds database content
    // and can only be refused for its name.
    for (const QString &side : {QStringLiteral("X.mdf-wal"), QStringLiteral("X.mdf-shm"),
                                QStringLiteral("X.mdf-journal"), QStringLiteral("X-WAL")})
        QFile::copy(server.databaseFile(QStringLiteral("OTHER")), folder.filePath(side));
    const QString before = catalogue();
    const struct {
        QString file;
        QString error;
    } cases[] = {
        {QStringLiteral("master.mdf"), QStringLiteral("is the server catalogue")},
        {QStringLiteral(".\\master.mdf"), QStringLiteral("is the server catalogue")},
        {folder.path() + QStringLiteral("/master.mdf"), QStringLiteral("is the server catalogue")},
        {QStringLiteral("X.mdf-wal"), QStringLiteral("journal file of the engine")},
        {QStringLiteral("X.mdf-shm"), QStringLiteral("journal file of the engine")},
        {QStringLiteral("X.mdf-journal"), QStringLiteral("journal file of the engine")},
        {QStringLiteral("X-WAL"), QStringLiteral("journal file of the engine")},
        {shopFile, QStringLiteral("already attached as database 'SHOP'")},
        {QStringLiteral("./") + shopFile, QStringLiteral("already attached as database 'SHOP'")},
    };
    auto master = server.connect(QStringLiteral("master"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Every case uses the same database name NEWDB, and the catalogue is checked unchanged
        // after all of them.
        const QString error = failureOn(*master,
                                        QStringLiteral("exec sp_attach_db [NEWDB], @filename1=N'%1'").arg(c.file));
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    }
    EXPECT_EQ(catalogue(), before);
}

TEST_F(HostileInputTest, AConnectionHeldToItsOwnDatabaseRefusesEveryOtherOne)
{
    // Every statement names a database other than SHOP, master included.
    const QStringList reachingOut{
        QStringLiteral("select * from OTHER..T_SECRET"),
        QStringLiteral("select * from OTHER.dbo.T_SECRET"),
        QStringLiteral("select * from [other].[DBO].[T_SECRET]"),
        QStringLiteral("select * from T_ITEM where ID in (select X from OTHER..T_SECRET)"),
        QStringLiteral("update OTHER..T_SECRET set X='y'"),
        QStringLiteral("select * from master..sysdatabases"),
    };
    // The standalone program keeps its three-part names.
    EXPECT_EQ(first(reachingOut[0]), QStringLiteral("s"));
    // Before this flag is set, the first statement reads 's' from OTHER.
    db->setOwnDatabaseOnly(true);
    for (const QString &tsql : reachingOut) {
        SCOPED_TRACE(tsql.toStdString());
        EXPECT_TRUE(
            failure(tsql).contains(QStringLiteral("cannot be reached from this connection, which serves only 'SHOP'")))
            << failure(tsql).toStdString();
    }
    // Attaching a database is refused as well.
    EXPECT_TRUE(failure(QStringLiteral("exec sp_attach_db [X], @filename1=N'X.mdf'"))
                    .contains(QStringLiteral("serves only 'SHOP'")));
    // Its catalogue of databases holds only itself.
    EXPECT_EQ(first(QStringLiteral("select name from sysdatabases")), QStringLiteral("SHOP"));
    // SHOP's own name still works in a three-part name, in any case.
    EXPECT_EQ(first(QStringLiteral("select count(*) from SHOP..T_ITEM")), QStringLiteral("3"));
    EXPECT_EQ(first(QStringLiteral("select count(*) from [shop].dbo.T_ITEM")), QStringLiteral("3"));
    // OTHER itself can still be read through its own connection.
    EXPECT_EQ(render(server.connect(QStringLiteral("OTHER"))->query(QStringLiteral("select X from T_SECRET"))),
              QStringLiteral("s"));
}

TEST_F(HostileInputTest, NestingIsRefusedCleanlyJustPastTheLimit)
{
    // parenthesised(3) gives "select (((1))) as N", and calls(2) gives "select abs(abs(-1))".
    auto parenthesised = [](int depth) {
        return QStringLiteral("select ") + QString(depth, QLatin1Char('(')) + QStringLiteral("1")
               + QString(depth, QLatin1Char(')')) + QStringLiteral(" as N");
    };
    auto calls = [](int depth) {
        return QStringLiteral("select ") + QStringLiteral("abs(").repeated(depth) + QStringLiteral("-1")
               + QString(depth, QLatin1Char(')'));
    };
    const QString refusal = QStringLiteral("Parentheses nested more than %1 deep").arg(kMostNestedParentheses);
    // Depths up to and including kMostNestedParentheses are accepted, and one level more is
    // refused.
    EXPECT_EQ(first(parenthesised(kMostNestedParentheses - 1)), QStringLiteral("1"));
    EXPECT_EQ(first(parenthesised(kMostNestedParentheses)), QStringLiteral("1"));
    EXPECT_EQ(first(calls(8)), QStringLiteral("1"));
    // The refused cases include depths far past the limit, 41 levels reached through nested
    // subqueries, and 100000 open parentheses that are never closed.
    const QString refused[] = {
        parenthesised(kMostNestedParentheses + 1),
        parenthesised(50000),
        calls(kMostNestedParentheses + 1),
        calls(20000),
        QStringLiteral("select * from T_ITEM where ID in ")
            + QStringLiteral("(select ID from T_ITEM where ID in ").repeated(40) + QStringLiteral("('1')")
            + QString(40, QLatin1Char(')')),
        QStringLiteral("select ") + QString(100000, QLatin1Char('(')),
        QStringLiteral("insert into T_ITEM(ID) values") + QString(60000, QLatin1Char('(')) + QStringLiteral("'9'")
            + QString(60000, QLatin1Char(')')),
    };
    for (const QString &tsql : refused) {
        SCOPED_TRACE(tsql.left(60).toStdString());
        // Each case must fail with the nesting refusal at the start of its text, not with some
        // other failure.
        EXPECT_TRUE(failure(tsql).startsWith(refusal)) << failure(tsql).toStdString();
    }
    // T_ITEM still holds three rows, so the insert with 60000 parentheses wrote nothing.
    EXPECT_EQ(first(QStringLiteral("select count(*) from T_ITEM")), QStringLiteral("3"));
}

TEST_F(HostileInputTest, NulCharactersAndHexLiteralsAreRefusedWithTheEngineText)
{
    // Both texts are followed by a position, so only their starts are compared.
    const QString nul = QStringLiteral("The statement holds a NUL character at position");
    const QString hex = QStringLiteral("Not supported by the SQL engine: hexadecimal literal at position");
    // NUL appears inside a literal, inside an N literal and after the statement. Hex literals
    // appear in a select, a where clause, a set, values and an exec argument, written with both 0x
    // and 0X.
    const struct {
        QString tsql;
        QString error;
    } cases[] = {
        {QStringLiteral("select 'a") + QChar(0) + QStringLiteral("b' as X"), nul},
        {QStringLiteral("update T_ITEM set NAME=N'x") + QChar(0) + QStringLiteral("' where ID='1'"), nul},
        {QStringLiteral("select 1") + QChar(0), nul},
        {QStringLiteral("select 0x4142 as a"), hex},
        {QStringLiteral("select * from T_ITEM where NAME=0X4170706C65"), hex},
        {QStringLiteral("update T_ITEM set PIC=0x00ff where ID='1'"), hex},
        {QStringLiteral("insert into T_ITEM(ID) values(0x31)"), hex},
        {QStringLiteral("exec PRO_OPT 0x41"), hex},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tsql.toStdString());
        EXPECT_TRUE(failure(c.tsql).startsWith(c.error)) << failure(c.tsql).toStdString();
    }
    // Values bound as parameters carry a NUL whole.
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // A bound parameter keeps the NUL, and reading it back yields all three characters.
    db->execute(QStringLiteral("update T_ITEM set NOTE=:n where ID='2'"), {{QStringLiteral("n"), withNul}});
    EXPECT_EQ(db->query(QStringLiteral("select NOTE from T_ITEM where ID='2'")).rows.value(0).value(0).toString(),
              withNul);
    // Row '1' still has NAME Apple after the refused update that held a NUL.
    EXPECT_EQ(first(QStringLiteral("select NAME from T_ITEM where ID='1'")), QStringLiteral("Apple"));
}

}   // namespace
