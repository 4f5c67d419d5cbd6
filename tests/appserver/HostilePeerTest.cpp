// What the server does with peers that break its limits, reach past their
// database or outlive their operator.
#include "ServerFixture.h"

#include "appserver/MethodRunner.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "database/OperatorRoutines.h"
#include "database/ShopDatabase.h"
#include "platform/dataset/PacketCompression.h"
#include "platform/sqlengine/SqlConnection.h"

namespace {

// Packs the fields into the protocol's body format.
QByteArray Fields(const QList<QByteArray> &fields)
{
    return ServerProtocol::PackFields(fields);
}

// Builds a whole login request by hand with an exact Content-Length, so extra headers can be
// placed before it. The body fields are database, code and password.
QByteArray LoginRequest(const QByteArray &extraHeaders = {})
{
    const QByteArray body = Fields({ShopDatabase::kName, "001", "306142"});
    // extraHeaders must end in its own CRLF.
    return "POST /login HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders
           + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Takes the text between the first and second '$' as the iteration count. For example,
// "x$600000$y" gives 600000, and a hash without that part gives 0.
int Iterations(const QString &hash)
{
    return hash.section(QLatin1Char('$'), 1, 1).toInt();
}

}

TEST_F(AppServerTest, HeadersPastTheirLimitsOrDeadlineAreRefusedAndIdleConnectionsClosed)
{
    StopServer();
    ServerConfig config = Config();
    // Small limits, so each case below trips just one of them quickly.
    config.limits.maxHeaderBytes = 4096;
    config.limits.maxHeaderLines = 20;
    config.limits.headerDeadline = std::chrono::milliseconds(800);
    config.limits.keepAliveIdle = std::chrono::milliseconds(500);
    StartServer(config);
    // Thirty short lines pass the 20-line limit while staying far under 4096 bytes, so only the
    // line count can refuse them.
    QByteArray manyLines;
    for (int i = 0; i < 30; ++i)
        manyLines += "X-Line-" + QByteArray::number(i) + ": v\r\n";
    // The first two cases break the byte and line limits. The third never sends the blank line and
    // the fourth drops the last five body bytes, so both wait out the 800 ms deadline for a 408.
    const struct {
        const char *what;
        QByteArray request;
        const char *answer;
    } cases[] = {
        {"a header past the byte limit", LoginRequest("X-Big: " + QByteArray(6000, 'a') + "\r\n"), " 431 "},
        {"too many header lines", LoginRequest(manyLines), " 431 "},
        {"headers that stop coming", "POST /login HTTP/1.1\r\nHost: 127.0.0.1\r\n", " 408 "},
        {"a body that stops coming", LoginRequest().chopped(5), " 408 "},
    };
    for (const auto &c : cases) {
        RawPeer peer(port);
        ASSERT_TRUE(peer.Send(c.request)) << c.what;
        // ReadUntilClosed returns once the server closes after answering; the answer must start
        // with the case's status.
        EXPECT_TRUE(peer.ReadUntilClosed(5000).startsWith(QByteArray("HTTP/1.1") + c.answer)) << c.what;
    }
    // A kept-alive connection is answered, then closed once idle.
    RawPeer keptAlive(port);
    ASSERT_TRUE(keptAlive.Send(LoginRequest()));
    // The client never closes this connection, so its ending within 2 s comes from the 500 ms idle
    // limit.
    const QByteArray answer = keptAlive.ReadUntilClosed(2000);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 ")) << answer.left(200).toStdString();
    const QString log = home.readText("Server.log");
    EXPECT_TRUE(log.contains("refused 431: Request headers too large"));
    EXPECT_TRUE(log.contains("refused 408: Request not received in time"));
    // A fresh login still works after all the refusals.
    EXPECT_EQ(RawPost(port, "/login", Fields({ShopDatabase::kName, "001", "306142"})).status, 200);
}

TEST_F(AppServerTest, AMethodsBodyIsReadWholeWithinItsLimitAndDeadlineOrNothingRuns)
{
    StopServer();
    ServerConfig config = Config();
    // 256 KiB sits between the 200 KiB update that must run and the 300 KiB one that must be
    // refused.
    config.maxRequestBytes = 256 * 1024;
    config.limits.bodyDeadline = std::chrono::milliseconds(800);
    StartServer(config);
    const QByteArray token = RawLogin(port);
    ASSERT_FALSE(token.isEmpty());
    // Past the small bodies: read by the gate within the deadline and its floor rate.
    const auto update = [](qsizetype bytes) {
        // Pads the statement with a quoted run of x's so the SQL is exactly bytes long; the minus
        // one leaves room for the closing quote.
        const QByteArray sql = "update T_TEST set QTY=QTY+1 where ID='A' or NAME='";
        return Fields({ShopDatabase::kName, sql + QByteArray(bytes - sql.size() - 1, 'x') + "'"});
    };
    // An empty first field means the statement ran without error.
    const RawAnswer whole = RawPost(port, "/method/Execsql_D", update(200 * 1024), token, "large-0001");
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.fields.value(0), "");
    const RawAnswer tooLarge = RawPost(port, "/method/Execsql_D", update(300 * 1024), token, "large-0002");
    EXPECT_EQ(tooLarge.status, 413);
    EXPECT_EQ(tooLarge.fields.size(), 1);

    RawPeer stalled(port);
    const QByteArray body = update(200 * 1024);
    // Declares the full Content-Length but sends half the body, so the read stalls until the 800
    // ms body deadline.
    ASSERT_TRUE(stalled.Send("POST /method/Execsql_D HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token
                             + "\r\n" + ServerProtocol::kRequestIdHeader + ": large-0003\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\n\r\n" + body.left(body.size() / 2)));
    const QByteArray answer = stalled.ReadUntilClosed(5000);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 408 ")) << answer.left(100).toStdString();
    // The value holds only if the stalled half-body update never ran on top of the whole one.
    EXPECT_EQ(Count("select QTY from T_TEST where ID='A'"), 4);
}

TEST_F(AppServerTest, AStoppedOrDeletedOperatorsSessionEndsAtTheNextCall)
{
    // Each case takes operator C7 out of service a different way after it has a live session.
    const struct {
        const char *what;
        const char *change;
    } cases[] = {
        {"stopped", "update T_L_EMPLOY set ISSTOP=1 where CODE='C7'"},
        {"deleted", "delete from T_L_EMPLOY where CODE='C7'"},
    };
    const QByteArray select = Fields({ShopDatabase::kName, "select 1 as ONE"});
    for (const auto &c : cases) {
        // Inserts operator 107 only when it is missing, then clears ISSTOP, so each case starts
        // from a working C7 even after an earlier change.
        MainConn->Direct().execute("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP) select '107', 'C7', "
                                   "'Clerk', PWDENCRYPT('PC'), 0 where not exists (select 1 from T_L_EMPLOY where "
                                   "ID='107') update T_L_EMPLOY set ISSTOP=0 where CODE='C7'");
        const QByteArray token = RawLogin(port, "C7", "PC");
        ASSERT_FALSE(token.isEmpty()) << c.what;
        // A 200 here proves the token works before the change.
        EXPECT_EQ(RawPost(port, "/method/GetData_D", select, token, "before-" + QByteArray(c.what)).status, 200);
        MainConn->Direct().execute(c.change);
        // Confirms the change left no working C7.
        EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where CODE='C7' and ISNULL(ISSTOP,0)=0"), 0);
        EXPECT_EQ(RawPost(port, "/method/GetData_D", select, token, "after-" + QByteArray(c.what)).status, 401)
            << c.what;
        // Ended, not only refused once: a working operator again does not bring it back.
        MainConn->Direct().execute("update T_L_EMPLOY set ISSTOP=0 where CODE='C7'");
        EXPECT_EQ(RawPost(port, "/method/GetData_D", select, token, "again-" + QByteArray(c.what)).status, 401)
            << c.what;
    }
    // C7 is deleted after the last case, so a fresh login is refused as well.
    EXPECT_EQ(RawPost(port, "/login", Fields({ShopDatabase::kName, "C7", "PC"})).status, 401);
    EXPECT_TRUE(home.readText("Server.log").contains("ended: the operator is stopped or deleted"));
}

TEST_F(AppServerTest, AnUnknownCodeIsCheckedAgainstAHashOfTheSameCost)
{
    // Builds the runner straight on the data folder, so the operator check runs without HTTP.
    const MethodRunner runner(SqlServer(home.file("Data")), 1024, ServerConfig().statementLimit);
    const QString stored = MainConn->Direct()
                               .query("select PASSWORD from T_L_EMPLOY where CODE='001'")
                               .value(0, QStringLiteral("PASSWORD"))
                               .toString();
    // A positive count shows the stored password is in the '$'-separated form that Iterations
    // reads.
    ASSERT_GT(Iterations(stored), 0);
    // The hash from StandInPasswordHash must use as many iterations as the real one, so an unknown
    // code costs the same hashing work as a wrong password.
    EXPECT_EQ(Iterations(StandInPasswordHash()), Iterations(stored));
    // An unknown code and a wrong password both give an empty id; only the right password for 001
    // gives "-1".
    EXPECT_EQ(runner.CheckOperator(ShopDatabase::kName, "no-such-code", "306142").id, QString());
    EXPECT_EQ(runner.CheckOperator(ShopDatabase::kName, "001", "wrong").id, QString());
    EXPECT_EQ(runner.CheckOperator(ShopDatabase::kName, "001", "306142").id, QStringLiteral("-1"));
}

TEST_F(AppServerTest, NamesOfAnotherDatabaseAreRefusedAndItsOwnAreServed)
{
    const QByteArray token = RawLogin(port);
    const struct {
        const char *sql;
        int status;
    } cases[] = {
        {"select name from master.dbo.sysdatabases", 403},
        {"select * from master..sysdatabases", 403},
        {"update [master].dbo.sysdatabases set filename='x.mdf'", 403},
        {"select * from \"MASTER\" . dbo . sysdatabases", 403},
        {"select * from T_TEST t join /* x */ master..sysdatabases d on 1=1", 403},
        {"use master", 403},
        {"select * from PV_TESSVIK.dbo.T_TEST", 200},
        {"select * from pv_tessvik..T_TEST", 200},
        {"select T_TEST.ID, 'master.dbo.x' as A from T_TEST", 200},
        {"select * from pragma_database_list", 403},
        {"select name from [SQLITE_MASTER]", 403},
        {"select * from pragma_table_info('T_TEST')", 403},
        {"select name from sysobjects where xtype='U'", 200},
    };
    int id = 0;
    for (const auto &c : cases) {
        // Each call carries its own request id, for example "scope-0003" for the third case.
        const RawAnswer answer = RawPost(port, "/method/GetData_D", Fields({ShopDatabase::kName, c.sql}), token,
                                         "scope-" + QByteArray::number(++id).rightJustified(4, '0'));
        EXPECT_EQ(answer.status, c.status) << c.sql;
        if (c.status == 200) {
            // On success the first field, the error text, must be empty.
            EXPECT_TRUE(answer.fields.value(0).isEmpty()) << c.sql << ": " << answer.fields.value(0).toStdString();
        }
    }
    QByteArray delta;
    // A small compressed packet is enough for the table name to be checked; both master spellings
    // must give 403.
    ASSERT_TRUE(CompressPacket("TVDP", delta));
    for (const QByteArray &table : {QByteArray("master..sysdatabases"), QByteArray("[master].dbo")}) {
        const RawAnswer answer = RawPost(port, "/method/SaveData_D", Fields({ShopDatabase::kName, delta, table, "x"}),
                                         token, "scope-save-" + QByteArray::number(++id));
        EXPECT_EQ(answer.status, 403) << table.toStdString();
    }
}

TEST_F(AppServerTest, AChangePacketStopsInflatingAtTheBodyLimit)
{
    StopServer();
    ServerConfig config = Config();
    // The 1 MiB body limit also caps how far a change packet may inflate.
    config.maxRequestBytes = 1024 * 1024;
    StartServer(config);
    QByteArray bomb;
    // 16 MiB of zeros compresses far under the 1 MiB limit, so the body passes the gate and only
    // inflation can stop it.
    ASSERT_TRUE(CompressPacket(QByteArray(16 * 1024 * 1024, '\0'), bomb));
    ASSERT_LT(bomb.size(), config.maxRequestBytes);
    const RawAnswer answer = RawPost(port, "/method/SaveData_D", Fields({ShopDatabase::kName, bomb, "T_TEST", "ID"}),
                                     RawLogin(port), "bomb-0001");
    EXPECT_EQ(answer.status, 200);
    // The error names the limit in bytes: 1048576 is 1024 * 1024.
    EXPECT_TRUE(answer.fields.value(0).contains("inflates past 1048576 bytes")) << answer.fields.value(0).toStdString();
}

TEST_F(AppServerTest, ALoginWithANulOrAnOversizedBodyIsRefusedBeforeAnyQuery)
{
    // Each case puts a NUL in a different field, including a fourth one. The explicit lengths keep
    // the NUL, since a plain literal would end at it.
    const struct {
        const char *what;
        QList<QByteArray> fields;
    } cases[] = {
        {"code",
         {ShopDatabase::kName,
          QByteArray("00\0"
                     "1",
                     4),
          "306142"}},
        {"password",
         {ShopDatabase::kName, "001",
          QByteArray("3061\0"
                     "42",
                     7)}},
        {"database", {QByteArray("PV_TESSVIK\0", 11), "001", "306142"}},
        {"account", {ShopDatabase::kName, "001", "306142", QByteArray("A\0", 2)}},
    };
    for (const auto &c : cases) {
        const RawAnswer answer = RawPost(port, "/login", Fields(c.fields));
        EXPECT_EQ(answer.status, 400) << c.what;
        EXPECT_EQ(answer.fields.value(0), "Login refused: a field holds a NUL character") << c.what;
    }
    const QString log = home.readText("Server.log");
    // All four refusals are logged, and the single login line shows that none of them reached a
    // query.
    EXPECT_EQ(log.count("login refused: a field holds a NUL character"), 4);
    EXPECT_EQ(log.count("login db="), 1) << log.toStdString();   // the fixture's own

    // Refused on its headers: the body is never waited for.
    RawPeer large(port);
    // 8193 is one byte over 8 KiB; no body follows, so the 413 comes from the headers alone.
    ASSERT_TRUE(large.Send("POST /login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 8193\r\n\r\n"));
    EXPECT_TRUE(large.ReadUntilClosed(3000).startsWith("HTTP/1.1 413 ")) << "a login body over 8 KB";
    // The server's catalogue is no session's database.
    EXPECT_EQ(RawPost(port, "/login", Fields({"master", "001", "306142"})).status, 401);
    // Password padding takes the whole body past the login limit, answered 413 with a message
    // field.
    const RawAnswer padded = RawPost(port, "/login",
                                     Fields({ShopDatabase::kName, "001", "306142" + QByteArray(8200, ' ')}));
    EXPECT_EQ(padded.status, 413);
    EXPECT_EQ(padded.fields.value(0), "Login too large");
}

TEST_F(AppServerTest, ANetworkSessionSeesOnlyItsOwnDatabaseInTheCatalogue)
{
    // Adds another database that the network session must not see.
    MainConn->Direct().server().createDatabase("OTHER_SHOP");
    DBPkg db;
    db.SetConn(&net);
    QString error;
    // Through the network session, sysdatabases lists one row: its own database, with a bare file
    // name.
    ASSERT_TRUE(db.DBSQL("select name, filename from sysdatabases", error)) << error.toStdString();
    ASSERT_EQ(db.GetDS()->RecordCount(), 1);
    EXPECT_EQ(db.GetDS()->FieldByName("name").AsString(), ShopDatabase::kName);
    EXPECT_EQ(db.GetDS()->FieldByName("filename").AsString(), "PV_TESSVIK.mdf");
    // What the desktop asks of it in network mode.
    ASSERT_TRUE(db.DBSQL("Select 1 From sysdatabases where name='PV_TESSVIK'", error)) << error.toStdString();
    EXPECT_EQ(db.GetDS()->RecordCount(), 1);
    // The direct connection still sees at least three rows, so the narrowing applies only to the
    // network session.
    EXPECT_GE(MainConn->Direct().query("select count(*) as N from sysdatabases").value(0, "N").toInt(), 3);
}
