// Failed password checks are slowed outside the workers: 24 wrong logins of
// the administrator from one workstation at once hold no worker of a real
// tessvik-server, so other operators' calls are served meanwhile and the
// administrator logs in from another workstation at once; a member's card
// password is slowed the same way.
#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "core/data/ServerProtocol.h"
#include "database/ShopDatabase.h"
#include "platform/base/CheckPace.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/FormDriver.h"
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

// A column of the first row of a check's answer; empty when the call failed.
QString CheckColumn(const RawAnswer &answer, const QString &column)
{
    QByteArray packet;
    DataSet rows;
    QString error;
    if (answer.status != 200 || !answer.fields.value(0).isEmpty() || !DecompressPacket(answer.fields.value(2), packet)
        || !LoadDataPacket(packet, rows, error))
        return {};
    rows.First();
    return rows.FieldByName(column).AsString();
}

// The MATCHED of a check's answer; -1 when the call failed.
int Matched(const RawAnswer &answer)
{
    const QString matched = CheckColumn(answer, QStringLiteral("MATCHED"));
    return matched.isEmpty() ? -1 : matched.toInt();
}

class SlowedChecksServerTest : public ServerProcessTest {
protected:
    void SetUp() override
    {
        ServerProcessTest::SetUp();
        MainConn->Direct().execute(
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values "
            "('105', 'CA', N'收银', PWDENCRYPT('PC'), 0, '-1'), "
            "('106', 'CB', N'收银二', PWDENCRYPT('PB'), 0, '-1'), "
            "('107', 'RS', N'重置', PWDENCRYPT('PR'), 0, '-1') "
            "insert into T_L_USERPRI(ID, USERID, PRI) values('r1', '107', 'T_L_CLIENT_RESETPASS') "
            "insert into T_L_CLIENT(ID, CODE, NAME) values('m1', 'M1', N'会员') "
            "insert into T_L_CLIENT(ID, CODE, NAME) values('m2', 'M2', N'会员二') "
            "update T_L_CLIENT set PASSWORD='Mp' where ID='m1' "
            "update T_L_CLIENT set PASSWORD='Mq' where ID='m2'");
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
    for (const auto &guess : guesses) {
        const int status = guess->Answer(kProcessWaitMs).status;
        EXPECT_TRUE(status == 401 || status == 429) << status;
    }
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

// Tills share their router's address with whoever guesses there. Wrong
// logins from it, unknown codes and wrong passwords of 001, refuse no right
// password of anyone else while they go on: another operator's login, a
// till's member password and its operator switch (the session's check, then
// the new operator's login). The guesser's own logins of 001 past the bound
// are refused unchecked, and say so.
TEST_F(SlowedChecksServerTest, GuessingFromTheTillsAddressRefusesNoRightPassword)
{
    const QByteArray till = Call("127.0.0.1", "/login", LoginBody("CA", "PC")).fields.value(0);
    ASSERT_FALSE(till.isEmpty());
    std::vector<std::unique_ptr<RawPeer>> guesses;
    for (int i = 0; i < kGuesses; ++i) {
        guesses.push_back(std::make_unique<RawPeer>(port, "127.0.0.1"));
        const QByteArray code = i % 2 ? QByteArray("001") : "X" + QByteArray::number(i);
        ASSERT_TRUE(guesses.back()->Post("/login", LoginBody(code, "guess" + QByteArray::number(i))));
    }
    EXPECT_EQ(Call("127.0.0.1", "/login", LoginBody("CB", "PB")).status, 200);
    EXPECT_EQ(Matched(Call("127.0.0.1", "/method/GetData_D", QueryBody("exec PRO_CHECKCLIENTPASS 'm1', 'mp'"), till)),
              1);
    EXPECT_EQ(Matched(Call("127.0.0.1", "/method/GetData_D", QueryBody(OperatorCodeCheckSql("CB", "pb")), till)), 1);
    EXPECT_EQ(Call("127.0.0.1", "/login", LoginBody("CB", "pb")).status, 200);
    EXPECT_LT(CountAnswered(guesses), kGuesses);
    int tooMany = 0;
    for (const auto &guess : guesses) {
        const RawAnswer answer = guess->Answer(kProcessWaitMs);
        EXPECT_TRUE(answer.status == 401 || answer.status == 429) << answer.status;
        if (answer.status == 429) {
            EXPECT_EQ(QString::fromUtf8(answer.fields.value(0)), ServerProtocol::kTooManyAttempts);
            ++tooMany;
        }
    }
    EXPECT_GT(tooMany, 0);
}

// A session past its bound (its own wrong checks' answers still waiting) is
// refused its further checks, whatever member they name, with the refusal's
// own text; another session's right check is answered, and once the answers
// went the session checks again. The first failure's answer may go before a
// loaded machine has hashed the fourth: each further round's failures wait
// longer, so its bound lasts longer.
TEST_F(SlowedChecksServerTest, ASessionPastItsBoundIsRefusedWithItsOwnText)
{
    const QByteArray guessing = Call("127.0.0.1", "/login", LoginBody("CA", "PC")).fields.value(0);
    const QByteArray other = Call("127.0.0.1", "/login", LoginBody("CA", "PC")).fields.value(0);
    ASSERT_FALSE(guessing.isEmpty());
    QString guesses;
    for (int i = 0; i < CheckPace::kMostWaitingTurns; ++i)
        guesses += QStringLiteral("exec PRO_CHECKCLIENTPASS 'm1', 'g%1' ").arg(i);
    const QByteArray rightCheck = QueryBody("exec PRO_CHECKCLIENTPASS 'm2', 'MQ'");
    bool refused = false;
    for (int round = 0; round < 3 && !refused; ++round) {
        RawPeer held(port, "127.0.0.1");
        ASSERT_TRUE(
            held.Post("/method/GetData_D", QueryBody(guesses), guessing, "request-held-" + QByteArray::number(round)));
        ASSERT_TRUE(WaitFor([&] {
            const RawAnswer check = Call("127.0.0.1", "/method/GetData_D", rightCheck, guessing);
            refused = CheckColumn(check, QStringLiteral("MSG")) == CheckPace::kRefusedText;
            return refused || held.Answered();
        }));
        if (refused) {
            EXPECT_EQ(Matched(Call("127.0.0.1", "/method/GetData_D", rightCheck, other)), 1);
        }
        EXPECT_EQ(Matched(held.Answer(kProcessWaitMs)), 0);
    }
    EXPECT_TRUE(refused);
    EXPECT_EQ(Matched(Call("127.0.0.1", "/method/GetData_D", rightCheck, guessing)), 1);
}

// A reset holder's text shaped like a hash is hashed as any password: one
// asking ten million iterations costs a check no more than any other. A
// stored hash asking more than the server's own (an operator's, which no
// trigger rewrites) fails at once, even for the right password.
TEST_F(SlowedChecksServerTest, NoStoredValueMakesACheckSlow)
{
    const QString heavy = QStringLiteral("pbkdf2-sha256$10000000$AAAAAAAAAAAAAAAAAAAAAA==$") + QString(43, 'A')
                          + QLatin1Char('=');
    const QByteArray holder = Call("127.0.0.1", "/login", LoginBody("RS", "PR")).fields.value(0);
    ASSERT_FALSE(holder.isEmpty());
    const RawAnswer reset = Call(
        "127.0.0.1", "/method/Execsql_D",
        QueryBody(QStringLiteral("update T_L_CLIENT set PASSWORD='%1' where ID='m1'").arg(heavy)), holder);
    ASSERT_EQ(reset.status, 200);
    EXPECT_TRUE(reset.fields.value(0).isEmpty()) << reset.fields.value(0).toStdString();
    EXPECT_NE(Stored("select PASSWORD from T_L_CLIENT where ID='m1'"), heavy);
    EXPECT_EQ(Matched(Call("127.0.0.1", "/method/GetData_D",
                           QueryBody(QStringLiteral("exec PRO_CHECKCLIENTPASS 'm1', '%1'").arg(heavy)), holder)),
              1);

    MainConn->Direct().execute(QStringLiteral("update T_L_EMPLOY set PASSWORD=:p where ID='106'"),
                               {{QStringLiteral("p"), heavy}});
    QElapsedTimer took;
    took.start();
    EXPECT_EQ(Call("127.0.0.2", "/login", LoginBody("CB", "PB")).status, 401);
    // Ten million iterations take seconds; the refusal's own pause is 250 ms.
    EXPECT_LT(took.elapsed(), 2000);
}
