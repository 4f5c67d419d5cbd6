// A server round trip against the direct back end on the same database in
// the same run: GetData_D of 1, 10,000 and 100,000 rows and Execsql_D, through DBPkg
// in both modes (the measures named for them: one row at most 1 ms more than
// direct, 100,000 rows within 2x of direct). Then the load run: 8 client threads with their own
// sessions, each 1,000 mixed queries and single-row updates on loopback,
// bounded in time; throughput, 99th-percentile latency, and every update
// accounted for afterwards. And a login with a known and an unknown
// operator code, which must take the same time. Then a server process
// killed and started again under eight clients that keep logging in and
// calling: how soon every client is served again. Eight endless queries,
// twice, by one operator's session beside seven other clients, and the
// stop on SIGTERM under them. Last, the peak memory a
// server process grows by for one request of about 60 MB, against its body.
// The staff cases on 100,000 members and 100,000 bills: one-member reads of
// the member view and quick sales by 1, 4 and 8 clients, for the
// administrator, staff with 10 and with 256 rights and two staff in turn,
// each against the embedded engine in the same run; the 100,000-row member
// view, and the memory one and eight reads of it take in a server process.
#include "appserver/AppServer.h"
#include "appserver/WriteRules.h"
#include "bench/BenchMain.h"
#include "bench/PeakMemory.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/EngineData.h"
#include "core/data/ServerProtocol.h"
#include "core/data/ServerProxy.h"
#include "database/ShopDatabase.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"
#include "platform/net/HttpClient.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <iterator>
#include <memory>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

const int kRows = BenchRows(10000);
const int kLargeRows = BenchRows(100000);
constexpr int kLoadThreads = 8;
const int kLoadCalls = BenchRows(kLoadThreads * 1000) / kLoadThreads;

// The 10 columns of T_BENCH and T_BENCH_LARGE, and their rows up to a count.
const qsizetype kLargeRequestBytes = qsizetype(BenchRows(60 * 1024)) * 1024;

const char *const kBenchColumns = R"SQL((ID NVARCHAR(36) COLLATE NOCASE PRIMARY KEY,
    CODE NVARCHAR(50) COLLATE NOCASE, NAME NVARCHAR(50) COLLATE NOCASE, MOBILE NVARCHAR(20) COLLATE NOCASE,
    AMT MONEY, JF FLOAT, QTY INT, ENDDATE DATETIME, ISSTOP BIT, REMARK NVARCHAR(200) COLLATE NOCASE);
)SQL";
const char *const kBenchRows = R"SQL(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ROWS)
INSERT INTO TABLE_NAME SELECT printf('%08d', i), printf('%010d', i), '会员' || i, printf('139%08d', i),
    (i % 5000) * 1.25, (i % 900) * 0.5, 0, '2030-12-31 00:00:00.000', 0,
    CASE WHEN i % 3 = 0 THEN NULL ELSE '备注' || i END FROM n;
)SQL";

QString BenchTablesScript()
{
    QString script = QStringLiteral("CREATE TABLE T_LOAD (ID NVARCHAR(36) PRIMARY KEY, N INT);");
    for (const auto &[table, rows] : {std::pair{"T_BENCH", kRows}, std::pair{"T_BENCH_LARGE", kLargeRows}})
        script += QStringLiteral("CREATE TABLE ") + QLatin1String(table) + QString::fromUtf8(kBenchColumns)
                  + QString::fromUtf8(kBenchRows)
                        .replace(QLatin1String("ROWS"), QString::number(rows))
                        .replace(QLatin1String("TABLE_NAME"), QLatin1String(table));
    return script;
}

void Fail(const QString &what)
{
    throw std::runtime_error(what.toStdString());
}

void OpenNetwork(DBConnection &connection, int port, const QString &code = QStringLiteral("001"),
                 const QString &password = QStringLiteral("306142"))
{
    connection.Tag = 0;
    connection.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    connection.SetParam(QStringLiteral("Port"), QString::number(port));
    connection.SetParam(QStringLiteral("Database"), ShopDatabase::kName);
    connection.SetParam(QStringLiteral("Password"), code);
    connection.SetParam(QStringLiteral("OperatorPassword"), password);
    connection.Open();
}

void OpenDirect(DBConnection &connection)
{
    connection.Tag = 1;
    connection.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    connection.SetParam(QStringLiteral("Database"), ShopDatabase::kName);
    connection.Open();
}

struct Bench {
    QTemporaryDir home;
    DBConnection direct;
    DBConnection network;
    std::unique_ptr<AppServer> server;

    Bench()
    {
        qputenv("TESSVIK_HOME", home.path().toUtf8());
        ShopDatabase::RegisterRoutines();
        const QString data = home.path() + QStringLiteral("/Data");
        const QString shipped = QStringLiteral(TESSVIK_BUILD_DIR "/database/Data/") + ShopDatabase::kShippedFile;
        if (!ShopDatabase::AttachCopy(shipped, data))
            Fail(QStringLiteral("no shipped database at ") + shipped);

        OpenDirect(direct);
        direct.Direct().executeNative(BenchTablesScript());
        const WriteRules::Who anyone{WriteRules::kAnyOperator};
        for (const char *table : {"T_LOAD", "T_BENCH", "T_BENCH_LARGE"})
            WriteRules::DeclareOwnTable(
                {QString::fromLatin1(table), WriteRules::Kind::AnyOperator, anyone, anyone, anyone});

        config.dataFolder = data;
        config.port = 0;
        config.logFile = home.path() + QStringLiteral("/Server.log");
        OpenNetwork(network, ServerPort());
    }

    DBConnection &Mode(int networkMode)
    {
        if (networkMode)
            ServerPort();
        return networkMode ? network : direct;
    }

    // The server in this process, started again on its port after a child
    // server had the data folder.
    int ServerPort()
    {
        if (!server) {
            server = std::make_unique<AppServer>(config);
            QString error;
            if (!server->Start(error))
                Fail(error);
            config.port = server->Port();
        }
        return server->Port();
    }

    // One server serves a data folder at a time: a child server takes it.
    void LendDataFolder() { server.reset(); }

private:
    ServerConfig config;
};

Bench &TheBench()
{
    static Bench bench;
    return bench;
}

void Query(benchmark::State &state, const QString &sql, int expectedRows)
{
    DBPkg db;
    db.SetConn(&TheBench().Mode(int(state.range(0))));
    QString error;
    for (auto _ : state) {
        if (!db.DBSQL(sql, error) || db.qry->RecordCount() != expectedRows)
            state.SkipWithError(error.toUtf8().constData());
    }
    state.SetLabel(state.range(0) ? "network" : "direct");
}

// Arg 0: the initial operator's code; 1: a code no operator has. Both are
// refused (wrong password), as a guessing peer would be.
void BM_Login(benchmark::State &state)
{
    const QString url =
        QStringLiteral("http://127.0.0.1:%1%2").arg(TheBench().ServerPort()).arg(ServerProtocol::kLoginPath);
    const QByteArray body = ServerProtocol::PackFields(
        {ShopDatabase::kName, state.range(0) ? QByteArray("no-such-code") : QByteArray("001"), "wrong"});
    HttpClient client;
    for (auto _ : state) {
        if (client.Post(url, body, ServerProtocol::kContentType, {}).status != 401)
            state.SkipWithError("the login was not refused");
    }
    state.SetLabel(state.range(0) ? "unknown code" : "known code");
}

void BM_GetData_1Row(benchmark::State &state)
{
    Query(state, QStringLiteral("select * from T_BENCH where ID='%1'").arg(kRows / 2, 8, 10, QLatin1Char('0')), 1);
}

void BM_GetData_10000Rows(benchmark::State &state)
{
    Query(state, QStringLiteral("select * from T_BENCH"), kRows);
    state.SetItemsProcessed(state.iterations() * kRows);
}

int CoresToRunOn()
{
    cpu_set_t cores;
    return sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
}

// The milliseconds zlib's default level (the packet format's) takes to
// deflate the packet on one thread.
double DeflateMs(const QByteArray &packet)
{
    QByteArray out(qsizetype(compressBound(uLong(packet.size()))), Qt::Uninitialized);
    uLongf size = uLongf(out.size());
    QElapsedTimer timer;
    timer.start();
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(packet.constData()),
                  uLong(packet.size()), Z_DEFAULT_COMPRESSION)
        != Z_OK)
        Fail(QStringLiteral("deflate failed"));
    return double(timer.nsecsElapsed()) / 1e6;
}

// Over the network on fewer than four cores the deflate of the packet on
// the server (its threads share those cores with the server's step and the
// client) is a floor of the round trip: stated beside its figure.
void BM_GetData_100000Rows(benchmark::State &state)
{
    const QString sql = QStringLiteral("select * from T_BENCH_LARGE");
    Query(state, sql, kLargeRows);
    state.SetItemsProcessed(state.iterations() * kLargeRows);
    const int cores = CoresToRunOn();
    state.counters["cores"] = cores;
    if (state.range(0) == 1 && cores < 4) {
        const double deflateMs = DeflateMs(QueryPacket(TheBench().direct.Direct(), NoCountQuery(sql)));
        state.counters["deflate_ms"] = deflateMs;
        state.SetLabel(QStringLiteral("network; deflate floor %1 ms on %2 cores")
                           .arg(deflateMs, 0, 'f', 1)
                           .arg(cores)
                           .toStdString());
    }
}

void BM_Execsql(benchmark::State &state)
{
    DBPkg db;
    db.SetConn(&TheBench().Mode(int(state.range(0))));
    QString error;
    for (auto _ : state) {
        if (!db.doSQL(QStringLiteral("update T_BENCH set QTY=QTY+1 where ID='00004242'"), error))
            state.SkipWithError(error.toUtf8().constData());
    }
    state.SetLabel(state.range(0) ? "network" : "direct");
}

// One load client: its own session, its own row to update.
struct LoadClient {
    std::vector<double> latenciesMs;
    int updates = 0;
    int failures = 0;
};

void RunLoadClient(int port, int index, const QDeadlineTimer &deadline, LoadClient &client)
{
    DBConnection connection;
    OpenNetwork(connection, port);
    ServerProxy proxy(connection);
    const QString id = QStringLiteral("LOAD%1").arg(index);
    QElapsedTimer timer;
    for (int call = 0; call < kLoadCalls && !deadline.hasExpired(); ++call) {
        QString answer;
        QString result;
        timer.start();
        if (call % 2 == 0) {
            QByteArray packet;
            result = proxy.GetData_D(ShopDatabase::kName,
                                     QStringLiteral("select * from T_BENCH where ID='%1'")
                                         .arg(1 + (call * 37 + index) % kRows, 8, 10, QLatin1Char('0')),
                                     packet, answer, NewRequestId());
        } else {
            result = proxy.Execsql_D(ShopDatabase::kName,
                                     QStringLiteral("update T_LOAD set N=N+1 where ID='%1'").arg(id), answer,
                                     NewRequestId());
            client.updates += result.isEmpty() ? 1 : 0;
        }
        client.latenciesMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        client.failures += result.isEmpty() ? 0 : 1;
    }
}

void BM_LoadRun(benchmark::State &state)
{
    Bench &bench = TheBench();
    for (auto _ : state) {
        bench.direct.Direct().execute(QStringLiteral("delete from T_LOAD"));
        for (int i = 0; i < kLoadThreads; ++i)
            bench.direct.Direct().execute(QStringLiteral("insert into T_LOAD(ID,N) values('LOAD%1',0)").arg(i));
        std::vector<LoadClient> clients(kLoadThreads);
        const QDeadlineTimer deadline(120000);
        QElapsedTimer wall;
        wall.start();
        std::vector<std::thread> threads;
        for (int i = 0; i < kLoadThreads; ++i)
            threads.emplace_back(RunLoadClient, bench.ServerPort(), i, std::cref(deadline), std::ref(clients[i]));
        for (std::thread &thread : threads)
            thread.join();
        const double seconds = double(wall.nsecsElapsed()) / 1e9;

        std::vector<double> all;
        int failures = 0;
        int mismatched = 0;
        for (int i = 0; i < kLoadThreads; ++i) {
            all.insert(all.end(), clients[i].latenciesMs.begin(), clients[i].latenciesMs.end());
            failures += clients[i].failures;
            const ResultSet row = bench.direct.Direct().query(
                QStringLiteral("select N from T_LOAD where ID='LOAD%1'").arg(i));
            mismatched += row.rows.value(0).value(0).toInt() == clients[i].updates ? 0 : 1;
        }
        std::sort(all.begin(), all.end());
        state.counters["calls"] = double(all.size());
        state.counters["calls_per_s"] = double(all.size()) / seconds;
        state.counters["p99_ms"] = all.empty() ? 0 : all[size_t(double(all.size() - 1) * 0.99)];
        state.counters["failures"] = failures;
        state.counters["rows_not_matching"] = mismatched;
    }
}

// tessvik-server as a child process on the bench's data folder (the server
// in this process lends it), on a free port or the one given; killed
// (SIGKILL) when it goes.
class ServerChild {
public:
    explicit ServerChild(int port = 0, int threads = 2)
    {
        TheBench().LendDataFolder();
        process_.setProgram(QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik-server"));
        process_.setArguments({QStringLiteral("--data"), TheBench().home.path() + QStringLiteral("/Data"),
                               QStringLiteral("--port"), QString::number(port), QStringLiteral("--threads"),
                               QString::number(threads)});
        // Its log goes to a file: a pipe nobody reads would stop its workers once full.
        static std::atomic<int> children{0};
        QFile log(TheBench().home.path() + QStringLiteral("/child-%1.log").arg(children++));
        process_.setStandardErrorFile(log.fileName());
        process_.start();
        const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        QString output;
        for (QDeadlineTimer deadline(10000); port_ == 0 && !deadline.hasExpired();) {
            process_.waitForFinished(100);
            if (log.isOpen() || log.open(QIODevice::ReadOnly))
                output += QString::fromUtf8(log.readAll());
            port_ = listening.match(output).captured(1).toInt();
        }
        if (port_ == 0)
            Fail(QStringLiteral("tessvik-server did not start: ") + output);
    }
    ~ServerChild()
    {
        process_.kill();
        process_.waitForFinished(5000);
    }

    int Port() const { return port_; }
    qint64 Pid() const { return process_.processId(); }
    // Sends SIGTERM; how long the process took to end (-1: not within 60 s).
    qint64 StopMs()
    {
        QElapsedTimer clock;
        clock.start();
        ::kill(pid_t(process_.processId()), SIGTERM);
        return process_.waitForFinished(60000) ? clock.elapsed() : -1;
    }

private:
    QProcess process_;
    int port_ = 0;
};

// An answer's status and first field once all of it has come; status 0
// before.
int WholeAnswer(const QByteArray &received, QByteArray *first)
{
    const qsizetype blank = received.indexOf("\r\n\r\n");
    const QRegularExpressionMatch length = QRegularExpression(QStringLiteral("Content-Length: *(\\d+)"),
                                                              QRegularExpression::CaseInsensitiveOption)
                                               .match(
                                                   QString::fromLatin1(received.first(std::max<qsizetype>(blank, 0))));
    if (blank < 0 || !length.hasMatch() || received.size() < blank + 4 + length.captured(1).toLongLong())
        return 0;
    const QByteArray body = received.mid(blank + 4);
    QList<QByteArray> fields;
    for (qsizetype count = 1; count <= 3; ++count) {
        if (ServerProtocol::UnpackFields(body, count, fields))
            break;
    }
    if (first)
        *first = fields.value(0);
    return received.mid(9, 3).toInt();
}

// A POST of the exchange on a socket of its own from a local address of the
// loopback net (127.0.0.2, ...: another workstation); the answer's status
// (0 when none came whole within 60 s) and its first field.
int PostFrom(int port, const char *from, const QByteArray &path, const QByteArray &body, QByteArray *first = nullptr,
             const QByteArray &token = {})
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(quint16(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    QByteArray request = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: "
                         + QByteArray::number(body.size()) + "\r\nX-Request-Id: " + NewRequestId() + "\r\n";
    if (!token.isEmpty())
        request += "Authorization: Bearer " + token + "\r\n";
    request += "\r\n" + body;
    QByteArray received;
    int status = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0
        && ::connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server) == 0
        && ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
        char buffer[4096];
        for (QDeadlineTimer deadline(60000); status == 0 && !deadline.hasExpired();) {
            pollfd entry{fd, POLLIN, 0};
            const ssize_t got = ::poll(&entry, 1, 1000) > 0 ? ::recv(fd, buffer, sizeof buffer, 0) : 0;
            if (got < 0 || (got == 0 && entry.revents != 0))
                break;
            received.append(buffer, got);
            status = WholeAnswer(received, first);
        }
    }
    if (fd >= 0)
        ::close(fd);
    return status;
}

QByteArray LoginFields(const QByteArray &code, const QByteArray &password)
{
    return ServerProtocol::PackFields({ShopDatabase::kName, code, password});
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + qsizetype(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Another operator's one-row call and the administrator's right login from
// another workstation, five of each; their slowest milliseconds.
struct OthersServed {
    std::vector<double> callMs, loginMs;
};

OthersServed ServeOthers(int port, const QByteArray &token)
{
    OthersServed served;
    const QByteArray call = ServerProtocol::PackFields({ShopDatabase::kName, "select 1 as ONE"});
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (PostFrom(port, "127.0.0.1", "/method/GetData_D", call, nullptr, token) != 200)
            Fail(QStringLiteral("another operator's call was not served"));
        served.callMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        if (PostFrom(port, "127.0.0.2", ServerProtocol::kLoginPath, LoginFields("001", "306142")) != 200)
            Fail(QStringLiteral("the administrator's right login was refused"));
        served.loginMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return served;
}

// The connections the kernel's listen queues turned away so far (the
// machine's count, TcpExtListenOverflows): a client whose connect was
// turned away tries again a second later.
double ListenOverflows()
{
    QFile file(QStringLiteral("/proc/net/netstat"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith("TcpExt:") || !lines[i + 1].startsWith("TcpExt:"))
            continue;
        const qsizetype at = lines[i].split(' ').indexOf("ListenOverflows");
        return at < 0 ? -1 : lines[i + 1].split(' ').value(at).toDouble();
    }
    return -1;
}

// After five wrong logins of 001 from one workstation, 24 more at once from
// it, while another operator calls and the administrator logs in from
// another workstation: their times against their usual ones (the target:
// within 1 s). Every call opens its connection, as the clients do: a
// connect the listen queue turned away meanwhile costs a second.
void BM_LoginsUnderGuessing(benchmark::State &state)
{
    constexpr int kGuesses = 24;
    for (auto _ : state) {
        const ServerChild child(0, kLoadThreads);
        const int port = child.Port();
        QByteArray token;
        if (PostFrom(port, "127.0.0.1", ServerProtocol::kLoginPath, LoginFields("001", "306142"), &token) != 200)
            Fail(QStringLiteral("the other client's login failed"));
        // Each worker opens its connection on its first calls: not counted.
        for (int i = 0; i < kLoadThreads; ++i)
            ServeOthers(port, token);
        const OthersServed usual = ServeOthers(port, token);
        for (int i = 0; i < 5; ++i)
            PostFrom(port, "127.0.0.3", ServerProtocol::kLoginPath, LoginFields("001", "first-guess"));
        const double overflowsBefore = ListenOverflows();
        std::vector<std::thread> guesses;
        std::atomic<int> refused{0};
        for (int i = 0; i < kGuesses; ++i)
            guesses.emplace_back([&refused, port, i] {
                // Checked and wrong (401), or refused unchecked for the failures waiting (429).
                const int status = PostFrom(port, "127.0.0.3", ServerProtocol::kLoginPath,
                                            LoginFields("001", "guess" + QByteArray::number(i)));
                if (status == 401 || status == 429)
                    ++refused;
            });
        const OthersServed guessing = ServeOthers(port, token);
        for (std::thread &guess : guesses)
            guess.join();
        if (refused != kGuesses)
            state.SkipWithError("a guess was not refused");
        const double callMs = *std::max_element(guessing.callMs.begin(), guessing.callMs.end());
        const double loginMs = *std::max_element(guessing.loginMs.begin(), guessing.loginMs.end());
        state.counters["call_usual_ms"] = Median(usual.callMs);
        state.counters["call_guessed_max_ms"] = callMs;
        state.counters["login_usual_ms"] = Median(usual.loginMs);
        state.counters["login_guessed_max_ms"] = loginMs;
        state.counters["listen_overflows"] = ListenOverflows() - overflowsBefore;
        const bool met = callMs - Median(usual.callMs) < 1000 && loginMs - Median(usual.loginMs) < 1000;
        state.SetLabel(met ? "within 1 s of usual" : "more than 1 s over usual");
    }
}

// One client of the restart run: how long after the kill it was first
// served again (-1: not within the run), and its failed rounds.
struct RestartClient {
    qint64 servedAgainMs = -1;
    int failedRounds = 0;
};

// A login and a one-row read on a new session; false when either fails.
bool LogInAndCall(int port)
{
    try {
        DBConnection connection;
        OpenNetwork(connection, port);
        ServerProxy proxy(connection);
        QString answer;
        QByteArray packet;
        return proxy.GetData_D(ShopDatabase::kName, QStringLiteral("select 1 as ONE"), packet, answer, NewRequestId())
            .isEmpty();
    } catch (const std::exception &) {
        return false;
    }
}

// Logs in and calls every 0.5 s until served by a round begun after the kill.
void RunRestartClient(int port, const QElapsedTimer &clock, const std::atomic<qint64> &killedAtMs,
                      const QDeadlineTimer &deadline, RestartClient &client)
{
    while (!deadline.hasExpired()) {
        const qint64 began = clock.elapsed();
        const bool served = LogInAndCall(port);
        const qint64 killed = killedAtMs.load();
        if (killed >= 0 && began >= killed && served) {
            client.servedAgainMs = clock.elapsed() - killed;
            return;
        }
        client.failedRounds += served ? 0 : 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
}

// A server process killed with SIGKILL and started again on its port while
// eight clients keep logging in and calling: how soon each is served again
// (the slowest counts), bounded at 60 s.
void BM_RestartUnderLogins(benchmark::State &state)
{
    for (auto _ : state) {
        auto server = std::make_unique<ServerChild>(0, kLoadThreads);
        const int port = server->Port();
        QElapsedTimer clock;
        clock.start();
        std::atomic<qint64> killedAtMs{-1};
        const QDeadlineTimer deadline(60000);
        std::vector<RestartClient> clients(kLoadThreads);
        std::vector<std::thread> threads;
        for (RestartClient &client : clients)
            threads.emplace_back(RunRestartClient, port, std::cref(clock), std::cref(killedAtMs), std::cref(deadline),
                                 std::ref(client));
        std::this_thread::sleep_for(std::chrono::seconds(2));
        server.reset();
        killedAtMs = clock.elapsed();
        server = std::make_unique<ServerChild>(port, kLoadThreads);
        const qint64 listeningMs = clock.elapsed() - killedAtMs;
        for (std::thread &thread : threads)
            thread.join();
        qint64 slowest = 0;
        int failedRounds = 0;
        int neverServed = 0;
        for (const RestartClient &client : clients) {
            slowest = std::max(slowest, client.servedAgainMs);
            failedRounds += client.failedRounds;
            neverServed += client.servedAgainMs < 0 ? 1 : 0;
        }
        state.counters["listening_again_ms"] = double(listeningMs);
        state.counters["every_client_served_ms"] = double(slowest);
        state.counters["failed_rounds"] = failedRounds;
        state.counters["never_served"] = neverServed;
    }
}

// Runs for hours: five of the shipped privileges' rows joined.
const QString kEndlessQuery = QStringLiteral(
    "select count(*) from T_L_PRI a, T_L_PRI b, T_L_PRI c, T_L_PRI d, T_L_PRI e");

// A session token of the operator (the initial one by default), from a raw
// login; empty when refused.
QByteArray RawSession(int port, const QByteArray &code = "001", const QByteArray &password = "306142")
{
    const HttpResponse answer = HttpClient().Post(
        QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(ServerProtocol::kLoginPath),
        ServerProtocol::PackFields({ShopDatabase::kName, code, password}), ServerProtocol::kContentType);
    QList<QByteArray> fields;
    return ServerProtocol::UnpackFields(answer.body, 2, fields) ? fields[0] : QByteArray();
}

// One GetData_D on a session; its result text ("timeout" when none came).
QByteArray RawQuery(int port, const QByteArray &token, const QString &sql, std::chrono::milliseconds limit)
{
    HttpOptions options;
    options.timeout = limit;
    const HttpResponse answer = HttpClient(options).Post(
        QStringLiteral("http://127.0.0.1:%1%2GetData_D").arg(port).arg(ServerProtocol::kMethodPath),
        ServerProtocol::PackFields({ShopDatabase::kName, sql.toUtf8()}), ServerProtocol::kContentType,
        {{QByteArray(ServerProtocol::kRequestIdHeader), NewRequestId()},
         {QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token}});
    QList<QByteArray> fields;
    return ServerProtocol::UnpackFields(answer.body, 3, fields) ? fields[0] : QByteArrayLiteral("timeout");
}

// Seven clients, each on its own session, making one-row reads in turn: the
// median and the slowest call in ms, and the calls that failed.
struct ServedFigures {
    double medianMs = 0;
    double slowestMs = 0;
    int failed = 0;
};

ServedFigures ServeSevenClients(int port, int calls)
{
    std::vector<std::vector<double>> times(7);
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (std::vector<double> &clientTimes : times)
        threads.emplace_back([&, port] {
            const QByteArray token = RawSession(port);
            if (token.isEmpty())
                failed += calls;
            for (int c = 0; c < calls && !token.isEmpty(); ++c) {
                QElapsedTimer call;
                call.start();
                if (!RawQuery(port, token, QStringLiteral("select 1 as ONE"), std::chrono::seconds(60)).isEmpty())
                    ++failed;
                clientTimes.push_back(double(call.nsecsElapsed()) / 1e6);
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    std::vector<double> all;
    for (const std::vector<double> &clientTimes : times)
        all.insert(all.end(), clientTimes.begin(), clientTimes.end());
    std::sort(all.begin(), all.end());
    if (all.empty())
        return {0, 0, failed.load()};
    return {all[all.size() / 2], all.back(), failed.load()};
}

// Eight endless queries sent at once by one operator's session, and eight
// more, against the server's 8 workers: the seven other clients' one-row
// reads before and under that load, then the time SIGTERM takes to stop
// the server with the long statements running, and how many of them were
// answered with the statement limit's text.
void BM_LongQueriesAndStop(benchmark::State &state)
{
    constexpr int kCalls = 50;
    for (auto _ : state) {
        ServerChild server(0, kLoadThreads);
        const int port = server.Port();
        const ServedFigures usual = ServeSevenClients(port, kCalls);
        const QByteArray token = RawSession(port);
        if (token.isEmpty())
            Fail(QStringLiteral("the bench's login was refused"));
        std::atomic<int> stopped{0};
        std::vector<std::thread> longQueries;
        for (int q = 0; q < 2 * kLoadThreads; ++q)
            longQueries.emplace_back([&, port] {
                if (RawQuery(port, token, kEndlessQuery, std::chrono::seconds(600))
                    == SqlConnection::kStatementLimitText.toUtf8())
                    ++stopped;
            });
        const ServedFigures loaded = ServeSevenClients(port, kCalls);
        const qint64 stopMs = server.StopMs();
        for (std::thread &thread : longQueries)
            thread.join();
        state.counters["usual_median_ms"] = usual.medianMs;
        state.counters["usual_slowest_ms"] = usual.slowestMs;
        state.counters["loaded_median_ms"] = loaded.medianMs;
        state.counters["loaded_slowest_ms"] = loaded.slowestMs;
        state.counters["failed_calls"] = usual.failed + loaded.failed;
        state.counters["sigterm_stop_ms"] = double(stopMs);
        state.counters["long_answered_stopped"] = stopped.load();
    }
}

// A change packet inserting one row with a blob of random bytes, which
// deflate cannot shrink.
QByteArray LargeChangePacket(qsizetype bytes)
{
    QByteArray blob(bytes, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(blob.data()), bytes / 4);
    DataSet rows;
    QString error;
    if (!rows.Load({FieldDef{QStringLiteral("ID"), FieldType::String, 36, false, QString()},
                    FieldDef{QStringLiteral("data"), FieldType::Blob, 0, false, QString()}},
                   {}, error))
        Fail(error);
    rows.Append();
    rows.FieldByName(QStringLiteral("ID")).SetValue(QString::fromLatin1(NewRequestId()));
    rows.FieldByName(QStringLiteral("data")).SetValue(blob);
    rows.Post();
    QByteArray packet;
    if (!CompressPacket(WriteDeltaPacket(rows.GetDelta()), packet))
        Fail(QStringLiteral("cannot compress the change packet"));
    return packet;
}

// Arg 0: Execsql_D inserting a text of that size; 1: SaveData_D of a row
// with a blob of that size; 2: GetData_D with a literal of that size. The
// administrator's session writes print templates.
void BM_LargeRequestMemory(benchmark::State &state)
{
    static ServerChild child(0, 2);
    DBConnection connection;
    OpenNetwork(connection, child.Port());
    ServerProxy proxy(connection);
    const QString text(kLargeRequestBytes, QLatin1Char('x'));
    const QByteArray packet = state.range(0) == 1 ? LargeChangePacket(kLargeRequestBytes) : QByteArray();
    for (auto _ : state) {
        const PeakMemory memory(child.Pid());
        QString answer;
        QString result;
        QByteArray rows;
        if (state.range(0) == 0)
            result = proxy.Execsql_D(ShopDatabase::kName,
                                     QStringLiteral("insert into T_F_PRINT(ID, NAME) values('%1', '%2')")
                                         .arg(QString::fromLatin1(NewRequestId()), text),
                                     answer, NewRequestId());
        else if (state.range(0) == 1)
            result = proxy.SaveData_D(ShopDatabase::kName, packet, QStringLiteral("T_F_PRINT"), QStringLiteral("ID"),
                                      answer, NewRequestId());
        else
            result = proxy.GetData_D(ShopDatabase::kName,
                                     QStringLiteral("select ID from T_F_PRINT where NAME='%1'").arg(text), rows, answer,
                                     NewRequestId());
        if (!result.isEmpty())
            state.SkipWithError(result.left(200).toUtf8().constData());
        state.counters["peak_per_body"] = double(memory.GrowthBytes()) / double(kLargeRequestBytes);
    }
    const char *labels[] = {"Execsql_D text", "SaveData_D blob", "GetData_D literal"};
    state.SetLabel(labels[state.range(0)]);
}

// The shop of the staff cases: 100,000 members and 100,000 bills; staff
// 002 and 004 hold every right of T_L_PRI (at least 256), 003 ten of them, the quick
// sale's among them.
const int kMembers = BenchRows(100000);

struct StaffShop {
    StaffShop()
    {
        SqlConnection &db = TheBench().direct.Direct();
        db.executeNative(
            Sized(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {members}) "
                                 "INSERT INTO T_L_CLIENT(ID, CODE, NAME, MOBILE, PASSWORD, T_L_SHOP_ID, ISSTOP, JF, "
                                 "AMT, CREATEDATE) SELECT printf('M%06d', i), printf('C%06d', i), '会员' || i, "
                                 "printf('139%08d', i), '', '-1', 0, i % 500, 0, '2025-01-01 09:30:00' FROM n;"
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {members}) "
                                 "INSERT INTO T_L_COST(ID, BILLCODE, COSTTYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, "
                                 "ACTUALAMT, CASHCOST, JF, CREATEDATE, CREATEUSER) SELECT printf('H%07d', i), "
                                 "printf('OLD%07d', i), 'XF', printf('M%06d', i), '-1', 50, 50, 50, 0, "
                                 "datetime('2025-01-01', '+' || (i / 300) || ' days'), '-1' FROM n;"),
                  {{"members", kMembers}}));
        db.execute(QStringLiteral(
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values('2', '002', 'all', "
            "PWDENCRYPT('P2'), 0, '-1'), ('3', '003', 'ten', PWDENCRYPT('P3'), 0, '-1'), ('4', '004', 'all too', "
            "PWDENCRYPT('P4'), 0, '-1') "
            "insert into T_L_USERPRI(ID, USERID, PRI) select newid(), '2', PRI from T_L_PRI "
            "insert into T_L_USERPRI(ID, USERID, PRI) select newid(), '4', PRI from T_L_PRI "
            "insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), '3', 'TfrmF_FastCost') "
            "insert into T_L_USERPRI(ID, USERID, PRI) select top 9 newid(), '3', PRI from T_L_PRI "
            "where PRI<>'TfrmF_FastCost' order by PRI"));
        const int held = db.query(QStringLiteral("select count(*) from T_L_USERPRI where USERID='2'"))
                             .rows.value(0)
                             .value(0)
                             .toInt();
        if (held < 256
            || held != db.query(QStringLiteral("select count(*) from T_L_PRI")).rows.value(0).value(0).toInt())
            Fail(QStringLiteral("staff 002 does not hold every right, at least 256"));
    }
};

void EnsureStaffShop()
{
    static StaffShop shop;
}

// Who works in a staff case: the server's sessions of one or two operators
// (taken in turn), or the embedded engine.
struct Operator {
    QString code, password, id;
};
struct Side {
    const char *name;
    QList<Operator> operators;   // none: the embedded engine, as the administrator
};
const Side kSides[] = {
    {"admin", {{"001", "306142", "-1"}}},
    {"staff10", {{"003", "P3", "3"}}},
    {"staff256", {{"002", "P2", "2"}}},
    {"two_staff", {{"002", "P2", "2"}, {"004", "P4", "4"}}},
    {"embedded", {}},
};
constexpr size_t kAdmin = 0;
constexpr size_t kStaff256 = 2;
constexpr size_t kEmbedded = 4;

// One client of a staff case: its connections, opened before the clock runs.
class StaffClient {
public:
    StaffClient(const Side &side, int port)
    {
        for (const Operator &who : side.operators)
            Open(who.id, [&](DBConnection &connection) { OpenNetwork(connection, port, who.code, who.password); });
        if (side.operators.isEmpty())
            Open(QStringLiteral("-1"), OpenDirect);
    }

    // Arg 0: a one-member read of the member view; 1: a quick sale by cash;
    // 2: the cashier's round, the member read, sold to and read again.
    bool Call(int work, int call)
    {
        Link &link = *links_[size_t(call) % links_.size()];
        const int member = 1 + (call * 7919) % kMembers;
        switch (work) {
        case 0:
            return ReadMember(link, member);
        case 1:
            return Sell(link, member);
        default:
            return ReadMember(link, member) && Sell(link, member) && ReadMember(link, member);
        }
    }
    // A read of at least that many rows by the first connection.
    bool ReadAll(const QString &sql, int rows)
    {
        return links_.front()->db.DBSQL(sql, error_) && links_.front()->db.qry->RecordCount() >= rows;
    }
    const QString &error() const { return error_; }

private:
    struct Link {
        DBConnection connection;
        DBPkg db;
        QString operatorId;
    };
    bool ReadMember(Link &link, int member)
    {
        const QString code = QStringLiteral("C%1").arg(member, 6, 10, QLatin1Char('0'));
        return link.db.DBSQL(QStringLiteral("select * from VIW_T_L_CLIENT where CODE='%1'").arg(code), error_)
               && link.db.qry->RecordCount() == 1;
    }
    bool Sell(Link &link, int member)
    {
        return link.db.doSQL(QStringLiteral("exec PRO_SAVECOSTAMT '%1','M%2','-1','%3','',20,'',20,0,0,0,0,0,'',0,"
                                            "'',0,'',20,0,'',0,0")
                                 .arg(QString::fromLatin1(NewRequestId()))
                                 .arg(member, 6, 10, QLatin1Char('0'))
                                 .arg(link.operatorId),
                             error_);
    }
    template <class OpenLink> void Open(const QString &operatorId, OpenLink open)
    {
        auto link = std::make_unique<Link>();
        open(link->connection);
        link->db.SetConn(&link->connection);
        link->operatorId = operatorId;
        links_.push_back(std::move(link));
    }

    std::vector<std::unique_ptr<Link>> links_;
    QString error_;
};

struct SideFigures {
    double seconds = 0;
    int calls = 0;
    int failures = 0;
    QString error;
    std::vector<double> latenciesMs;
};

// One round of a side: the clients open their connections, then make their
// calls at once.
void RunRound(const Side &side, int work, int clients, int calls, SideFigures &figures)
{
    std::atomic<int> ready = 0;
    std::atomic<bool> go = false;
    std::vector<SideFigures> perClient(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            StaffClient client(side, TheBench().ServerPort());
            SideFigures &own = perClient[size_t(c)];
            ++ready;
            while (!go)
                std::this_thread::yield();
            QElapsedTimer timer;
            for (int call = 0; call < calls; ++call) {
                timer.start();
                if (!client.Call(work, c * calls + call)) {
                    ++own.failures;
                    own.error = client.error();
                }
                own.latenciesMs.push_back(double(timer.nsecsElapsed()) / 1e6);
            }
        });
    while (ready < clients)
        std::this_thread::yield();
    QElapsedTimer wall;
    wall.start();
    go = true;
    for (std::thread &thread : threads)
        thread.join();
    figures.seconds += double(wall.nsecsElapsed()) / 1e9;
    figures.calls += clients * calls;
    for (const SideFigures &own : perClient) {
        figures.failures += own.failures;
        if (!own.error.isEmpty())
            figures.error = own.error;
        figures.latenciesMs.insert(figures.latenciesMs.end(), own.latenciesMs.begin(), own.latenciesMs.end());
    }
}

double Longest(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// The embedded side is one program's own connection per client: more than
// eight programs writing the file at once outwait the engine's busy wait,
// which the server's single write lock spares its clients.
bool SideRuns(size_t side, int work, int clients)
{
    return side != kEmbedded || work == 0 || clients <= 8;
}

// Every server side's sessions at once, as many as the workers and more,
// untimed: each worker opens its connection and prepares its statements
// before the first timed call, whichever side comes first.
void WarmStaffSides(int work)
{
    constexpr int kWarmClients = 16;
    for (size_t side = 0; side < std::size(kSides); ++side) {
        if (side == kEmbedded)
            continue;
        SideFigures warm;
        RunRound(kSides[side], work, kWarmClients, 2, warm);
        if (warm.failures > 0)
            Fail(QStringLiteral("warming %1: %2").arg(QString::fromLatin1(kSides[side].name), warm.error));
    }
}

// Arg 0: the work (0 one-member read of VIW_T_L_CLIENT, 1 quick sale
// PRO_SAVECOSTAMT, 2 the cashier's round: read, sale, read again); arg 1:
// the clients at once. On a warmed server, every side in rounds taken in
// turn, so that each ratio is measured side by side. The ratio to the
// administrator is of the medians per call (calls/s are evened out by the
// single write lock); the longest call shows a connect stall.
void BM_Staff(benchmark::State &state)
{
    EnsureStaffShop();
    const int work = int(state.range(0));
    const int clients = int(state.range(1));
    const int calls = BenchSmoke() ? 3 : work == 0 ? 200 : 30;
    const int rounds = BenchSmoke() ? 1 : 3;
    WarmStaffSides(work);
    for (auto _ : state) {
        std::vector<SideFigures> figures(std::size(kSides));
        for (int round = 0; round < rounds; ++round)
            for (size_t s = 0; s < std::size(kSides); ++s) {
                const size_t side = (s + size_t(round)) % std::size(kSides);
                if (SideRuns(side, work, clients))
                    RunRound(kSides[side], work, clients, calls, figures[side]);
            }
        const auto median = [&](size_t side) { return Median(figures[side].latenciesMs); };
        for (size_t side = 0; side < std::size(kSides); ++side) {
            if (!SideRuns(side, work, clients))
                continue;
            const std::string name = kSides[side].name;
            state.counters[name + "_calls_per_s"] = figures[side].calls / figures[side].seconds;
            state.counters[name + "_median_ms"] = median(side);
            state.counters[name + "_longest_ms"] = Longest(figures[side].latenciesMs);
            if (figures[side].failures > 0)
                state.SkipWithError((name + ": " + figures[side].error.left(200).toStdString()).c_str());
            if (side != kAdmin && side != kEmbedded)
                state.counters[name + "_x_admin"] = median(side) / median(kAdmin);
        }
        if (SideRuns(kEmbedded, work, clients))
            state.counters["admin_x_embedded"] = median(kAdmin) / median(kEmbedded);
    }
    const char *works[] = {"one-member read", "quick sale", "read, sale, read"};
    state.SetLabel(std::string(works[work]) + ", " + std::to_string(clients) + " clients");
}

void StaffCases(benchmark::internal::Benchmark *benchmark)
{
    for (int work : {0, 1, 2})
        for (int clients : {1, 4, 8, 16})
            benchmark->Args({work, clients});
}

const QString kMemberView = QStringLiteral("select * from VIW_T_L_CLIENT");

// The 100,000 rows of the member view: the embedded engine, the
// administrator and staff with 256 rights over the server, in rounds taken
// in turn (each round begun by the next side), once every worker has opened
// its connection. The median of each side and of the rounds' ratios, and
// the ratios' least and most.
void BM_MemberView(benchmark::State &state)
{
    EnsureStaffShop();
    SideFigures warm;
    for (size_t side : {kAdmin, kStaff256})
        RunRound(kSides[side], 0, 8, 1, warm);
    std::vector<std::unique_ptr<StaffClient>> clients;
    for (size_t side : {kEmbedded, kAdmin, kStaff256})
        clients.push_back(std::make_unique<StaffClient>(kSides[side], TheBench().ServerPort()));
    const int rounds = BenchSmoke() ? 1 : 7;
    std::vector<std::vector<double>> ms(clients.size());
    for (auto _ : state) {
        for (int round = 0; round < rounds; ++round)
            for (size_t s = 0; s < clients.size(); ++s) {
                const size_t c = (s + size_t(round)) % clients.size();
                QElapsedTimer timer;
                timer.start();
                if (!clients[c]->ReadAll(kMemberView, kMembers))
                    state.SkipWithError(clients[c]->error().toUtf8().constData());
                ms[c].push_back(double(timer.nsecsElapsed()) / 1e6);
            }
    }
    const auto ratios = [&](size_t c) {
        std::vector<double> each;
        for (size_t r = 0; r < ms[c].size(); ++r)
            each.push_back(ms[c][r] / ms[0][r]);
        std::sort(each.begin(), each.end());
        return each;
    };
    for (const auto &[c, name] :
         {std::pair{size_t(1), std::string("admin")}, std::pair{size_t(2), std::string("staff256")}}) {
        const std::vector<double> each = ratios(c);
        state.counters[name + "_ms"] = Median(ms[c]);
        state.counters[name + "_x_embedded"] = Median(each);
        state.counters[name + "_x_least"] = each.front();
        state.counters[name + "_x_most"] = each.back();
    }
    state.counters["embedded_ms"] = Median(ms[0]);
    state.counters["cores"] = CoresToRunOn();
}

// Reads of the member view at once, one per connection; the failures.
int ReadMemberViewAtOnce(const std::vector<std::unique_ptr<DBConnection>> &connections, int reads)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    for (int r = 0; r < reads; ++r)
        threads.emplace_back([&, r] {
            ServerProxy proxy(*connections[size_t(r)]);
            QByteArray rows;
            QString answer;
            if (!proxy.GetData_D(ShopDatabase::kName, kMemberView, rows, answer, NewRequestId()).isEmpty())
                ++failures;
        });
    for (std::thread &thread : threads)
        thread.join();
    return failures;
}

// Arg: reads at once. The peak a server process grows by for that many
// reads of the member view, each in its own session, against the plain
// packet of one: in a fresh process of 8 workers (`fresh_per_packet`, the
// workers' connections and their threads' heaps made with the reads), then
// the same reads again (`peak_per_packet`).
void BM_MemberViewMemory(benchmark::State &state)
{
    EnsureStaffShop();
    const int reads = int(state.range(0));
    const double packetBytes = double(QueryPacket(TheBench().direct.Direct(), NoCountQuery(kMemberView)).size());
    for (auto _ : state) {
        const ServerChild child(0, 8);
        std::vector<std::unique_ptr<DBConnection>> connections;
        for (int r = 0; r < reads; ++r) {
            connections.push_back(std::make_unique<DBConnection>());
            OpenNetwork(*connections.back(), child.Port(), QStringLiteral("002"), QStringLiteral("P2"));
        }
        for (const char *counter : {"fresh_per_packet", "peak_per_packet"}) {
            const PeakMemory memory(child.Pid());
            if (ReadMemberViewAtOnce(connections, reads) > 0)
                state.SkipWithError("a read of the member view failed");
            state.counters[counter] = double(memory.GrowthBytes()) / packetBytes;
        }
    }
    state.counters["packet_mb"] = packetBytes / (1 << 20);
}

}

// Tills beside long work: 8 tills of one operator (003) selling for a
// while, alone, beside 8 managers (each an operator of his own) reading the
// whole member list over and over, and beside 8 peers reading large answers
// at 128 KB/s, one side after the other on the bench's server (8 workers).
// The time each sale waited whole in the gate for a worker comes from the
// server log ("queued").
const int kListMembers = BenchRows(1000000);
const int kSlowAnswerBytes = BenchRows(21000) * 1000;
constexpr qsizetype kSlowReadBytesPerSecond = 128 * 1024;

// The member list of kListMembers members, 8 managers and the large value
// the slow readers ask for.
struct ListShop {
    ListShop()
    {
        EnsureStaffShop();
        SqlConnection &db = TheBench().direct.Direct();
        db.executeNative(Sized(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT {from} UNION ALL SELECT i + 1 FROM n WHERE i < "
                           "{members}) INSERT INTO T_L_CLIENT(ID, CODE, NAME, MOBILE, PASSWORD, T_L_SHOP_ID, "
                           "ISSTOP, JF, AMT, CREATEDATE) SELECT printf('M%07d', i), printf('C%07d', i), '会员' || "
                           "i, printf('138%08d', i), '', '-1', 0, i % 500, 0, '2025-01-01 09:30:00' FROM n "
                           "WHERE i <= {members};"
                           "CREATE TABLE T_BENCH_BLOB(ID INTEGER PRIMARY KEY, V BLOB);"
                           "INSERT INTO T_BENCH_BLOB VALUES(1, randomblob({bytes}));"),
            {{"from", kMembers + 1}, {"members", kListMembers}, {"bytes", kSlowAnswerBytes}}));
        for (int i = 1; i <= 8; ++i)
            db.execute(QStringLiteral("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) "
                                      "values('r%1', 'R%1', 'manager', PWDENCRYPT('PR'), 0, '-1')")
                           .arg(i));
    }
};

void EnsureListShop()
{
    static ListShop shop;
}

// Reads the answer of one request slowly, until it has come or `stop`.
void ReadSlowly(int port, const QByteArray &token, const QByteArray &sql, const std::atomic<bool> &stop)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A small receive buffer: the kernel takes no more than a reader would.
    const int buffer = 64 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(quint16(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const QByteArray body = ServerProtocol::PackFields({ShopDatabase::kName, sql});
    const QByteArray request = "POST " + QByteArray(ServerProtocol::kMethodPath)
                               + "GetData_D HTTP/1.1\r\nHost: "
                                 "127.0.0.1\r\nContent-Length: "
                               + QByteArray::number(body.size()) + "\r\nX-Request-Id: " + NewRequestId()
                               + "\r\nAuthorization: Bearer " + token + "\r\nConnection: close\r\n\r\n" + body;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server) == 0
        && ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
        constexpr int kPieces = 8;   // a second's reading in pieces
        char piece[kSlowReadBytesPerSecond / kPieces];
        while (!stop && ::recv(fd, piece, sizeof piece, 0) > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1000 / kPieces));
    }
    ::close(fd);
}

// What the server log says of the tills' sales (op=3) past an offset: the
// milliseconds each waited whole for a worker.
std::vector<double> QueuedSales(qint64 fromOffset)
{
    QFile log(TheBench().home.path() + QStringLiteral("/Server.log"));
    std::vector<double> queued;
    if (!log.open(QIODevice::ReadOnly) || !log.seek(fromOffset))
        return queued;
    static const QRegularExpression sale(QStringLiteral("Execsql_D id=\\S+ op=3 .* (\\d+)ms queued (\\d+)ms"));
    for (const QByteArray &line : log.readAll().split('\n')) {
        const QRegularExpressionMatch match = sale.match(QString::fromUtf8(line));
        if (match.hasMatch())
            queued.push_back(match.captured(2).toDouble());
    }
    return queued;
}

double Percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(share * double(values.size())))];
}

// The long work of a side, running until `stop`: nothing, 8 managers each
// reading the member list again and again, or 8 slow readers of a large value.
std::vector<std::thread> StartLongWork(int side, int port, const std::atomic<bool> &stop)
{
    std::vector<std::thread> work;
    for (int i = 1; i <= 8 && side > 0; ++i)
        work.emplace_back([side, port, i, &stop] {
            const QByteArray token = side == 1 ? RawSession(port, "R" + QByteArray::number(i), "PR") : RawSession(port);
            while (!stop) {
                if (side == 1)
                    RawQuery(port, token, kMemberView, std::chrono::seconds(600));
                else
                    ReadSlowly(port, token, "select V from T_BENCH_BLOB", stop);
            }
        });
    return work;
}

void BM_TillsBeside(benchmark::State &state)
{
    EnsureListShop();
    const char *const sides[] = {"alone", "lists", "slow_readers"};
    const Side tills{"tills", {{"003", "P3", "3"}}};
    const int seconds = BenchSmoke() ? 1 : 20;
    const int port = TheBench().ServerPort();
    // Untimed: the workers open their connections and prepare the sale.
    SideFigures warm;
    RunRound(tills, 1, 16, 2, warm);
    for (auto _ : state) {
        for (int side = 0; side < int(std::size(sides)); ++side) {
            const qint64 logFrom = QFileInfo(TheBench().home.path() + QStringLiteral("/Server.log")).size();
            std::atomic<bool> stop = false;
            std::vector<std::thread> work = StartLongWork(side, port, stop);
            // The long work is under way: the lists past the second that
            // makes them long, the large values made and on their way.
            std::this_thread::sleep_for(std::chrono::seconds(side == 0 ? 0 : BenchSmoke() ? 1 : 10));
            SideFigures figures;
            std::vector<std::thread> clients;
            std::vector<SideFigures> perClient(8);
            for (SideFigures &own : perClient)
                clients.emplace_back([&, client = &own - perClient.data()] {
                    StaffClient till(tills, port);
                    QElapsedTimer sale;
                    for (QDeadlineTimer end(seconds * 1000); !end.hasExpired();) {
                        sale.start();
                        if (!till.Call(1, int(8 * own.calls++ + client))) {
                            ++own.failures;
                            own.error = till.error();
                        }
                        own.latenciesMs.push_back(double(sale.nsecsElapsed()) / 1e6);
                    }
                });
            for (std::thread &client : clients)
                client.join();
            stop = true;
            for (std::thread &thread : work)
                thread.join();
            for (const SideFigures &own : perClient) {
                if (!own.error.isEmpty())
                    figures.error = own.error;
                figures.calls += own.calls;
                figures.failures += own.failures;
                figures.latenciesMs.insert(figures.latenciesMs.end(), own.latenciesMs.begin(), own.latenciesMs.end());
            }
            const std::string name = sides[side];
            const std::vector<double> queued = QueuedSales(logFrom);
            state.counters[name + "_sales_per_s"] = double(figures.calls) / seconds;
            state.counters[name + "_median_ms"] = Median(figures.latenciesMs);
            state.counters[name + "_slowest_ms"] = Longest(figures.latenciesMs);
            state.counters[name + "_queued_p99_ms"] = Percentile(queued, 0.99);
            state.counters[name + "_queued_max_ms"] = Longest(queued);
            state.counters[name + "_failed"] = figures.failures;
            if (figures.failures > 0)
                std::fprintf(stderr, "%s: %s\n", name.c_str(), qPrintable(figures.error));
        }
    }
}

BENCHMARK(BM_Staff)->Apply(StaffCases)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemberView)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TillsBeside)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemberViewMemory)->Arg(1)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Login)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetData_1Row)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetData_10000Rows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetData_100000Rows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Execsql)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadRun)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoginsUnderGuessing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestartUnderLogins)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LongQueriesAndStop)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargeRequestMemory)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
