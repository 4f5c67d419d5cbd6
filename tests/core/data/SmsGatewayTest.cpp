/*
 * Tests the SMS gateway: first the pure URL, digest and reply helpers, then SendSingleSms and
 * QuerySmsBalance against a local HTTP server whose replies the test sets. The fixture writes the
 * account into AccOpt and the gateway addresses into Config.ini. The server's handlers record each
 * request target under a mutex. Sends are judged by the rows in T_L_SMSLOG, where a failed send
 * still logs an error row. Holding the send handler on a condition variable makes the gateway
 * silent, so Release must run before the server stops.
 */
#include "core/data/SmsGateway.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/data/WebUtils.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"
#include "tests/platform/net/LocalHttpServer.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The quote tests that the password never reaches SQL or logs; the URL carries its digest,
// kDigest.
const QString kPassword = QStringLiteral("s3cret'pw");

// A peer on 127.0.0.1 that accepts one connection and closes it unanswered.
class DroppingPeer {
public:
    // Port 0 in the zeroed address lets the system pick a free port, which getsockname reads back.
    // The thread waits up to 10 s for one connection and closes it at once, so the client sees the
    // connection end with no reply.
    DroppingPeer()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(socket_, reinterpret_cast<sockaddr *>(&address), length);
        ::listen(socket_, 1);
        ::getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            pollfd waiting{socket_, POLLIN, 0};
            if (::poll(&waiting, 1, 10'000) == 1)
                ::close(::accept(socket_, nullptr, nullptr));
        });
    }
    // The join comes first; if nothing connected, it can wait out the full 10 s poll before the
    // socket closes.
    ~DroppingPeer()
    {
        thread_.join();
        ::close(socket_);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/tx/").arg(port_); }

private:
    int socket_ = -1;
    int port_ = 0;
    std::thread thread_;
};

class SmsGatewayTest : public ShopDatabaseTest {
protected:
    // AccOpt is global, so the account set here is cleared again in TearDown. While holdReply is
    // set the /tx/ handler waits up to 15 s for Release. wait_for gives up the mutex meanwhile, so
    // the test can still change the reply or read the targets.
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        AccOpt.Insert(QStringLiteral("SmsUserName"), QStringLiteral("shop 01"));
        AccOpt.Insert(QStringLiteral("SmsPassword"), kPassword);
        auto &routes = peer.server();
        routes.Get("/tx/", [this](const httplib::Request &request, httplib::Response &response) {
            std::unique_lock<std::mutex> lock(mutex);
            targets.push_back(QString::fromStdString(request.target));
            if (holdReply)
                released.wait_for(lock, std::chrono::seconds(15), [this] { return !holdReply; });
            response.set_content(reply, "text/plain");
        });
        // The balance path never holds, so balance queries are answered at once.
        routes.Get("/mm/", [this](const httplib::Request &request, httplib::Response &response) {
            const std::lock_guard<std::mutex> lock(mutex);
            targets.push_back(QString::fromStdString(request.target));
            response.set_content(reply, "text/plain");
        });
        // The server starts only after both routes are added, and the send address points at /tx/
        // by default.
        peer.start();
        Configure(peer.url(QStringLiteral("/tx/")));
    }
    void TearDown() override
    {
        // Release comes first so a handler still waiting returns before the server shuts down.
        Release();
        AccOpt.Insert(QStringLiteral("SmsUserName"), QString());
        AccOpt.Insert(QStringLiteral("SmsPassword"), QString());
        ShopDatabaseTest::TearDown();
    }

    void Configure(const QString &sendAddress, const QString &balanceAddress = {})
    {
        // Config.ini in the temporary program folder is rewritten on each call. The two addresses
        // go into the two sections as named here, and an empty string leaves that address blank.
        QFile config(home.file(QStringLiteral("Config.ini")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(
            ("[MsgConfig]\nSendMsgURL=" + sendAddress + "\n[MsgCongfig]\nYECX=" + balanceAddress + "\n").toUtf8());
    }
    void Reply(const std::string &text)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        reply = text;
    }
    void Release()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            holdReply = false;
        }
        released.notify_all();
    }
    // A copy is taken under the lock, since handlers append while the server runs.
    QStringList Targets()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return targets;
    }
    // "CODE|DISCRIBE|BSEND" of the rows, oldest first.
    QStringList LogRows()
    {
        QStringList rows;
        for (const auto &row :
             MainConn->Direct().query("select CODE, DISCRIBE, BSEND from T_L_SMSLOG order by ID").rows)
            rows << row.value(0).toString() + u'|' + row.value(1).toString() + u'|' + row.value(2).toString();
        return rows;
    }

    // Every value of every row, joined.
    QString Rows(const char *sql)
    {
        QString text;
        for (const auto &row : MainConn->Direct().query(QString::fromLatin1(sql)).rows)
            for (const QVariant &value : row)
                text += value.toString() + u'|';
        return text;
    }

    LocalHttpServer peer;
    std::mutex mutex;
    std::condition_variable released;
    QStringList targets;
    // The default reply is 100, which the gateway treats as sent.
    std::string reply = "100";
    bool holdReply = false;
};

// The expected pwd value: the password lacks the stored-digest form, so it is hashed.
const QString kDigest = Md5Hex(kPassword);

}

TEST(SmsRequest, TheSendUrlIsTheAddressAsWrittenWithEveryPartEncoded)
{
    // The user name holds a space and &, the mobile a space, & and #, and the content non-ASCII
    // text, + and a quote, so each escape shows up.
    const SmsAccount account{QStringLiteral("shop 01&x"), QStringLiteral("0123456789ABCDEF0123456789ABCDEF")};
    // Spaces become + and the time parameter comes before mobile. The content bytes are not UTF-8:
    // each Chinese character becomes two escaped bytes.
    EXPECT_EQ(SmsSendUrl(QStringLiteral("http://gw.test/tx/"), account, QStringLiteral("138 0013&8#0"),
                         QString::fromUtf8("会员 a+b'c"), QStringLiteral("2026-01-02 08:00")),
              QStringLiteral("http://gw.test/tx/?uid=shop+01%26x&pwd=0123456789ABCDEF0123456789ABCDEF"
                             "&time=2026-01-02+08%3A00&mobile=138+0013%268%230&content=%BB%E1%D4%B1+a%2Bb%27c"));
    // Without a time, the time parameter is left out altogether.
    EXPECT_EQ(
        SmsSendUrl(QStringLiteral("http://gw.test/tx/"), account, QStringLiteral("13800138000"), QStringLiteral("x")),
        QStringLiteral("http://gw.test/tx/?uid=shop+01%26x&pwd=0123456789ABCDEF0123456789ABCDEF"
                       "&mobile=13800138000&content=x"));
    EXPECT_EQ(SmsBalanceUrl(QStringLiteral("http://gw.test/mm/"), account),
              QStringLiteral("http://gw.test/mm/?uid=shop+01%26x&pwd=0123456789ABCDEF0123456789ABCDEF"));
}

TEST(SmsRequest, OnlyAStoredDigestIsUsedAsItIs)
{
    // Plain text is hashed and given as 32 upper-case hex digits.
    EXPECT_EQ(SmsPasswordDigest(QStringLiteral("abc")), QStringLiteral("90DAD17FCFF9DC007EECF3757E79146E"));
    // Only MD5: followed by exactly 32 hex digits counts as a stored digest, and it is
    // upper-cased.
    EXPECT_EQ(SmsPasswordDigest(QStringLiteral("MD5:900150983cd24fb0d6963f7d28e17f72")),
              QStringLiteral("90DAD17FCFF9DC007EECF3757E79146E"));
    // A short digest, a lower-case prefix, a non-hex digit or empty text is hashed whole, prefix
    // included.
    for (const char *notDigest : {"MD5:900150983cd24fb0d6963f7d28e17f7", "md5:90DAD17FCFF9DC007EECF3757E79146E",
                                  "MD5:900150983CD24FB0D6963F7D28E17F7G", ""})
        EXPECT_EQ(SmsPasswordDigest(QString::fromLatin1(notDigest)), Md5Hex(QString::fromLatin1(notDigest)))
            << notDigest;
}

TEST(SmsRequest, TheBalanceReplyIsJudgedByItsFirstThreeCharacters)
{
    struct Case {
        const char *reply;
        SmsBalanceState state;
        const char *count;
    };
    const Case cases[] = {
        {"100||1234", SmsBalanceState::Valid, "1234"},  {"100", SmsBalanceState::Valid, ""},
        {"101", SmsBalanceState::WrongAccount, ""},     {"1011", SmsBalanceState::WrongAccount, ""},
        {"error", SmsBalanceState::NetworkFailure, ""}, {"10", SmsBalanceState::NetworkFailure, ""},
        {"", SmsBalanceState::NetworkFailure, ""},
    };
    // Only the first three characters decide the state. 100 is valid, with the count taken after
    // ||. 101 means a wrong account, even inside 1011. Anything else, shorter text included, is a
    // network failure.
    for (const Case &c : cases) {
        const SmsBalance balance = JudgeSmsBalanceReply(QString::fromLatin1(c.reply));
        EXPECT_EQ(balance.State, c.state) << c.reply;
        EXPECT_EQ(balance.Count, QString::fromLatin1(c.count)) << c.reply;
    }
}

TEST_F(SmsGatewayTest, OneRequestAndOneRowPerMessageWithTheReplyJudged)
{
    struct Case {
        std::string reply;
        const char *row;
    };
    const Case cases[] = {
        {"100", "100|已发送|1"},
        {"100\r\n", "100\r\n||0"},
        {"102", "102|短信不足|0"},
        {"999", "999||0"},
    };
    // Each message gets its own reply. 100 logs a sent row. 100 followed by CR LF is stored raw
    // and not counted as sent. 102 gets its own description, and an unknown code logs none.
    for (const Case &c : cases) {
        Reply(c.reply);
        SendSingleSms(QString::fromUtf8("张三"), QStringLiteral("13800138000"), QString::fromUtf8("您好 it's"));
    }
    QStringList expected;
    for (const Case &c : cases)
        expected << QString::fromUtf8(c.row);
    EXPECT_EQ(LogRows(), expected);
    const QStringList sent = Targets();
    ASSERT_EQ(sent.size(), 4);
    // The URL carries the digest, not the password, and no time parameter is sent.
    EXPECT_EQ(sent[0], QStringLiteral("/tx/?uid=shop+01&pwd=") + kDigest
                           + QStringLiteral("&mobile=13800138000&content=%C4%FA%BA%C3+it%27s"));
    const auto row = MainConn->Direct()
                         .query("select NAME, MOBILE, CONTENT, CREATEUSER, CREATEDATE from T_L_SMSLOG order by ID")
                         .rows.first();
    EXPECT_EQ(row.value(0).toString(), QString::fromUtf8("张三"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("13800138000"));
    EXPECT_EQ(row.value(2).toString(), QString::fromUtf8("您好 it's"));
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("-1"));
    // CREATEDATE must be a date-time value filled in by the database engine, within a minute of
    // now.
    ASSERT_EQ(row.value(4).typeId(), QMetaType::QDateTime) << "the engine's date, not a text";
    const QDateTime created = row.value(4).toDateTime();
    EXPECT_LE(std::abs(created.secsTo(QDateTime::currentDateTime())), 60);
}

TEST_F(SmsGatewayTest, AnUnreachableOrSilentGatewayIsLoggedAsErrorWithinSeconds)
{
    // Port 1 on loopback refuses the connection.
    Configure(QStringLiteral("http://127.0.0.1:1/tx/"));
    SendSingleSms({}, QStringLiteral("1"), QStringLiteral("refused"));
    {
        // The peer lives only in this block; its destructor waits for the accept thread, which
        // ends once the send has connected.
        DroppingPeer dropping;
        Configure(dropping.url());
        SendSingleSms({}, QStringLiteral("1"), QStringLiteral("dropped"));
    }
    // No send address at all.
    Configure(QString());
    SendSingleSms({}, QStringLiteral("1"), QStringLiteral("no address"));

    Configure(peer.url(QStringLiteral("/tx/")));
    {
        const std::lock_guard<std::mutex> lock(mutex);
        holdReply = true;
    }
    // The held handler would wait 15 s; the send must give up within kSmsTotalTimeout plus 3 s of
    // slack.
    QElapsedTimer clock;
    clock.start();
    SendSingleSms({}, QStringLiteral("1"), QStringLiteral("silent"));
    EXPECT_LT(clock.elapsed(), kSmsTotalTimeout.count() + 3000);
    // Release lets the held handler finish so the server can stop.
    Release();
    // All four failures log the same error row, marked not sent.
    EXPECT_EQ(LogRows(), QStringList(4, QStringLiteral("error||0")));
}

TEST_F(SmsGatewayTest, WithoutAccountNumberOrTextNothingIsSentOrLogged)
{
    // An empty mobile, empty text or a user name of blanks stops the send before any request or
    // log row.
    SendSingleSms(QStringLiteral("a"), QString(), QStringLiteral("text"));
    SendSingleSms(QStringLiteral("a"), QStringLiteral("13800138000"), QString());
    AccOpt.Insert(QStringLiteral("SmsUserName"), QStringLiteral("  "));
    SendSingleSms(QStringLiteral("a"), QStringLiteral("13800138000"), QStringLiteral("text"));
    EXPECT_TRUE(Targets().isEmpty());
    EXPECT_TRUE(LogRows().isEmpty());

    AccOpt.Insert(QStringLiteral("SmsUserName"), QStringLiteral("shop"));
    // Blank text is not trimmed away, unlike the user name.
    SendSingleSms(QStringLiteral("a"), QStringLiteral("13800138000"), QStringLiteral("  "));
    EXPECT_EQ(Targets().size(), 1) << "a text of blanks is sent";
}

TEST_F(SmsGatewayTest, TheBalanceIsAskedAtItsOwnAddress)
{
    // The send address is empty and the balance address is /mm/.
    Configure(QString(), peer.url(QStringLiteral("/mm/")));
    Reply("100||321");
    const SmsBalance balance = QuerySmsBalance(CurrentSmsAccount());
    EXPECT_EQ(balance.State, SmsBalanceState::Valid);
    EXPECT_EQ(balance.Count, QStringLiteral("321"));
    EXPECT_EQ(Targets(), QStringList{QStringLiteral("/mm/?uid=shop+01&pwd=") + kDigest});
    Reply("101");
    EXPECT_EQ(QuerySmsBalance(CurrentSmsAccount()).State, SmsBalanceState::WrongAccount);

    // With only the send address set, the query fails without making a request, so the target
    // count stays at two.
    Configure(peer.url(QStringLiteral("/mm/")), QString());
    EXPECT_EQ(QuerySmsBalance(CurrentSmsAccount()).State, SmsBalanceState::NetworkFailure)
        << "the send address does not serve for the balance";
    EXPECT_EQ(Targets().size(), 2);
}

TEST_F(SmsGatewayTest, NeitherPasswordNorDigestIsWrittenAnywhere)
{
    // All console output is captured for the scan at the end.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The sends below succeed, are refused, cannot connect and time out, so every logging path
    // runs.
    SendSingleSms({}, QStringLiteral("1"), QStringLiteral("sent"));
    Reply("101");
    SendSingleSms({}, QStringLiteral("1"), QStringLiteral("refused"));
    Configure(QStringLiteral("http://127.0.0.1:1/tx/"));
    SendSingleSms({}, QStringLiteral("1"), QStringLiteral("unreachable"));
    {
        const std::lock_guard<std::mutex> lock(mutex);
        holdReply = true;
    }
    Configure(peer.url(QStringLiteral("/tx/")));
    SendSingleSms({}, QStringLiteral("1"), QStringLiteral("timed out"));
    Release();
    // The log table's rows are read before it is dropped.
    QString stored = Rows("select * from T_L_SMSLOG");
    EXPECT_EQ(LogRows().size(), 4);
    // A failing log insert must not carry them to the error log either.
    MainConn->Direct().executeNative(QStringLiteral("drop table T_L_SMSLOG"));
    SendSingleSms({}, QStringLiteral("1"), QStringLiteral("not logged"));
    stored += QString::fromStdString(testing::internal::GetCapturedStdout())
              + QString::fromStdString(testing::internal::GetCapturedStderr());
    stored += home.readText(QStringLiteral("ErrorLog.txt")) + Rows("select * from T_L_LOG");
    EXPECT_FALSE(home.readText(QStringLiteral("ErrorLog.txt")).isEmpty()) << "the failed insert is in the log";
    // The unreachable send made no request, so four of the five sends reached the server.
    EXPECT_EQ(Targets().size(), 4);
    // The password and the digest, in upper and lower case, must appear nowhere in console output,
    // rows, ErrorLog.txt or T_L_LOG.
    for (const QString &secret : {kPassword, kDigest, kDigest.toLower()})
        EXPECT_FALSE(stored.contains(secret, Qt::CaseInsensitive)) << secret.toStdString();
}
