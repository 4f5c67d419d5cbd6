// What a cloud session and the session-less directory call reach on a real
// tessvik-server.
#include "CloudFixture.h"

#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/LinkErrors.h"
#include "core/data/ServerProtocol.h"
#include "database/DirectoryDatabase.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"
#include "platform/net/HttpClient.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QList>

namespace {

// A session of an operator of the account on a server.
void OpenCloudSession(DBConnection &connection, int port, const QString &database, const QString &account,
                      const QString &code = QStringLiteral("001"), const QString &password = QStringLiteral("306142"))
{
    connection.Tag = 0;
    connection.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    connection.SetParam(QStringLiteral("Port"), QString::number(port));
    connection.SetParam(QStringLiteral("Database"), database);
    connection.SetParam(QStringLiteral("Account"), account);
    // The operator's code travels in the Password parameter and the operator's own password in
    // OperatorPassword. The defaults are operator 001 and its password, the administrator that
    // most tests here log in as.
    connection.SetParam(QStringLiteral("Password"), code);
    connection.SetParam(QStringLiteral("OperatorPassword"), password);
    // A refused login surfaces here as a thrown LoginRefusedError, which the refusal tests catch.
    // On success the connection is left open for a DBPkg to use.
    connection.Open();
}

// The rows of a directory answer; -1 when it is no sound answer.
int LoadRows(const RawAnswer &answer, DataSet &rows)
{
    QByteArray packet;
    QString error;
    // A sound answer has HTTP 200 and exactly two fields: an empty first field (no error text) and
    // a second field that decompresses and loads as a data packet. A sound answer with no matching
    // row returns 0, not -1, so callers can tell "nothing found" apart from "refused or broken".
    if (answer.status != 200 || answer.fields.size() != 2 || !answer.fields[0].isEmpty()
        || !DecompressPacket(answer.fields[1], packet) || !LoadDataPacket(packet, rows, error))
        return -1;
    return rows.RecordCount();
}

// For checks that only need how many rows came back; it still gives -1 for an answer that is not
// sound.
int RowCount(const RawAnswer &answer)
{
    DataSet rows;
    return LoadRows(answer, rows);
}

// Posts the two packed fields, account then database type, with no login token. The default type
// is the one the seeded directory rows carry, so any other type finds nothing (see the "OTHER"
// check below).
RawAnswer AskDirectory(int port, const QByteArray &account, const QByteArray &dbType = "PV_TESSVIK")
{
    return RawPost(port, QStringLiteral("/directory"), ServerProtocol::PackFields({account, dbType}));
}

// Every statement the isolation rules refuse must carry this text in its error, whatever the
// reason it was refused.
const QString kRefused = QStringLiteral("The session is bound to another database");

}   // namespace

TEST_F(CloudServersTest, ASessionOfAnAccountReachesOnlyItsOwnDirectoryRows)
{
    DBConnection connection;
    OpenCloudSession(connection, port1, kDatabaseA, kAccountA);
    DBPkg db;
    db.SetConn(&connection);
    // The one log insert the session may write. The cases below reuse it with only the account or
    // only the remark swapped, and both variants must be refused.
    const QString logA = QStringLiteral("insert into [PV_YUNINFO].DBO.T_L_LOG(IP,COMPNAME,DBTYPE,ACCOUNTID,REMARK) "
                                        "VALUES ('127.0.0.1','pc','PV_TESSVIK','A001','登陆会员云端')");
    // The one directory update the session may run: exactly these WeChat columns, on its own CODE.
    // Retargeting it to B001 or adding ServerIP to it must be refused.
    const QString weiXin = QStringLiteral(
        "update PV_YUNINFO.dbo.T_L_DBINFO set AppClientLevel='L1',LASTTOKENUPDATE=getdate(),TOKEN='',APPID='wx',"
        "APPTOKEN='t',APPURL='u',APPAllowRegister=1,AppCodeBind=0,WinXinShop='S',WeiXinPhone='p',WeiXinAddress='a',"
        "WeiXinPri='',WeiXinContactUs='',WeiXinAboutUs='' where CODE='A001'");
    // query picks DBSQL, which fills a data set, over doSQL, which runs a statement. rows is the
    // expected row count for queries and 0 for accepted statements. For example, the same select
    // of A's own row passes as a query but is refused when sent through doSQL.
    struct Case {
        const char *what;
        bool query;
        QString sql;
        int rows;   // -1: refused
    } cases[] = {
        {"own directory row", true, "select * from PV_YUNINFO.dbo.T_L_DBINFO where CODE='A001'", 1},
        {"spelled otherwise", true, "SELECT *  FROM [pv_yuninfo].[DBO].[t_l_dbinfo] WHERE code = N'a001' -- x", 1},
        {"own notices", true, "select * from [PV_YUNINFO].dbo.[FUN_T_L_WEIXIN_MSG]('A001') where TYPE='SPXF'", 1},
        {"B's row", true, "select * from PV_YUNINFO.dbo.T_L_DBINFO where CODE='B001'", -1},
        {"B's notices", true, "select * from [PV_YUNINFO].dbo.[FUN_T_L_WEIXIN_MSG]('B001') where TYPE='SPXF'", -1},
        {"every row", true, "select * from PV_YUNINFO.dbo.T_L_DBINFO where CODE='A001' or 1=1", -1},
        {"a second statement", true,
         "select * from PV_YUNINFO.dbo.T_L_DBINFO where CODE='A001'; select * from PV_YUNINFO.dbo.T_L_LOG", -1},
        {"the log", true, "select * from PV_YUNINFO.dbo.T_L_LOG", -1},
        {"the notice table", true, "select * from PV_YUNINFO.dbo.T_L_WEIXIN_MSG", -1},
        {"B's database", true, "select * from TESSVIK_B.dbo.T_L_EMPLOY", -1},
        {"master", true, "select * from master.dbo.sysdatabases", -1},
        {"master's catalogue by its bare name", true, "select name from [sysdatabases]", -1},
        {"an attach", false, "exec sp_attach_db [X], @filename1=N'TESSVIK_A.mdf'", -1},
        {"own row as a statement", false, "select * from PV_YUNINFO.dbo.T_L_DBINFO where CODE='A001'", -1},
        {"directory changed", false, "update PV_YUNINFO.dbo.T_L_DBINFO set ServerIP='10.0.0.1' where CODE='A001'", -1},
        {"log row for B", false, QString(logA).replace("'A001'", "'B001'"), -1},
        {"log row of another text", false, QString(logA).replace("登陆会员云端", "x"), -1},
        {"log deleted", false, "delete from PV_YUNINFO.dbo.T_L_LOG", -1},
        {"own log row", false, logA, 0},
        {"own WeChat settings", false, weiXin, 0},
        {"B's WeChat settings", false, QString(weiXin).replace("CODE='A001'", "CODE='B001'"), -1},
        {"WeChat settings and the server", false,
         QString(weiXin).replace("AppCodeBind=0", "AppCodeBind=0,ServerIP='x'"), -1},
    };
    // The cases run in order on one session, so a case that is wrongly accepted can change what
    // the checks after the loop see.
    for (const Case &c : cases) {
        QString error;
        const bool ok = c.query ? db.DBSQL(c.sql, error) : db.doSQL(c.sql, error);
        // A refusal must both fail and carry kRefused; a failure for some other reason, such as an
        // SQL error, does not count as a refusal.
        if (c.rows < 0) {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_TRUE(error.contains(kRefused)) << c.what << ": " << error.toStdString();
            continue;
        }
        ASSERT_TRUE(ok) << c.what << ": " << error.toStdString();
        if (c.query) {
            EXPECT_EQ(db.GetDS()->RecordCount(), c.rows) << c.what;
        }
    }
    // Straight in the directory files: exactly one log row, A001's, so neither refused log insert
    // left a row. ServerIP keeps its seeded value, and only one row has WinXinShop set, so B's
    // WeChat update never landed.
    EXPECT_EQ(Count(data1, DirectoryDatabase::kName, "select count(*) from T_L_LOG"), 1);
    EXPECT_EQ(Count(data1, DirectoryDatabase::kName, "select count(*) from T_L_LOG where ACCOUNTID='A001'"), 1);
    EXPECT_EQ(Scalar(data1, DirectoryDatabase::kName, "select ServerIP from T_L_DBINFO where CODE='A001'"),
              "127.0.0.1");
    EXPECT_EQ(Scalar(data1, DirectoryDatabase::kName, "select WinXinShop from T_L_DBINFO where CODE='A001'"), "S");
    EXPECT_EQ(Count(data1, DirectoryDatabase::kName, "select count(*) from T_L_DBINFO where WinXinShop is not null"),
              1);
    // The row the session reads is its own database's.
    QString error;
    ASSERT_TRUE(db.DBSQL("select * from PV_YUNINFO.dbo.T_L_DBINFO where CODE='A001'", error));
    // DBName comes back in lower case, so it is compared against kDatabaseA lowered.
    EXPECT_EQ(db.GetDS()->FieldByName("DBName").AsString(), kDatabaseA.toLower());
    EXPECT_EQ(db.GetDS()->FieldByName("HideMenu").AsInteger(), 1);
}

// The WeChat notice's query of its directory function, as the desktop sends
// it after a sale, runs for any operator of the account: the function is
// open to every operator, its rows only the session's account's.
TEST_F(CloudServersTest, TheWeChatNoticeReadsItsDirectoryFunctionForEveryOperator)
{
    // Adds a second operator, A1, with a PWDENCRYPT-hashed password and ISSTOP 0, so the loop can
    // compare it with the administrator 001.
    SqlServer(data1.path())
        .connect(kDatabaseA)
        ->execute("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP) values('101', 'A1', 'Clerk', "
                  "PWDENCRYPT('PA'), 0)");
    // Each operator opens its own session; both must get the same single row from the function
    // call.
    for (const auto &[code, password] : {std::pair{"001", "306142"}, std::pair{"A1", "PA"}}) {
        DBConnection connection;
        OpenCloudSession(connection, port1, kDatabaseA, kAccountA, QLatin1String(code), QLatin1String(password));
        DBPkg db;
        db.SetConn(&connection);
        QString error;
        ASSERT_TRUE(db.DBSQL("select * from [PV_YUNINFO].dbo.[FUN_T_L_WEIXIN_MSG]('A001') where TYPE='SPXF'", error))
            << code << ": " << error.toStdString();
        ASSERT_EQ(db.GetDS()->RecordCount(), 1) << code;
        EXPECT_EQ(db.GetDS()->FieldByName("ADDRESS").AsString(), QStringLiteral("http://127.0.0.1:9/a?"));
    }
}

TEST_F(CloudServersTest, ANetworkLoginOnADirectorysServerIsRefusedWithItsReason)
{
    DBConnection connection;
    try {
        // An empty account makes this a network login rather than a cloud login, and the
        // directory's server refuses that kind outright.
        OpenCloudSession(connection, port1, kDatabaseA, QString());
        ADD_FAILURE() << "a login without an account opened a session";
    } catch (const LoginRefusedError &e) {
        // The refusal has to say why (cloud accounts only), not just fail.
        EXPECT_TRUE(e.Message().contains("cloud accounts only")) << e.Message().toStdString();
    }
}

TEST_F(CloudServersTest, CloudLoginsNeedTheDirectoryToPlaceTheAccountInTheDatabase)
{
    // accepted tells whether Open must return or throw LoginRefusedError. The database name
    // matches regardless of letter case, but the account must be the one the directory places in
    // that database on that port. A blank account, the directory database itself and a wrong
    // password are all refused.
    struct Case {
        const char *what;
        int port;
        QString database;
        QString account;
        QString password;
        bool accepted;
    } cases[] = {
        {"A in its database, in any letter case", port1, "tessvik_a", kAccountA, "306142", true},
        {"B on its own server", port2, kDatabaseB, kAccountB, "306142", true},
        {"B's account naming A's database", port1, kDatabaseA, kAccountB, "306142", false},
        {"A's account on B's server", port2, kDatabaseB, kAccountA, "306142", false},
        {"the directory itself", port1, DirectoryDatabase::kName, kAccountA, "306142", false},
        {"an empty account", port1, kDatabaseA, QString(" "), "306142", false},
        {"a wrong password", port1, kDatabaseA, kAccountA, "306143", false},
    };
    for (const Case &c : cases) {
        DBConnection connection;
        if (c.accepted) {
            EXPECT_NO_THROW(OpenCloudSession(connection, c.port, c.database, c.account, "001", c.password)) << c.what;
        } else {
            EXPECT_THROW(OpenCloudSession(connection, c.port, c.database, c.account, "001", c.password),
                         LoginRefusedError)
                << c.what;
        }
    }
}

TEST_F(CloudServersTest, TheSessionlessCallAnswersOneAccountsRowAndRunsNoSql)
{
    // Adds a column the answer should not carry and fills it in. If the directory call selected
    // every column, LATER would show up in the column list checked below.
    SqlServer(data1.path())
        .connect(DirectoryDatabase::kName)
        ->executeNative("ALTER TABLE T_L_DBINFO ADD COLUMN LATER TEXT");
    SqlServer(data1.path()).connect(DirectoryDatabase::kName)->execute("update T_L_DBINFO set LATER='later'");
    DataSet row;
    ASSERT_EQ(LoadRows(AskDirectory(port1, "A001"), row), 1);
    EXPECT_EQ(row.FieldByName("DBName").AsString(), "tessvik_a");
    // The port is stored per account, so A's row names port1, the server this test asked.
    EXPECT_EQ(row.FieldByName("ServerPort").AsString(), QString::number(port1));
    EXPECT_EQ(row.FieldByName("HINT").AsString(), kHintA);
    // Only what the cloud login reads: never the WeChat secrets, nor a column added later.
    QStringList columns;
    for (const FieldDef &field : row.Fields())
        columns << field.name;
    EXPECT_EQ(columns,
              (QStringList{"CODE", "DBTYPE", "ServerIP", "ServerPort", "DBName", "UPDATEURL", "UPDATEFILE", "HINT"}));

    // Unknown, quote-injecting, statement-injecting and empty accounts must each give a sound
    // answer with 0 rows, not -1, which shows the account is matched as a value.
    for (const QByteArray &account : {QByteArray("nobody"), QByteArray("A001' or '1'='1"),
                                      QByteArray("A001'; delete from T_L_DBINFO; --"), QByteArray()})
        EXPECT_EQ(RowCount(AskDirectory(port1, account)), 0) << account.constData();
    EXPECT_EQ(RowCount(AskDirectory(port1, "A001", "OTHER")), 0);
    // The table still has its two seeded rows, so the delete hidden in the third account never
    // ran.
    EXPECT_EQ(Count(data1, DirectoryDatabase::kName, "select count(*) from T_L_DBINFO"), 2);

    // A one-field body is malformed, so the server answers 400 without any directory lookup.
    EXPECT_EQ(RawPost(port1, QStringLiteral("/directory"), ServerProtocol::PackFields({"A001"})).status, 400);
    // A plain GET on the same path answers 200, unlike the malformed POST.
    EXPECT_EQ(HttpClient().Get(QStringLiteral("http://127.0.0.1:%1/directory").arg(port1)).status, 200);
}

TEST_F(CloudServersTest, RefusedCloudLoginsAndStatementsAreLoggedWithAccountAndAddressButNoPassword)
{
    DBConnection refused;
    // The refused login uses a password that appears nowhere else, so its absence from the log can
    // be checked on its own.
    EXPECT_THROW(OpenCloudSession(refused, port1, kDatabaseA, kAccountB, "001", "Secret-B"), LoginRefusedError);
    DBConnection session;
    OpenCloudSession(session, port1, kDatabaseA, kAccountA, "001", "306142");
    DBPkg db;
    db.SetConn(&session);
    QString error;
    // One reference to another database (master) and two to the engine's own tables are refused;
    // the sysobjects query is accepted.
    EXPECT_FALSE(db.DBSQL("select * from master.dbo.sysdatabases", error));
    EXPECT_FALSE(db.DBSQL("select * from pragma_database_list", error));
    EXPECT_FALSE(db.DBSQL("select name from sqlite_master", error));
    EXPECT_TRUE(db.DBSQL("select name from sysobjects where xtype='U'", error)) << error.toStdString();
    QByteArray log;
    // The server writes its log to stderr. Reading goes on in 100 ms waits until the last expected
    // line shows up or 5 seconds pass, so a slow server does not fail the checks below.
    for (QDeadlineTimer deadline(5000); !log.contains("names the engine's own tables") && !deadline.hasExpired();) {
        server1->process().waitForReadyRead(100);
        log += server1->process().readAllStandardError();
    }
    // Each log line carries the client address, the database and the account, followed by the
    // reason for the refusal.
    EXPECT_TRUE(log.contains("127.0.0.1 login db=TESSVIK_A account=B001 refused")) << log.toStdString();
    EXPECT_TRUE(log.contains("account=A001 refused: names another database")) << log.toStdString();
    EXPECT_TRUE(log.contains("account=A001 refused: names the engine's own tables")) << log.toStdString();
    // Neither password used in this test may appear in the log, whether the login was refused or
    // accepted.
    EXPECT_FALSE(log.contains("Secret-B"));
    EXPECT_FALSE(log.contains("306142"));
}

TEST_F(CloudServersTest, TheWeChatSecretsReachOnlyAnOperatorHoldingTheWeChatSettingsPrivilege)
{
    // Seeds the three secrets in A's row, so each operator's read shows whether they are passed
    // through or blanked.
    SqlServer(data1.path())
        .connect(DirectoryDatabase::kName)
        ->execute("update T_L_DBINFO set APPSERCET='s3cret', APPTOKEN='tok', TOKEN='tk' where CODE='A001'");
    const auto shopA = SqlServer(data1.path()).connect(kDatabaseA);
    shopA->execute(
        "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP) values('E5', '005', 'x', PWDENCRYPT('P5'), 0)");
    shopA->execute(
        "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP) values('E6', '006', 'y', PWDENCRYPT('P6'), 0)");
    // Only 006 gets the TfrmF_WeiXin privilege row; 005 has none.
    shopA->execute("insert into T_L_USERPRI(ID, USERID, PRI) values('P6', 'E6', 'TfrmF_WeiXin')");
    const QString ownRow = "select * from PV_YUNINFO.dbo.T_L_DBINFO where CODE='A001'";
    const QString update = "update PV_YUNINFO.dbo.T_L_DBINFO set AppClientLevel='L1',LASTTOKENUPDATE=getdate(),"
                           "TOKEN='',APPID='wx',APPSERCET='mine',APPTOKEN='t',APPURL='u',APPAllowRegister=1,"
                           "AppCodeBind=0,WinXinShop='S',WeiXinPhone='p',WeiXinAddress='a',WeiXinPri='',"
                           "WeiXinContactUs='',WeiXinAboutUs='' where CODE='A001'";
    // secrets is the read of APPSERCET, APPTOKEN and TOKEN joined by "/". The order matters: 001's
    // expected "mine/t/" is what 006's update saved, and the APPID check for 005 relies on 005
    // running before 006 writes 'wx'.
    const struct {
        const char *code;
        const char *password;
        QString secrets;   // as read
        bool writes;
    } cases[] = {{"005", "P5", "//", false},
                 {"006", "P6", "s3cret/tok/tk", true},   // holds the WeChat settings' privilege
                 {"001", "306142", "mine/t/", true}};   // the administrator reads 006's save
    for (const auto &c : cases) {
        DBConnection connection;
        OpenCloudSession(connection, port1, kDatabaseA, kAccountA, c.code, c.password);
        DBPkg db;
        db.SetConn(&connection);
        QString error;
        ASSERT_TRUE(db.DBSQL(ownRow, error)) << c.code << ": " << error.toStdString();
        const auto field = [&db](const char *name) { return db.GetDS()->FieldByName(name).AsString(); };
        EXPECT_EQ(field("APPSERCET") + "/" + field("APPTOKEN") + "/" + field("TOKEN"), c.secrets) << c.code;
        // HideMenu reads the same for every operator, whether or not they hold the privilege.
        EXPECT_EQ(field("HideMenu"), "1") << c.code;
        EXPECT_EQ(db.doSQL(update, error), c.writes) << c.code << ": " << error.toStdString();
        if (!c.writes) {
            // The refused update must carry the no-rights message and leave APPID at its seeded
            // empty value.
            EXPECT_TRUE(error.contains("您无权限执行此操作！")) << error.toStdString();
            EXPECT_EQ(Scalar(data1, DirectoryDatabase::kName, "select APPID from T_L_DBINFO where CODE='A001'"), "");
        }
    }
}
