// Every statement ends: past the server's time limit a call is answered
// with a clear text and nothing of it is kept; a session holds at most its
// share of the workers; SIGTERM stops the server while a statement runs.
// Through a real tessvik-server set up by its own Server.ini.
#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "database/ShopDatabase.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QFile>

namespace {

// Runs for hours over the shipped privileges.
const QString kEndless = QStringLiteral("select count(*) from T_L_PRI a, T_L_PRI b, T_L_PRI c, T_L_PRI d, T_L_PRI e");

// A GetData_D request as it arrives on the wire.
QByteArray QueryRequest(const QByteArray &token, const QByteArray &requestId, const QString &sql)
{
    const QByteArray body = ServerProtocol::PackFields({ShopDatabase::kName, sql.toUtf8()});
    return "POST /method/GetData_D HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n"
           + ServerProtocol::kRequestIdHeader + ": " + requestId + "\r\nContent-Type: " + ServerProtocol::kContentType
           + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

}   // namespace

class StatementLimitTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        net.Close();
        StopServer();
        MainConn->Direct().execute("insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'one')");
    }

    void TearDown() override
    {
        process.reset();
        AppServerTest::TearDown();
    }

    // The server with its own Server.ini holding these [Server] lines.
    void StartWith(const QByteArray &serverLines)
    {
        QFile ini(home.file(QStringLiteral("Server.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Server]\nData=Data\nThreads=2\n" + serverLines);
        ini.close();
        process = std::make_unique<ServerProcess>(home.file(QStringLiteral("Data")), 0,
                                                  QStringList{"--config", ini.fileName()});
        port = process->Start();
        ASSERT_GT(port, 0);
    }

    std::unique_ptr<ServerProcess> process;
};

// Past the limit the call is answered with its text, its write is undone,
// and the workers serve the next calls, the same session's too.
TEST_F(StatementLimitTest, ACallPastTheLimitIsAnsweredAndKeepsNothing)
{
    StartWith("StatementLimit=1\n");
    auto admin = LogIn("001", "306142");
    EXPECT_FALSE(admin->Exec("update T_L_SHOP set NAME='changed' where ID='s1' " + kEndless));
    EXPECT_TRUE(admin->error.contains(SqlConnection::kStatementLimitText)) << admin->error.toStdString();
    EXPECT_EQ(Scalar("select NAME from T_L_SHOP where ID='s1'"), QStringLiteral("one"));
    EXPECT_FALSE(admin->db.DBSQL(kEndless, admin->error));
    EXPECT_TRUE(admin->error.contains(SqlConnection::kStatementLimitText)) << admin->error.toStdString();

    auto other = LogIn("001", "306142");
    for (Workstation *station : {other.get(), admin.get()}) {
        ASSERT_TRUE(station->db.DBSQL("select NAME from T_L_SHOP where ID='s1'", station->error))
            << station->error.toStdString();
        EXPECT_EQ(station->db.GetDS()->FieldAt(0).AsString(), QStringLiteral("one"));
    }
}

// Of two workers, a session sending two endless queries holds one: its
// second waits in the gate and another client is served. SIGTERM then
// stops the server while the statement runs, and the running call is
// answered with the limit's text.
TEST_F(StatementLimitTest, ASessionHoldsItsShareOfTheWorkersAndTermStopsItsStatement)
{
    StartWith("StatementLimit=3600\nSessionWorkers=1\n");
    const QByteArray token = RawLogin(port);
    ASSERT_FALSE(token.isEmpty());
    RawPeer first(port), second(port);
    ASSERT_TRUE(first.Send(QueryRequest(token, "endless-0001", kEndless)));
    ASSERT_TRUE(second.Send(QueryRequest(token, "endless-0002", kEndless)));

    const RawAnswer served = RawPost(port, QStringLiteral("/method/GetData_D"),
                                     ServerProtocol::PackFields({ShopDatabase::kName, "select 1 as ONE"}),
                                     RawLogin(port), "other-0001");
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.fields.value(0), QByteArray());

    ExpectCleanStopOnTerm(*process);
    const QByteArray answers = first.ReadUntilClosed(5000) + second.ReadUntilClosed(5000);
    EXPECT_TRUE(answers.contains(SqlConnection::kStatementLimitText.toUtf8())) << answers.toStdString();
}
