// The port is one server's alone, and its listen queue holds the tills that
// connect together.
#include "ServerFixture.h"
#include "support/Waits.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A connection to 127.0.0.1 begun without waiting for it.
int BeginConnect(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    return fd;
}

// The connections the kernel holds for the listening socket of the port
// until they are accepted, as /proc/net/tcp shows them (rx_queue of the
// LISTEN line); the client's side alone cannot tell, it takes a connection
// for established once its ACK is sent.
int ListenQueued(int port)
{
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray listener = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> columns = line.simplified().split(' ');
        if (columns.size() > 4 && columns[1] == listener && columns[3] == "0A")
            return columns[4].split(':').value(1).toInt(nullptr, 16);
    }
    return -1;
}

// Whether every thread of the process has stopped: a stop signal is taken
// by each thread on its own way back from the kernel.
bool Stopped(pid_t pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList threads = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return !threads.isEmpty() && std::all_of(threads.cbegin(), threads.cend(), [&](const QString &thread) {
        QFile stat(tasks.filePath(thread + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray line = stat.readAll();
        return line.mid(line.lastIndexOf(')') + 2, 1) == "T";
    });
}

// Lets a moment pass in a bounded wait for a condition.
void Pause()
{
    pollfd none{-1, 0, 0};
    ::poll(&none, 1, 100);
}

}   // namespace

TEST_F(AppServerTest, ASecondServerOnATakenPortFailsItsStartAndTheFirstServesOn)
{
    StopServer();   // the folder is held by one server at a time
    ServerProcess first(home.file("Data"), 0);
    const int taken = first.Start();
    ASSERT_GT(taken, 0);
    QTemporaryDir otherFolder;
    ASSERT_TRUE(otherFolder.isValid());
    // On the first's own folder the folder's lock refuses it before the port.
    const QString held = QStringLiteral("is held by the application server on 127.0.0.1:%1").arg(taken);
    const QString busy = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(taken);
    for (const auto &[folder, reason] : {std::pair{home.file("Data"), held}, std::pair{otherFolder.path(), busy}}) {
        QProcess second;
        second.start(QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik-server"),
                     {"--data", folder, "--port", QString::number(taken)});
        ASSERT_TRUE(second.waitForFinished(kProcessWaitMs)) << folder.toStdString();
        EXPECT_EQ(second.exitCode(), 1) << folder.toStdString();
        const QString said = QString::fromUtf8(second.readAllStandardError());
        EXPECT_TRUE(said.contains(reason)) << said.toStdString();
        EXPECT_FALSE(said.contains("listening")) << said.toStdString();
    }
    EXPECT_FALSE(RawLogin(taken).isEmpty());
}

// The server is held still (SIGSTOP), so it accepts nothing: each connection
// must wait in the kernel's listen queue, which holds them all.
TEST_F(AppServerTest, TheListenQueueHoldsSixtyFourTillsConnectingTogether)
{
    constexpr int kTills = 64;
    StopServer();   // the folder is held by one server at a time
    ServerProcess process(home.file("Data"), 0);
    const int listening = process.Start();
    ASSERT_GT(listening, 0);
    const pid_t pid = pid_t(process.process().processId());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    for (QDeadlineTimer deadline(10000); !Stopped(pid) && !deadline.hasExpired();)
        Pause();
    ASSERT_TRUE(Stopped(pid));
    std::vector<int> fds;
    for (int i = 0; i < kTills; ++i)
        fds.push_back(BeginConnect(listening));
    // A connection the queue has no room for is retried by its client after
    // 1 s, 3 s, 7 s: the wait covers several tries.
    for (QDeadlineTimer deadline(10000); ListenQueued(listening) < kTills && !deadline.hasExpired();)
        Pause();
    const int queued = ListenQueued(listening);
    ::kill(pid, SIGCONT);
    EXPECT_EQ(queued, kTills);
    for (const int fd : fds)
        ::close(fd);
    EXPECT_FALSE(RawLogin(listening).isEmpty());
}
