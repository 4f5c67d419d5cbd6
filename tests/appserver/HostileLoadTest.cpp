// A real server process under slow, idle and oversized peers and a packet
// bomb at once, while a workstation logs in and reads.
#include "ServerFixture.h"

#include "core/data/DBPkg.h"
#include "core/data/ServerProtocol.h"
#include "database/ShopDatabase.h"
#include "platform/dataset/PacketCompression.h"
#include "support/TempProgramFolder.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The peak resident memory of a process, in bytes.
qint64 PeakMemory(qint64 pid)
{
    // Reads the kernel's per-process status file, so this works only on Linux. Failing to open it
    // returns -1, which the caller's ASSERT_GT rejects.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // VmHWM is the resident high-water mark in kB. For example, "VmHWM:   123456 kB" trims to
        // "123456 kB"; its first space-separated token, 123456, times 1024 gives 126418944 bytes.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    // Also -1 when the file has no VmHWM line.
    return -1;
}

// Peers that send the start of a request, then a little now and then, and
// never finish.
class SlowPeers {
public:
    // Every connection is opened and sent the same start before the trickle thread begins, so each
    // peer already holds a server connection.
    SlowPeers(int port, int count, const QByteArray &start, const std::function<QByteArray(int)> &drip,
              std::chrono::milliseconds every)
    {
        for (int i = 0; i < count; ++i) {
            peers_.push_back(std::make_unique<RawPeer>(port));
            peers_.back()->Send(start);
        }
        // One thread feeds all peers and holds mutex_ except while waiting, so the destructor can
        // only set stop_ between rounds.
        trickle_ = std::thread([this, drip, every] {
            std::unique_lock lock(mutex_);
            // At most 200 rounds: about 60 s at 300 ms and about 400 s at 2000 ms. That is longer
            // than the test, so in practice the destructor ends the thread.
            for (int step = 0; step < 200; ++step) {
                for (const auto &peer : peers_)
                    peer->Send(drip(step));
                // None more once the test ends.
                if (stopped_.wait_for(lock, every, [this] { return stop_; }))
                    return;
            }
        });
    }
    // stop_ is set under the mutex before notifying, so the waiting thread cannot miss the
    // wake-up. The join runs in the body, before any member the thread reads, such as peers_, is
    // destroyed.
    ~SlowPeers()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        stopped_.notify_all();
        trickle_.join();
    }

private:
    // Owned here, so every connection stays open until the SlowPeers object is destroyed at the
    // end of the test body.
    std::vector<std::unique_ptr<RawPeer>> peers_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::thread trickle_;
};

}

class HostileLoadTest : public AppServerTest {
protected:
    // The fixture's in-process server is stopped so that a separate server process, whose memory
    // can be measured, takes the load.
    void SetUp() override
    {
        AppServerTest::SetUp();
        net.Close();
        StopServer();   // the process serves instead, with two workers
        // Port 0 lets the process choose a free port; Start returns it, and a value of 0 or less
        // means it failed to start.
        process = std::make_unique<ServerProcess>(home.file("Data"), 0);
        port = process->Start();
        ASSERT_GT(port, 0);
    }
    // The client connection closes before the process it talks to is reset.
    void TearDown() override
    {
        net.Close();
        process.reset();
        AppServerTest::TearDown();
    }

    std::unique_ptr<ServerProcess> process;
};

TEST_F(HostileLoadTest, AWorkstationIsServedWhileHostilePeersHoldMoreConnectionsThanWorkers)
{
    // 256 MiB caps the process's peak resident memory; the 512 MiB bomb below would pass it alone
    // if inflated in memory.
    constexpr qint64 kPeakMemoryBound = 256 * 1024 * 1024;
    // Six peers send a request line and Host, then one more header line every 300 ms, never the
    // blank line that ends the headers.
    const SlowPeers slowHeaders(
        port, 6, "POST /login HTTP/1.1\r\nHost: 127.0.0.1\r\n",
        [](int line) { return "X-Slow-" + QByteArray::number(line) + ": x\r\n"; }, std::chrono::milliseconds(300));
    // Bodies announced large, begun and then sent a byte every 2 s.
    const SlowPeers slowBodies(
        port, 8,
        "POST /method/GetData_D HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 10000000\r\n\r\n"
            + QByteArray(70 * 1024, 'x'),
        [](int) { return QByteArray("x"); }, std::chrono::milliseconds(2000));
    // Four connections that send nothing at all.
    std::vector<std::unique_ptr<RawPeer>> idle;
    for (int i = 0; i < 4; ++i)
        idle.push_back(std::make_unique<RawPeer>(port));

    RawPeer oversized(port);
    // Refused after its first kilobytes: the rest of the send fails or is dropped.
    oversized.Send("POST /login HTTP/1.1\r\nX-Big: " + QByteArray(4 * 1024 * 1024, 'a') + "\r\n\r\n");
    // The server must drop this peer within 2000 ms.
    EXPECT_TRUE(oversized.ClosedWithin(2000));
    QByteArray bomb;
    // Half a gigabyte of zeros compresses to a small packet. The server must stop inflating it and
    // answer 200 with the error in the first field.
    ASSERT_TRUE(CompressPacket(QByteArray(512 * 1024 * 1024, '\0'), bomb));
    const RawAnswer bombed = RawPost(port, "/method/SaveData_D",
                                     ServerProtocol::PackFields({ShopDatabase::kName, bomb, "T_TEST", "ID"}),
                                     RawLogin(port), "bomb-0001");
    bomb.clear();
    EXPECT_EQ(bombed.status, 200);
    EXPECT_TRUE(bombed.fields.value(0).contains("inflates past")) << bombed.fields.value(0).toStdString();

    SetNetworkParams(net);
    net.Open();
    DBPkg db;
    db.SetConn(&net);
    QString error;
    ASSERT_TRUE(db.DBSQL("select NAME from T_TEST where ID='A'", error)) << error.toStdString();
    EXPECT_EQ(db.GetDS()->FieldByName("NAME").AsString(), QString::fromUtf8("甲"));

    // Measured after the workstation's query while every hostile peer is still connected, so the
    // peak covers the whole load.
    const qint64 peak = PeakMemory(process->process().processId());
    ASSERT_GT(peak, 0);
    EXPECT_LT(peak, kPeakMemoryBound) << peak / (1024 * 1024) << " MB";
    QByteArray log;
    // Standard error is polled in 100 ms steps for up to 5 s until the oversized peer's 431
    // refusal shows up.
    for (QDeadlineTimer deadline(5000); !log.contains("refused 431") && !deadline.hasExpired();) {
        process->process().waitForReadyRead(100);
        log += process->process().readAllStandardError();
    }
    EXPECT_TRUE(log.contains("refused 431: Request headers too large"));
}

TEST(ServerProgram, AnswersHelpAndVersionAndRefusesBadOptionsAndADamagedCatalogue)
{
    TempProgramFolder folder;
    const QString data = folder.file("Data");
    ASSERT_TRUE(QDir().mkpath(data));
    QFile damaged(data + "/master.mdf");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // Eight kilobytes of filler sit where the catalogue file is expected, so starting with this
    // folder must fail as damaged.
    damaged.write(QByteArray(8192, '\x5a'));
    damaged.close();
    // Each case gives the expected exit code (0 for help and version, 2 for bad options, 1 for the
    // damaged catalogue) and text the output must contain.
    const struct {
        QStringList arguments;
        int status;
        const char *output;
    } cases[] = {
        {{"--help"}, 0, "Usage: tessvik-server"},
        {{"--version"}, 0, "tessvik-server "},
        {{"--what", "x"}, 2, "unknown option: --what\nUsage: tessvik-server"},
        {{"--data"}, 2, "Usage: tessvik-server"},
        {{"--data", data, "--port", "0"}, 1, "The server catalogue is damaged: \""},
    };
    for (const auto &c : cases) {
        QProcess server;
        server.start(QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik-server"), c.arguments);
        // kProcessWaitMs bounds a hang; the NormalExit check then tells a crash from a chosen exit
        // code.
        ASSERT_TRUE(server.waitForFinished(kProcessWaitMs)) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(server.exitStatus(), QProcess::NormalExit) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(server.exitCode(), c.status) << c.arguments.join(' ').toStdString();
        // Both streams are joined so a case passes whichever one the program writes its message
        // to.
        const QByteArray output = server.readAllStandardOutput() + server.readAllStandardError();
        EXPECT_TRUE(output.contains(c.output)) << output.toStdString();
    }
}
