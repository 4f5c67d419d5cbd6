// The parts of the server that need no running server.
#include "appserver/AnswerStore.h"
#include "appserver/ServerConfig.h"
#include "core/data/ServerProtocol.h"
#include "core/data/SqlLogText.h"
#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <functional>
#include <thread>

// Each case pairs raw SQL with its logged form. Quoted strings (a doubled quote stays inside one
// literal), N'' strings, numbers, double-quoted strings and 0x/0X hex each become "?", and tokens
// are spaced apart. Bracketed names and @variables stay. An unclosed quote gives a fixed text with
// the length: "select 'unterminated" is 20 characters.
TEST(SqlWithoutLiterals, HidesEveryLiteral)
{
    const struct {
        const char *sql;
        const char *logged;
    } cases[] = {
        {"select * from T_L_EMPLOY where CODE='001' and PWDCOMPARE('p''w',PASSWORD)=1",
         "select * from T_L_EMPLOY where CODE = ? and PWDCOMPARE ( ? , PASSWORD ) = ?"},
        {"exec PRO_SAVE N'卡号', 12.50, @X", "exec PRO_SAVE ? , ? , @X"},
        {"update [T_L_CLIENT] set PASS=\"secret\"", "update [T_L_CLIENT] set PASS = ?"},
        {"select 'unterminated", "<SQL of 20 characters that cannot be read>"},
        {"select 0x5345435245 as a, 0X41", "select ? as a , ?"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SqlWithoutLiterals(QString::fromUtf8(c.sql)), QString::fromUtf8(c.logged));
}

TEST(ServerProtocolFields, RoundTripAndRefuseBrokenBodies)
{
    // An empty field and one holding a zero byte, so the round trip shows both come back exactly.
    const QList<QByteArray> fields{"PV_TESSVIK", QByteArray(), QByteArray("\0\x01", 2)};
    const QByteArray body = ServerProtocol::PackFields(fields);
    // The list is preset so the test can see a successful unpack replace it and a refused one
    // leave it as it was.
    QList<QByteArray> read{"kept"};
    ASSERT_TRUE(ServerProtocol::UnpackFields(body, 3, read));
    EXPECT_EQ(read, fields);
    // The body one byte short, one byte over, and cut to its first two bytes: each must be
    // refused.
    for (const QByteArray &broken : {body.left(body.size() - 1), body + "x", body.left(2)}) {
        read = {"kept"};
        EXPECT_FALSE(ServerProtocol::UnpackFields(broken, 3, read));
        EXPECT_EQ(read, QList<QByteArray>{"kept"});
    }
    // The second argument is the field count expected; a three-field body asked for two is
    // refused.
    EXPECT_FALSE(ServerProtocol::UnpackFields(body, 2, read));

    // A body moved in gives up its bytes to the last field; one passed as it
    // is stays whole. Last fields empty and not.
    for (const QList<QByteArray> &moved : {fields, QList<QByteArray>{"packet", QByteArray()}}) {
        QByteArray owned = ServerProtocol::PackFields(moved);
        // Covers a last field that holds a zero byte and one that is empty.
        ASSERT_TRUE(ServerProtocol::UnpackFields(std::move(owned), moved.size(), read));
        EXPECT_EQ(read, moved);
    }
    // A fresh pack compared with the body unpacked by reference above shows that body was not
    // changed.
    EXPECT_EQ(body, ServerProtocol::PackFields(fields));
}

namespace {

// A run of one body; a key taken by another body gives "(reused)".
QByteArray RunKept(AnswerStore &store, const QByteArray &key, const std::function<QByteArray()> &work,
                   const QByteArray &digest = "body")
{
    // An empty optional from RunOnce means the key is held under another digest. The default
    // digest makes calls that differ only in their work count as the same body.
    return store.RunOnce(key, digest, work).value_or("(reused)");
}

}   // namespace

TEST(AnswerStore, ARepeatWaitsForTheFirstRunAndGetsItsAnswer)
{
    AnswerStore store(std::chrono::seconds(60), 64 * 1024 * 1024);
    std::atomic<int> runs = 0;
    std::atomic<bool> release = false;
    // The work counts its run, then spins until released, so the first run is still going when the
    // repeat arrives.
    const auto work = [&] {
        ++runs;
        while (!release)
            std::this_thread::yield();
        return QByteArray("answer");
    };
    QByteArray first, second;
    std::thread a([&] { first = RunKept(store, "key", work); });
    // Starting b only after a is inside its work makes b the repeat, not the first run.
    while (runs == 0)
        std::this_thread::yield();
    std::thread b([&] { second = RunKept(store, "key", work); });
    // Releasing only once b is counted as waiting shows b blocked on the running key rather than
    // coming after the answer was kept.
    while (store.WaitingRepeats() == 0)
        std::this_thread::yield();
    release = true;
    a.join();
    b.join();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(first, "answer");
    EXPECT_EQ(second, "answer");
    // Another key runs its own work, so the count reaches 2.
    EXPECT_EQ(RunKept(store, "other", work), "answer");
    EXPECT_EQ(runs, 2);
}

TEST(AnswerStore, AFailedRunIsNotKeptAndExpiredAnswersAreGone)
{
    // With a keep time of zero, a kept answer expires as soon as any time passes.
    AnswerStore store(std::chrono::seconds(0), 64 * 1024 * 1024);
    // The exception comes out of RunOnce and nothing is kept, so the next call with the same key
    // runs its work and returns "1".
    EXPECT_THROW(RunKept(store, "key", []() -> QByteArray { throw std::runtime_error("boom"); }), std::runtime_error);
    EXPECT_EQ(RunKept(store, "key", [] { return QByteArray("1"); }), "1");
    // The sleep takes "1" past the zero keep time, so "2" comes from a new run.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(RunKept(store, "key", [] { return QByteArray("2"); }), "2");
}

TEST(ServerConfig, OptionsWinOverTheFileAndBadValuesAreRefused)
{
    TempProgramFolder folder;
    QFile ini(folder.file("Server.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Server]\nData=.\nListen=0.0.0.0\nPort=2100\nLog=Server.log\nStatementLimit=60\nSessionWorkers=3\n");
    ini.close();

    ServerConfig config;
    QString error;
    // --port and --session-workers replace Port=2100 and SessionWorkers=3. Listen and
    // StatementLimit come from the file, and Log is found beside the ini file.
    ASSERT_TRUE(ParseServerConfig({"--config", folder.file("Server.ini"), "--port", "2200", "--session-workers", "1"},
                                  config, error))
        << error.toStdString();
    EXPECT_EQ(config.host, "0.0.0.0");
    EXPECT_EQ(config.port, 2200);
    EXPECT_EQ(config.statementLimit, std::chrono::seconds(60));
    EXPECT_EQ(config.limits.workersPerSession, 1);
    EXPECT_EQ(config.logFile, folder.file("Server.log"));
    EXPECT_FALSE(config.UsesTls());

    const QStringList data{"--data", folder.path()};
    // Refused lists: a port above 65535, --cert on its own, a data folder that does not exist, an
    // unknown option, an option with no value, a zero statement limit, and a worker count that is
    // not a number.
    for (const QStringList &bad :
         {QStringList{"--port", "70000"} + data, QStringList{"--cert", "c.pem"} + data,
          QStringList{"--data", folder.file("none")}, QStringList{"--what", "x"} + data, QStringList{"--port"},
          QStringList{"--statement-limit", "0"} + data, QStringList{"--session-workers", "none"} + data}) {
        ServerConfig refused;
        EXPECT_FALSE(ParseServerConfig(bad, refused, error)) << bad.join(' ').toStdString();
    }
}

TEST(AnswerStore, LargeAnswersAreNotKept)
{
    AnswerStore store(std::chrono::seconds(60), 64 * 1024 * 1024);
    int runs = 0;
    const auto large = [&] {
        ++runs;
        // One byte over kMaxKeptBytes: the answer is not kept, so the second call runs the work
        // again.
        return QByteArray(AnswerStore::kMaxKeptBytes + 1, 'x');
    };
    RunKept(store, "read", large);
    RunKept(store, "read", large);
    EXPECT_EQ(runs, 2);
}

TEST(AnswerStore, KeptAnswersStayWithinTheirTotalOldestGoingFirst)
{
    // Three answers and their bookkeeping fit, four do not.
    AnswerStore store(std::chrono::seconds(60), 32000);
    QHash<QByteArray, int> runs;
    const auto answer = [&](const QByteArray &key) {
        return RunKept(store, key, [&] {
            ++runs[key];
            return QByteArray(10000, 'x');
        });
    };
    // Four answers of 10000 bytes pass the 32000 total, so "a" goes. "a" is asked last because its
    // new run would push out "b", the oldest then, before "b" had been checked.
    for (const QByteArray key : {"a", "b", "c", "d"})
        answer(key);
    // "a" made room for "d"; the others are still answered from the store.
    for (const QByteArray key : {"b", "c", "d", "a"})
        answer(key);
    EXPECT_EQ(runs, (QHash<QByteArray, int>{{"a", 2}, {"b", 1}, {"c", 1}, {"d", 1}}));
}

// Answers of a few bytes still fill the store with their keys and digests:
// those count against its total, so the oldest go and the total holds.
TEST(AnswerStore, KeysAndDigestsCountAgainstTheTotal)
{
    // Each key is 115 bytes (a 15-byte prefix and 100 digits) with a 64-byte digest. 1000 of them
    // come to about 179000 bytes, far over 65536, though every answer is empty.
    AnswerStore store(std::chrono::seconds(60), 64 * 1024);
    QHash<QByteArray, int> runs;
    const auto keyOf = [](int request) {
        return "001/PV_TESSVIK/" + QByteArray::number(request).rightJustified(100, '0');
    };
    const auto answer = [&](int request) {
        const QByteArray key = keyOf(request);
        return RunKept(
            store, key,
            [&] {
                ++runs[key];
                return QByteArray();
            },
            QByteArray(64, 'd'));
    };
    constexpr int kRequests = 1000;
    for (int request = 0; request < kRequests; ++request)
        answer(request);
    // Request 0 was the oldest and is gone, so it runs twice. Request 999 was the newest and is
    // still answered from the store.
    answer(0);
    answer(kRequests - 1);
    EXPECT_EQ(runs.value(keyOf(0)), 2);
    EXPECT_EQ(runs.value(keyOf(kRequests - 1)), 1);
}

// A request id names one request: the same key with another body neither
// runs nor gets the first body's answer, while the first body's repeat does.
TEST(AnswerStore, AKeyWithAnotherBodyIsRefused)
{
    AnswerStore store(std::chrono::seconds(60), 64 * 1024 * 1024);
    int runs = 0;
    const auto work = [&] {
        ++runs;
        return QByteArray("transfer 10");
    };
    EXPECT_EQ(RunKept(store, "key", work, "body-1"), "transfer 10");
    // A digest other than the kept one gives an empty optional and runs nothing. The original
    // digest is still answered from the store.
    EXPECT_EQ(RunKept(store, "key", work, "body-2"), "(reused)");
    EXPECT_EQ(RunKept(store, "key", work, "body-1"), "transfer 10");
    EXPECT_EQ(runs, 1);
}
