// The memory the workers hold at once is bounded: a request waits in the
// gate, without a worker, while answers being sent hold the budget; only a
// request larger than the whole budget is refused; an announced body past
// the limit is refused at once.
#include "ServerFixture.h"

#include "core/data/ServerProtocol.h"
#include "support/FormDriver.h"

#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QRandomGenerator>

#include <atomic>
#include <thread>

namespace {

class MemoryBudgetTest : public AppServerTest {
protected:
    void StartWithBudget(qsizetype budget, int threads = 2)
    {
        StopServer();
        ServerConfig config = Config();
        config.threads = threads;
        config.limits.memoryBudgetBytes = budget;
        // An answer the test leaves unread for a while is still written.
        config.limits.writeTimeout = std::chrono::minutes(5);
        StartServer(config);
    }
    QString Log() const { return home.readText(QStringLiteral("Server.log")); }
    RawAnswer Exec(const QByteArray &token, const QByteArray &sql, const QByteArray &id)
    {
        return RawPost(port, QStringLiteral("/method/Execsql_D"), ServerProtocol::PackFields({"PV_TESSVIK", sql}),
                       token, id);
    }
};

constexpr qsizetype kMegabyte = 1024 * 1024;

}   // namespace

TEST_F(MemoryBudgetTest, OnlyARequestLargerThanTheWholeBudgetIsRefused)
{
    StartWithBudget(4 * kMegabyte);
    const QByteArray token = RawLogin(port);
    ASSERT_FALSE(token.isEmpty());
    const RawAnswer large = Exec(token, "select 1 -- " + QByteArray(kMegabyte, 'x'), "memory-large");
    EXPECT_EQ(large.status, 413);
    EXPECT_EQ(large.fields.value(0), "Request refused: it needs more memory than the server's whole budget");
    const RawAnswer fits = Exec(token, "select 1 -- " + QByteArray(400 * 1024, 'x'), "memory-fits");
    EXPECT_EQ(fits.status, 200);
    EXPECT_EQ(fits.fields.value(0), QByteArray()) << fits.fields.value(0).toStdString();
}

// A read whose answer is larger than the budget is still made (alone it
// fits); while its peer has not taken it, the answer holds the budget and a
// login waits in the gate although a worker is free, then is served once the
// answer is read.
TEST_F(MemoryBudgetTest, ARequestWaitsInTheGateWhileAnAnswerHoldsTheBudget)
{
    // Random bytes: the answer's packet cannot be made smaller than the
    // socket buffers, so its worker writes until the peer reads.
    QByteArray picture(24 * kMegabyte, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(picture.data()), picture.size() / 4);
    MainConn->Direct().execute(QStringLiteral("update T_TEST set PIC=:pic where ID='A'"),
                               {{QStringLiteral("pic"), picture}});
    StartWithBudget(4 * kMegabyte);
    const QByteArray token = RawLogin(port);
    ASSERT_FALSE(token.isEmpty());
    RawPeer reader(port);
    ASSERT_TRUE(reader.connected());
    ASSERT_TRUE(reader.Send(RawRequest(
        "/method/GetData_D", ServerProtocol::PackFields({"PV_TESSVIK", "select PIC from T_TEST where ID='A'"}), token,
        "memory-answer", true)));
    // Logged once the answer is made, before it is written.
    ASSERT_TRUE(WaitFor([&] { return Log().contains("id=memory-answer"); }, 120000)) << Log().toStdString();

    std::atomic<int> loginStatus = 0;
    std::thread login([&] {
        loginStatus =
            RawPost(port, QStringLiteral("/login"), ServerProtocol::PackFields({"PV_TESSVIK", "001", "306142"})).status;
    });
    EXPECT_TRUE(WaitFor([&] { return Log().contains("waits for memory"); }, 30000)) << Log().toStdString();
    EXPECT_EQ(loginStatus, 0);
    const QByteArray answer = reader.ReadUntilClosed(120000);
    login.join();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(100).toStdString();
    EXPECT_GT(answer.size(), 10 * kMegabyte);
    EXPECT_EQ(loginStatus, 200);
}

TEST_F(MemoryBudgetTest, AnAnnouncedBodyOverTheLimitIsRefusedAtOnce)
{
    StopServer();
    ServerConfig config = Config();
    // Long deadlines: an answer that waited for them would not come in the test's time.
    config.limits.headerDeadline = std::chrono::minutes(10);
    config.limits.bodyDeadline = std::chrono::minutes(10);
    StartServer(config);
    RawPeer peer(port);
    ASSERT_TRUE(peer.connected());
    ASSERT_TRUE(peer.Send("POST /method/Execsql_D HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
                          + QByteArray::number(config.maxRequestBytes + 1) + "\r\n\r\n"));
    const QByteArray answer = peer.ReadUntilClosed(60000);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.toStdString();
}
