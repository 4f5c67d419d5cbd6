// Failed password checks are slowed outside the workers: 24 wrong logins of
// the administrator from one workstation at once hold no worker of a real
// tessvik-server, so other operators' calls are served meanwhile and the
// administrator logs in from another workstation at once; a member's card
// password is slowed the same way.
#include "ServerFixture.h"

#include "core/data/OperatorLogin.h"
#include "core/data/ServerProtocol.h"
#include "database/ShopDatabase.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/Waits.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

constexpr int kGuesses = 24;

QByteArray LoginBody(const QByteArray &code, const QByteArray &password)
{
    return ServerProtocol::PackFields({ShopDatabase::kName, code, password});
}

QByteArray QueryBody(const QString &sql)
{
    return ServerProtocol::PackFields({ShopDatabase::kName, sql.toUtf8()});
}

// The MATCHED of a check's answer; -1 when the call failed.
int Matched(const RawAnswer &answer)
{
    QByteArray packet;
    DataSet rows;
    QString error;
    if (answer.status != 200 || !answer.fields.value(0).isEmpty() || !DecompressPacket(answer.fields.value(2), packet)
        || !LoadDataPacket(packet, rows, error))
        return -1;
    rows.First();
    return rows.FieldByName(QStringLiteral("MATCHED")).AsInteger();
}

class SlowedChecksServerTest : public ServerProcessTest {
protected:
    void SetUp() override
    {
        ServerProcessTest::SetUp();
        MainConn->Direct().execute("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values "
                                   "('105', 'CA', N'收银', PWDENCRYPT('PC'), 0, '-1') "
                                   "insert into T_L_CLIENT(ID, CODE, NAME) values('m1', 'M1', N'会员') "
                                   "update T_L_CLIENT set PASSWORD='Mp' where ID='m1'");
    }

    // A call on a connection of its own from the address, answered in full.
    RawAnswer Call(const char *from, const QString &path, const QByteArray &body, const QByteArray &token = {})
    {
        RawPeer peer(port, from);
        EXPECT_TRUE(peer.Post(path, body, token, "request-" + QByteArray::number(++calls)));
        return peer.Answer(kProcessWaitMs);
    }

    int calls = 0;
};

int CountAnswered(const std::vector<std::unique_ptr<RawPeer>> &peers)
{
    return int(std::count_if(peers.cbegin(), peers.cend(), [](const auto &peer) { return peer->Answered(); }));
}

}   // namespace

TEST_F(SlowedChecksServerTest, WrongLoginsFromOneWorkstationKeepNobodyElseWaiting)
{
    const QByteArray cashier = Call("127.0.0.1", "/login", LoginBody("CA", "PC")).fields.value(0);
    ASSERT_FALSE(cashier.isEmpty());
    std::vector<std::unique_ptr<RawPeer>> guesses;
    for (int i = 0; i < kGuesses; ++i) {
        guesses.push_back(std::make_unique<RawPeer>(port, "127.0.0.3"));
        ASSERT_TRUE(guesses.back()->Post("/login", LoginBody("001", "guess" + QByteArray::number(i))));
    }
    // The administrator at another workstation, and what he checks in his session there.
    const RawAnswer administrator = Call("127.0.0.2", "/login", LoginBody("001", "306142"));
    ASSERT_EQ(administrator.status, 200);
    EXPECT_EQ(Matched(Call("127.0.0.2", "/method/GetData_D", QueryBody(OperatorCodeCheckSql("001", "306142")),
                           administrator.fields.value(0))),
              1);
    // Another operator's calls, more than the server's two workers.
    for (int i = 0; i < 4; ++i) {
        const RawAnswer served = Call("127.0.0.1", "/method/GetData_D", QueryBody("select 1 as N"), cashier);
        EXPECT_EQ(served.status, 200) << i;
        EXPECT_TRUE(served.fields.value(0).isEmpty()) << i << served.fields.value(0).toStdString();
    }
    // All of it while answers to the guesses still wait.
    EXPECT_LT(CountAnswered(guesses), kGuesses);
    for (const auto &guess : guesses)
        EXPECT_EQ(guess->Answer(kProcessWaitMs).status, 401);
    EXPECT_EQ(Call("127.0.0.3", "/login", LoginBody("001", "306142")).status, 200);
}

// Eight tills behind one address log in at once on a server of eight
// workers: checks running side by side are no failures waiting.
TEST_F(SlowedChecksServerTest, TillsBehindOneAddressLogInTogether)
{
    process.reset();   // the folder is held by one server at a time
    ServerProcess eightWorkers(home.file(QStringLiteral("Data")), 0,
                               {QStringLiteral("--threads"), QStringLiteral("8")});
    const int eightPort = eightWorkers.Start();
    ASSERT_GT(eightPort, 0);
    std::vector<std::unique_ptr<RawPeer>> tills;
    for (int i = 0; i < 8; ++i) {
        tills.push_back(std::make_unique<RawPeer>(eightPort));
        ASSERT_TRUE(tills.back()->Post("/login", LoginBody(i % 2 ? "CA" : "001", i % 2 ? "PC" : "306142")));
    }
    for (const auto &till : tills)
        EXPECT_EQ(till->Answer(kProcessWaitMs).status, 200);
}

// 93 guesses a second of a member's card password would find six digits in
// hours: each failure from a session's workstation lengthens the wait for
// the next failed answer, and another workstation's right check of the
// member is answered at once.
TEST_F(SlowedChecksServerTest, AMembersPasswordChecksAreSlowedPerWorkstation)
{
    const QByteArray here = Call("127.0.0.1", "/login", LoginBody("CA", "PC")).fields.value(0);
    const QByteArray there = Call("127.0.0.2", "/login", LoginBody("CA", "PC")).fields.value(0);
    ASSERT_FALSE(here.isEmpty());
    ASSERT_FALSE(there.isEmpty());
    QString guesses;
    for (int i = 0; i < 3; ++i)
        guesses += QStringLiteral("exec PRO_CHECKCLIENTPASS 'm1', 'g%1' ").arg(i);
    QElapsedTimer waited;
    waited.start();
    RawPeer guessing(port, "127.0.0.1");
    ASSERT_TRUE(guessing.Post("/method/GetData_D", QueryBody(guesses), here, "request-guesses"));
    EXPECT_EQ(Matched(Call("127.0.0.2", "/method/GetData_D", QueryBody("exec PRO_CHECKCLIENTPASS 'm1', 'mp'"), there)),
              1);
    EXPECT_EQ(Matched(guessing.Answer(kProcessWaitMs)), 0);
    // Three failures' pauses, one after the other, at the least.
    EXPECT_GE(waited.elapsed(), 3 * 250);
    EXPECT_EQ(Matched(Call("127.0.0.1", "/method/GetData_D", QueryBody("exec PRO_CHECKCLIENTPASS 'm1', 'mp'"), here)),
              1);
}
