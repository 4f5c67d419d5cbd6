// One tessvik-server holding the cloud directory and two accounts' databases,
// reached from outside as a hostile or unlucky peer would.
#include "CloudFixture.h"

#include "appserver/AppServer.h"
#include "core/data/ServerProtocol.h"
#include "database/DirectoryDatabase.h"
#include "database/ShopDatabase.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "support/Waits.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

namespace {

const QString kShopA = QStringLiteral("SHOP_A");
const QString kShopB = QStringLiteral("SHOP_B");
const QByteArray kAccountA = "A001";
const QByteArray kAccountB = "B002";
const QByteArray kLoginRefused = "Login refused: unknown database, operator or password";

// The rows of a GetData_D answer; false when it is no sound answer.
bool LoadAnswerRows(const RawAnswer &answer, DataSet &rows)
{
    QByteArray packet;
    QString error;
    return answer.status == 200 && answer.fields.size() == 3 && answer.fields[0].isEmpty()
           && DecompressPacket(answer.fields[2], packet) && LoadDataPacket(packet, rows, error);
}

}   // namespace

// A001 on SHOP_A and B002 on SHOP_B, both on this one server of 8 workers,
// which logs to Server.log in the data folder.
class CloudAccountsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShopDatabase::RegisterRoutines();
        ASSERT_TRUE(data.isValid());
        InstallCopy(data, DirectoryDatabase::kShippedFile, DirectoryDatabase::kName);
        InstallCopy(data, ShopDatabase::kShippedFile, kShopA);
        InstallCopy(data, ShopDatabase::kShippedFile, kShopB);
        // As a run folder is laid out: the shipped database is there too.
        InstallCopy(data, ShopDatabase::kShippedFile, ShopDatabase::kName);
        AddAccountRow(data, QString::fromLatin1(kAccountA), 0, kShopA, QStringLiteral("hint A"), 1);
        AddAccountRow(data, QString::fromLatin1(kAccountB), 0, kShopB, QString(), 0);
        server = std::make_unique<ServerProcess>(data.path(), 0, QStringList{"--threads", "8", "--log", LogFile()});
        port = server->Start();
        ASSERT_GT(port, 0);
    }

    QString LogFile() const { return data.filePath(QStringLiteral("Server.log")); }
    QString Log() const
    {
        QFile file(LogFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // A change made by tessvik-sql, another process, while the server runs.
    void Outside(const QString &database, const QString &sql) const
    {
        QProcess tool;
        tool.start(QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik-sql"),
                   {"-d", data.path(), "-D", database, "-Q", sql});
        ASSERT_TRUE(tool.waitForFinished(kProcessWaitMs));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    }

    RawAnswer Login(const QByteArray &database, const QByteArray &account, const QByteArray &code = "001",
                    const QByteArray &password = "306142") const
    {
        QList<QByteArray> fields{database, code, password};
        if (!account.isNull())
            fields << account;
        return RawPost(port, QStringLiteral("/login"), ServerProtocol::PackFields(fields));
    }

    // A session token of the account's operator; empty when refused.
    QByteArray Token(const QByteArray &database, const QByteArray &account, const QByteArray &code = "001",
                     const QByteArray &password = "306142") const
    {
        const RawAnswer answer = Login(database, account, code, password);
        return answer.status == 200 ? answer.fields.value(0) : QByteArray();
    }

    RawAnswer Call(const QByteArray &token, const char *method, const QByteArray &database, const QString &sql)
    {
        return RawPost(port, QStringLiteral("/method/") + QLatin1String(method),
                       ServerProtocol::PackFields({database, sql.toUtf8()}), token,
                       QByteArrayLiteral("request-") + QByteArray::number(++requests));
    }

    QTemporaryDir data;
    std::unique_ptr<ServerProcess> server;
    int port = 0;
    int requests = 0;
};

// Refused cloud logins, sessions on every worker, a login to master, then an
// operator's password changed by another program: every worker answers the
// new password, and every read succeeds.
TEST_F(CloudAccountsTest, EveryWorkerSeesAPasswordChangedFromOutside)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(Login("SHOP_A", kAccountA, "001", "wrong").status, 401);
        EXPECT_EQ(Login("SHOP_A", kAccountB).status, 401);
        EXPECT_EQ(Login("SHOP_B", "NOBODY").status, 401);
    }
    for (int i = 0; i < 16; ++i) {
        const QByteArray token = Token("SHOP_A", kAccountA);
        EXPECT_FALSE(token.isEmpty());
        EXPECT_EQ(Call(token, "GetData_D", "SHOP_A", "select ID from T_L_EMPLOY").status, 200);
        EXPECT_EQ(
            Call(token, "GetData_D", "SHOP_A", "select * from PV_YUNINFO.dbo.T_L_DBINFO where CODE='A001'").status,
            200);
        EXPECT_EQ(Call(token, "Execsql_D", "SHOP_A", "update T_L_SHOP set NAME=NAME where 1=0").status, 200);
    }
    // No session on the server's catalogue, and nothing written into it.
    EXPECT_EQ(Login("master", QByteArray()).status, 401);
    EXPECT_EQ(Login("MASTER", kAccountA).status, 401);
    EXPECT_TRUE(SqlServer(data.path())
                    .connect(QStringLiteral("master"))
                    ->query("select name from sysobjects where name='T_S_REQUESTDONE'")
                    .rows.isEmpty());
    Outside(kShopA, "update T_L_EMPLOY set PASSWORD=PWDENCRYPT('NEWPASS') where CODE='001'");
    // The outside program knew the server's connections were there: it left
    // their journal in place instead of checkpointing and deleting it under them.
    EXPECT_TRUE(QFile::exists(data.filePath(QStringLiteral("SHOP_A.mdf-wal"))));
    for (int i = 0; i < 16; ++i) {
        const RawAnswer login = Login("SHOP_A", kAccountA, "001", "newpass");
        EXPECT_EQ(login.status, 200) << i << ": " << login.fields.value(0).toStdString();
        const RawAnswer read = Call(login.fields.value(0), "GetData_D", "SHOP_A", "select ID from T_L_EMPLOY");
        DataSet rows;
        EXPECT_TRUE(LoadAnswerRows(read, rows))
            << i << ": " << read.status << " " << read.fields.value(0).toStdString();
    }
}

TEST_F(CloudAccountsTest, SqlitesOwnTablesAndPragmaFunctionsAreRefusedWithAClearText)
{
    const QByteArray token = Token("SHOP_A", kAccountA);
    ASSERT_FALSE(token.isEmpty());
    for (const char *sql :
         {"select * from pragma_database_list", "select * from sqlite_master", "SELECT name FROM [SQLITE_SCHEMA]",
          "select * from main.\"sqlite_master\"", "select * from 'sqlite_master'",
          "select count(*) from Pragma_Table_Info('T_L_EMPLOY')", "select * from sqlite_temp_master"}) {
        const RawAnswer answer = Call(token, "GetData_D", "SHOP_A", QString::fromUtf8(sql));
        EXPECT_EQ(answer.status, 403) << sql;
        EXPECT_EQ(answer.fields.value(0), "SQLite's own tables and pragma functions are not served")
            << sql << ": " << answer.fields.value(0).toStdString();
    }
    // What the T-SQL front makes of its own catalogue keeps working.
    DataSet rows;
    EXPECT_TRUE(LoadAnswerRows(
        Call(token, "GetData_D", "SHOP_A", "select name from sysobjects where name='T_L_EMPLOY'"), rows));
    EXPECT_EQ(rows.RecordCount(), 1);
}

TEST_F(CloudAccountsTest, ServerLogNamesTheAccountAndPeerOfEachRefusalButNoPassword)
{
    EXPECT_EQ(Login("SHOP_A", kAccountA, "001", "Wrong-Pass-77").status, 401);
    EXPECT_EQ(Login("SHOP_A", kAccountB, "001", "Other-Pass-88").status, 401);
    const QByteArray token = Token("SHOP_A", kAccountA);
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(Call(token, "GetData_D", "SHOP_A", "select * from SHOP_B.dbo.T_L_EMPLOY").status, 403);
    EXPECT_EQ(Call(token, "GetData_D", "SHOP_A", "select * from sqlite_master").status, 403);
    server.reset();   // the log is whole once the server is gone
    const QString log = Log();
    EXPECT_TRUE(log.contains("127.0.0.1 login db=SHOP_A account=A001 refused")) << log.toStdString();
    EXPECT_TRUE(log.contains("127.0.0.1 login db=SHOP_A account=B002 refused")) << log.toStdString();
    EXPECT_TRUE(log.contains(
        QRegularExpression("127\\.0\\.0\\.1 GetData_D op=-1 account=A001 refused: names another database")));
    EXPECT_TRUE(log.contains(
        QRegularExpression("127\\.0\\.0\\.1 GetData_D op=-1 account=A001 refused: names the engine's own")));
    for (const char *password : {"Wrong-Pass-77", "WRONG-PASS-77", "Other-Pass-88", "306142"})
        EXPECT_FALSE(log.contains(QLatin1String(password), Qt::CaseInsensitive)) << password;
}

TEST_F(CloudAccountsTest, TheEngineAloneKeepsAnAccountInItsDatabase)
{
    server.reset();   // the folder is held by one server at a time
    ServerConfig config;
    config.dataFolder = data.path();
    config.port = 0;
    config.threads = 2;
    config.logFile = data.filePath(QStringLiteral("InProcess.log"));
    config.checksNamesByText = false;
    AppServer textCheckOff(config);
    QString error;
    ASSERT_TRUE(textCheckOff.Start(error)) << error.toStdString();
    port = textCheckOff.Port();
    const QByteArray token = Token("SHOP_A", kAccountA);
    ASSERT_FALSE(token.isEmpty());
    struct Case {
        const char *method;
        const char *sql;
        const char *refusal;
    } cases[] = {
        {"GetData_D", "select * from SHOP_B.dbo.T_L_EMPLOY", "cannot be reached from this connection"},
        {"GetData_D", "select CODE from [shop_b]..[T_L_EMPLOY]", "cannot be reached from this connection"},
        {"GetData_D", "select * from master.dbo.sysdatabases", "cannot be reached from this connection"},
        {"Execsql_D", "update SHOP_B.dbo.T_L_EMPLOY set NAME='x'", "cannot be reached from this connection"},
        {"Execsql_D", "exec sp_attach_db [X], @filename1=N'SHOP_B.mdf'", "cannot run on a connection that serves only"},
    };
    for (const Case &c : cases) {
        const RawAnswer answer = Call(token, c.method, "SHOP_A", QString::fromUtf8(c.sql));
        EXPECT_EQ(answer.status, 200) << c.sql;
        EXPECT_TRUE(answer.fields.value(0).contains(c.refusal))
            << c.sql << ": " << answer.fields.value(0).toStdString();
    }
    DataSet rows;
    EXPECT_TRUE(LoadAnswerRows(Call(token, "GetData_D", "SHOP_A", "select CODE from SHOP_A.dbo.T_L_EMPLOY"), rows));
    // The engine's catalogue of databases shows the connection's own alone.
    DataSet catalogue;
    ASSERT_TRUE(LoadAnswerRows(Call(token, "GetData_D", "SHOP_A", "select name from sysdatabases"), catalogue));
    ASSERT_EQ(catalogue.RecordCount(), 1);
    EXPECT_EQ(catalogue.FieldByName("name").AsString().toUpper(), kShopA);
    const auto shopB = SqlServer(data.path()).connect(kShopB);
    EXPECT_EQ(shopB->query("select count(*) from T_L_EMPLOY where NAME='x'").rows.value(0).value(0).toInt(), 0);
}

// Only a login the directory places reaches a database of a cloud server:
// neither the shipped database nor an account's database opens to a login
// without its account. Each account's own login works and writes its own
// database alone.
TEST_F(CloudAccountsTest, ACloudServerOpensOnlyCloudSessions)
{
    const QByteArray cloudOnly = "Login refused: this server serves cloud accounts only; log in with the account";
    struct Case {
        const char *what;
        QByteArray database;
        QByteArray account;   // null: the three-field login of network mode
        QByteArray refusal;
    } refused[] = {
        {"the shipped database, no account", "PV_TESSVIK", QByteArray(), cloudOnly},
        {"an account's database, no account", "SHOP_B", QByteArray(), cloudOnly},
        {"an empty account", "SHOP_A", "", cloudOnly},
        {"a blank account", "SHOP_A", "  ", cloudOnly},
        {"the shipped database under an account", "PV_TESSVIK", kAccountA, kLoginRefused},
    };
    for (const Case &c : refused) {
        const RawAnswer answer = Login(c.database, c.account);
        EXPECT_EQ(answer.status, 401) << c.what;
        EXPECT_EQ(answer.fields.value(0), c.refusal) << c.what;
    }

    const struct {
        QByteArray database;
        QByteArray account;
        QByteArray other;
    } accounts[] = {{"SHOP_A", kAccountA, "SHOP_B"}, {"SHOP_B", kAccountB, "SHOP_A"}};
    for (const auto &a : accounts) {
        const QByteArray token = Token(a.database, a.account);
        ASSERT_FALSE(token.isEmpty()) << a.account.constData();
        DataSet rows;
        EXPECT_TRUE(LoadAnswerRows(Call(token, "GetData_D", a.database, "select CODE from T_L_EMPLOY"), rows));
        EXPECT_GT(rows.RecordCount(), 0);
        const RawAnswer write = Call(token, "Execsql_D", a.database,
                                     QStringLiteral("update T_L_SHOP set NAME='%1'").arg(QLatin1String(a.account)));
        EXPECT_EQ(write.status, 200);
        EXPECT_EQ(write.fields.value(0), QByteArray()) << write.fields.value(0).toStdString();
    }
    for (const auto &a : accounts) {
        const auto shop = SqlServer(data.path()).connect(QString::fromLatin1(a.database));
        EXPECT_EQ(shop->query("select count(*) from T_L_SHOP where NAME<>'" + QString::fromLatin1(a.account) + "'")
                      .rows.value(0)
                      .value(0)
                      .toInt(),
                  0)
            << a.database.constData();
    }
    const auto shipped = SqlServer(data.path()).connect(ShopDatabase::kName);
    EXPECT_EQ(
        shipped->query("select count(*) from T_L_SHOP where NAME in ('A001','B002')").rows.value(0).value(0).toInt(),
        0);
    server.reset();
    EXPECT_TRUE(Log().contains("127.0.0.1 login db=PV_TESSVIK refused: no account on a cloud server"))
        << Log().toStdString();
}

// A statement on the directory is logged with the directory's name; the
// session-less directory call refuses a NUL as the login does and names the
// account it was asked for.
TEST_F(CloudAccountsTest, TheLogNamesTheDatabaseAStatementRanOnAndTheAccountTheDirectoryWasAskedFor)
{
    const QByteArray token = Token("SHOP_A", kAccountA);
    ASSERT_FALSE(token.isEmpty());
    EXPECT_EQ(Call(token, "GetData_D", "SHOP_A", "select * from PV_YUNINFO.dbo.T_L_DBINFO where CODE='A001'").status,
              200);
    EXPECT_EQ(Call(token, "GetData_D", "SHOP_A", "select CODE from T_L_EMPLOY").status, 200);
    const RawAnswer nul = RawPost(port, QStringLiteral("/directory"),
                                  ServerProtocol::PackFields({QByteArray("A001\0' or 1=1", 13), "PV_TESSVIK"}));
    EXPECT_EQ(nul.status, 400);
    EXPECT_EQ(nul.fields.value(0), "Request refused: a field holds a NUL character");
    EXPECT_EQ(RawPost(port, QStringLiteral("/directory"), ServerProtocol::PackFields({"B002", "PV_TESSVIK"})).status,
              200);
    server.reset();
    const QString log = Log();
    EXPECT_TRUE(log.contains(QRegularExpression("GetData_D id=\\S+ op=-1 db=PV_YUNINFO ran .*T_L_DBINFO")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QRegularExpression("GetData_D id=\\S+ op=-1 db=SHOP_A ran .*T_L_EMPLOY")))
        << log.toStdString();
    EXPECT_TRUE(log.contains("127.0.0.1 directory refused: a field holds a NUL character")) << log.toStdString();
    EXPECT_TRUE(log.contains("127.0.0.1 directory row account=B002")) << log.toStdString();
}

// The twin: a server without the directory opens the network login's
// three-field sessions as before.
TEST(PlainServerTest, ANetworkLoginWorksOnAServerWithoutTheDirectory)
{
    ShopDatabase::RegisterRoutines();
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    InstallCopy(data, ShopDatabase::kShippedFile, ShopDatabase::kName);
    ServerProcess server(data.path(), 0);
    const int port = server.Start();
    ASSERT_GT(port, 0);
    const QByteArray token = RawLogin(port);
    ASSERT_FALSE(token.isEmpty());
    DataSet rows;
    EXPECT_TRUE(
        LoadAnswerRows(RawPost(port, QStringLiteral("/method/GetData_D"),
                               ServerProtocol::PackFields({"PV_TESSVIK", "select CODE from T_L_EMPLOY"}), token),
                       rows));
    EXPECT_GT(rows.RecordCount(), 0);
}

// An account taken out of the directory, or moved to another database by its
// DBName, keeps no session there: its next call ends it, and no new login
// opens one. The other account works on.
TEST_F(CloudAccountsTest, AnAccountThatLeftTheDirectoryCannotCallAgain)
{
    const struct {
        QByteArray account;
        QByteArray database;
        const char *change;
    } cases[] = {
        {kAccountA, "SHOP_A", "delete from T_L_DBINFO where CODE='A001'"},
        {kAccountB, "SHOP_B", "update T_L_DBINFO set DBName='SHOP_A' where CODE='B002'"},
    };
    const QByteArray other = Token("SHOP_B", kAccountB);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.change);
        const QByteArray token = Token(c.database, c.account);
        ASSERT_FALSE(token.isEmpty());
        EXPECT_EQ(Call(token, "GetData_D", c.database, "select ID from T_L_EMPLOY").status, 200);
        Outside(QString::fromLatin1(DirectoryDatabase::kName), QString::fromLatin1(c.change));
        EXPECT_EQ(Call(token, "GetData_D", c.database, "select ID from T_L_EMPLOY").status, 401);
        EXPECT_EQ(Call(token, "Execsql_D", c.database, "update T_L_SHOP set NAME=NAME where 1=0").status, 401);
        EXPECT_EQ(Login(c.database, c.account).status, 401);
        if (c.account == kAccountA) {
            EXPECT_EQ(Call(other, "GetData_D", "SHOP_B", "select ID from T_L_EMPLOY").status, 200);
        }
    }
    EXPECT_TRUE(Log().contains("ended: the directory no longer places the account"));
}
