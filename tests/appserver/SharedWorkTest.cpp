// Long work is shared and answers are written by the gate: while endless
// queries of one operator's four logins, long reads of eight operators,
// long reads sent as statements, slow readers of large answers or two large
// endless requests of one session run, another operator logs in, reads a
// member and sells; memory of large reads goes back once they are sent,
// and a stop under slow readers ends at once. Through a real tessvik-server.
#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/FormDriver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

// Runs for hours over the shipped privileges.
const QString kForHours = QStringLiteral("select count(*) from T_L_PRI a, T_L_PRI b, T_L_PRI c, T_L_PRI d, T_L_PRI e");

// A bound on each wait, generous for a loaded machine: not a benchmark.
constexpr qint64 kServedWithinMs = 2000;
constexpr qsizetype kMiB = 1024 * 1024;

QByteArray MethodRequest(const QByteArray &method, const QByteArray &token, const QByteArray &id, const QByteArray &sql)
{
    return RawRequest(QStringLiteral("/method/") + QString::fromLatin1(method),
                      ServerProtocol::PackFields({ShopDatabase::kName, sql}), token, id, true);
}

// What the process has run on the processors, all its threads together.
qint64 CpuMillisecondsOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toLongLong() + fields.value(12).toLongLong()) * 1000 / ::sysconf(_SC_CLK_TCK);
}

qsizetype ResidentBytesOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

}   // namespace

class SharedWorkTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        net.Close();
        StopServer();
        // K1 sells at the till; L1 and E1..E8 hold no right at all.
        QString operators = QStringLiteral("('201', 'K1', 'Cashier', PWDENCRYPT('PK'), 0, '-1'), "
                                           "('210', 'L1', 'Lister', PWDENCRYPT('PL'), 0, '-1')");
        for (int i = 1; i <= 8; ++i)
            operators += QStringLiteral(", ('22%1', 'E%1', 'Manager', PWDENCRYPT('PE'), 0, '-1')").arg(i);
        MainConn->Direct().execute(
            QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('M1', 'C1', 'Ann', 100000, 0) "
                           "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values ")
            + operators);
        MainConn->Direct().execute(
            QStringLiteral("insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), '201', 'TfrmF_FastCost')"));
    }

    void TearDown() override
    {
        peers.clear();
        process.reset();
        AppServerTest::TearDown();
    }

    // The server with its own Server.ini holding these [Server] lines beside
    // two workers for long calls, one per operator, and the workers for short
    // calls given.
    void StartWith(const QByteArray &serverLines = {}, const char *threads = "2")
    {
        QFile ini(home.file(QStringLiteral("Server.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Server]\nData=Data\nLongWorkers=2\nOperatorLongCalls=1\nStatementLimit=120\n" + serverLines);
        ini.close();
        process = std::make_unique<ServerProcess>(home.file(QStringLiteral("Data")), 0,
                                                  QStringList{"--config", ini.fileName(), "--threads", threads});
        port = process->Start();
        ASSERT_GT(port, 0);
    }

    qint64 Pid() { return process->process().processId(); }

    // Sends each request on a connection of its own, its answer left unread.
    void Send(const QList<QByteArray> &requests)
    {
        for (const QByteArray &request : requests) {
            peers.push_back(std::make_unique<RawPeer>(port));
            ASSERT_TRUE(peers.back()->Send(request));
        }
    }

    // The long work has run on the server's processors for a while: past
    // the bound by which a call counts as long.
    void WaitUntilWorked(qint64 cpuMilliseconds)
    {
        const qint64 before = CpuMillisecondsOf(Pid());
        EXPECT_TRUE(WaitFor([&] { return CpuMillisecondsOf(Pid()) - before >= cpuMilliseconds; }, 60000));
    }

    // Another operator logs in, reads a member and, given a bill, sells,
    // each answered within the bound.
    void ExpectTillServed(const char *bill)
    {
        QElapsedTimer timer;
        timer.start();
        auto till = LogIn(QStringLiteral("K1"), QStringLiteral("PK"));
        ASSERT_TRUE(till);
        EXPECT_LT(timer.restart(), kServedWithinMs) << "login";
        QString name;
        EXPECT_TRUE(QueryFirst(*till, QStringLiteral("select NAME from VIW_T_L_CLIENT where CODE='C1'"), name))
            << name.toStdString();
        EXPECT_EQ(name, QStringLiteral("Ann"));
        EXPECT_LT(timer.restart(), kServedWithinMs) << "member read";
        if (!bill)
            return;
        EXPECT_TRUE(till->Exec(QStringLiteral("exec PRO_SAVECOSTAMT '%1','M1','-1','201','',10,'',10,10,0,0,0,0,'',"
                                              "0,'',0")
                                   .arg(QLatin1String(bill))))
            << till->error.toStdString();
        EXPECT_LT(timer.elapsed(), kServedWithinMs) << "sale";
        EXPECT_EQ(Scalar(QStringLiteral("select count(*) from T_L_COST where ID='%1'").arg(QLatin1String(bill))),
                  QStringLiteral("1"));
    }

    // None of the long work has been answered: it still runs.
    void ExpectStillRunning()
    {
        for (const auto &peer : peers)
            EXPECT_FALSE(peer->Answered());
    }

    std::unique_ptr<ServerProcess> process;
    std::vector<std::unique_ptr<RawPeer>> peers;
};

// Endless queries of one operator's four logins, two each, and long reads
// of eight operators, one each.
TEST_F(SharedWorkTest, LongWorkLeavesWorkersForOtherOperators)
{
    struct Case {
        const char *name;
        const char *threads;
        std::function<QList<QByteArray>(int port)> requests;
        qint64 cpuMilliseconds;   // run by the server once every call of it is long
    };
    const Case cases[] = {
        {"four logins of one operator, two queries each", "2",
         [](int port) {
             QList<QByteArray> requests;
             for (int login = 0; login < 4; ++login) {
                 const QByteArray token = RawLogin(port, "L1", "PL");
                 for (int i = 0; i < 2; ++i)
                     requests << MethodRequest("GetData_D", token, "endless-" + QByteArray::number(login * 2 + i),
                                               kForHours.toUtf8());
             }
             return requests;
         },
         3000},
        {"eight operators, one long read each", "4",
         [](int port) {
             QList<QByteArray> requests;
             for (int i = 1; i <= 8; ++i)
                 requests << MethodRequest("GetData_D", RawLogin(port, "E" + QByteArray::number(i), "PE"),
                                           "long-read-" + QByteArray::number(i), kForHours.toUtf8());
             return requests;
         },
         10000},
    };
    int sale = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartWith({}, c.threads);
        Send(c.requests(port));
        WaitUntilWorked(c.cpuMilliseconds);
        ExpectTillServed(QByteArray("S" + QByteArray::number(++sale)).constData());
        ExpectStillRunning();
        ExpectCleanStopOnTerm(*process);
        peers.clear();
    }
}

// Long reads sent as statements, by an operator without any right, take
// no write lock while they run: the tills' logins (a worker opening its
// connection too), member reads and sales go on beside them.
TEST_F(SharedWorkTest, LongReadsSentAsStatementsLeaveTheWriteLockToTheTills)
{
    const struct {
        const char *name;
        QString sql;
    } cases[] = {
        {"an endless read", kForHours},
        {"an endless read, then a short one",
         QStringLiteral("set nocount on ") + kForHours + QStringLiteral(" select count(*) from T_L_SHOP")},
    };
    int sale = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Workers enough that the till's calls meet ones without a connection yet.
        StartWith({}, "4");
        Send({MethodRequest("Execsql_D", RawLogin(port, "L1", "PL"), "long-statement-" + QByteArray::number(sale),
                            c.sql.toUtf8())});
        WaitUntilWorked(1500);
        ExpectTillServed(QByteArray("X" + QByteArray::number(++sale)).constData());
        ExpectStillRunning();
        ExpectCleanStopOnTerm(*process);
        peers.clear();
    }
}

// A long write holds the database's one writer, as the engine has it: the
// sales wait for it. Logins, a worker opening its connection too, and
// member reads take no write lock and go on.
TEST_F(SharedWorkTest, ALongWriteHoldsOnlyTheWrites)
{
    StartWith({}, "4");
    Send({MethodRequest("Execsql_D", RawLogin(port), "long-write",
                        "update T_L_SHOP set NAME='Renamed' where ID='-1' and (" + kForHours.toUtf8() + ")>0")});
    WaitUntilWorked(1500);
    ExpectTillServed(nullptr);
    ExpectStillRunning();
    ExpectCleanStopOnTerm(*process);
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from T_L_SHOP where NAME='Renamed'")), QStringLiteral("0"));
}

// Sales of other tills waiting for the write lock behind a long write use
// no processor and never become long, yet hold the workers of short calls
// for up to the engine's busy wait: once they have held theirs a short
// while, a login and a member read of another till of the same operator,
// which need no write lock, take spare workers of the pool.
TEST_F(SharedWorkTest, CallsWaitingForTheWriteLockLeaveShortWorkersToOthers)
{
    constexpr int kThreads = 2;
    StartWith({}, QByteArray::number(kThreads).constData());
    QList<QByteArray> sales;
    for (int i = 1; i <= kThreads; ++i) {
        const QByteArray bill = "W" + QByteArray::number(i);
        sales << MethodRequest("Execsql_D", RawLogin(port, "K1", "PK"), "waiting-sale-" + bill,
                               "exec PRO_SAVECOSTAMT '" + bill + "','M1','-1','201','',10,'',10,10,0,0,0,0,'',0,'',0");
    }
    Send({MethodRequest("Execsql_D", RawLogin(port), "long-write",
                        "update T_L_SHOP set NAME='Renamed' where ID='-1' and (" + kForHours.toUtf8() + ")>0")});
    WaitUntilWorked(1500);
    Send(sales);
    ExpectTillServed(nullptr);
    ExpectStillRunning();
    ExpectCleanStopOnTerm(*process);
}

// Eight peers that never read their large answers hold no worker: the
// answers wait in the gate. A stop closes their connections and ends at once.
TEST_F(SharedWorkTest, SlowReadersHoldNoWorkerAndAStopClosesThem)
{
    // Random bytes: the answers cannot be packed smaller than the sockets' buffers.
    QByteArray picture(8 * kMiB, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(picture.data()), picture.size() / 4);
    MainConn->Direct().execute(QStringLiteral("update T_TEST set PIC=:pic where ID='A'"),
                               {{QStringLiteral("pic"), picture}});
    StartWith();
    QList<QByteArray> reads;
    for (int i = 0; i < 8; ++i)
        reads << MethodRequest("GetData_D", RawLogin(port, "L1", "PL"), "slow-reader-" + QByteArray::number(i),
                               "select PIC from T_TEST where ID='A'");
    Send(reads);
    EXPECT_TRUE(WaitFor(
        [&] { return std::all_of(peers.cbegin(), peers.cend(), [](const auto &peer) { return peer->Answered(); }); },
        60000));
    ExpectTillServed("R1");

    QElapsedTimer timer;
    timer.start();
    ExpectCleanStopOnTerm(*process);
    EXPECT_LT(timer.elapsed(), 5000);
}

// Two requests of 64 MB of one session take no more than their owner's part
// of the memory budget: the second waits while the first runs, and others go.
TEST_F(SharedWorkTest, LargeRequestsOfOneSessionLeaveTheBudgetToOthers)
{
    StartWith("StatementLimit=60\n");
    const QByteArray token = RawLogin(port, "L1", "PL");
    // Each takes just under half the default budget (64 KB and 8x the body):
    // together they leave less than any request needs.
    const QByteArray comment = " -- " + QByteArray(64 * kMiB - 10240, 'x');
    Send({MethodRequest("GetData_D", token, "large-endless-1", kForHours.toUtf8() + comment),
          MethodRequest("GetData_D", token, "large-endless-2", kForHours.toUtf8() + comment)});
    WaitUntilWorked(1500);
    ExpectTillServed("L1");
    ExpectStillRunning();
    ExpectCleanStopOnTerm(*process);
}

// Reads of a value of 40 MB, which packs into a few bytes: charged at
// their rows' size, and their memory given back once they are sent.
TEST_F(SharedWorkTest, MemoryOfLargeReadsGoesBackOnceSent)
{
    constexpr qsizetype kBudget = 256 * kMiB;
    MainConn->Direct().execute(QStringLiteral("update T_TEST set PIC=:pic where ID='A'"),
                               {{QStringLiteral("pic"), QByteArray(40 * kMiB, '\0')}});
    // Eight workers, each reading at once with a heap of its own.
    StartWith("MemoryBudget=256\n", "8");
    QList<QByteArray> reads;
    for (int i = 0; i < 8; ++i)
        reads << MethodRequest("GetData_D", RawLogin(port, "L1", "PL"), "large-read-" + QByteArray::number(i),
                               "select PIC from T_TEST where ID='A'");
    Send(reads);
    for (const auto &peer : peers) {
        const QByteArray answer = peer->ReadUntilClosed(120000);
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.left(200).toStdString();
    }
    EXPECT_TRUE(WaitFor([&] { return ResidentBytesOf(Pid()) <= kBudget; }, 10000))
        << ResidentBytesOf(Pid()) / kMiB << " MB resident";
    ExpectCleanStopOnTerm(*process);
}
