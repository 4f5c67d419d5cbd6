// A server round trip against the direct back end on the same database in
// the same run: GetData_D of 1, 10,000 and 100,000 rows and Execsql_D, through DBPkg
// in both modes (the measures named for them: one row at most 1 ms more than
// direct, 100,000 rows within 2x of direct). Then the load run: 8 client threads with their own
// sessions, each 1,000 mixed queries and single-row updates on loopback,
// bounded in time; throughput, 99th-percentile latency, and every update
// accounted for afterwards. And a login with a known and an unknown
// operator code, which must take the same time. Then a server process
// killed and started again under eight clients that keep logging in and
// calling: how soon every client is served again. Last, the peak memory a
// server process grows by for one request of about 60 MB, against its body.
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
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <sched.h>
#include <stdexcept>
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

void OpenNetwork(DBConnection &connection, int port)
{
    connection.Tag = 0;
    connection.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    connection.SetParam(QStringLiteral("Port"), QString::number(port));
    connection.SetParam(QStringLiteral("Database"), ShopDatabase::kName);
    connection.SetParam(QStringLiteral("Password"), QStringLiteral("001"));
    connection.SetParam(QStringLiteral("OperatorPassword"), QStringLiteral("306142"));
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

        direct.Tag = 1;
        direct.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        direct.SetParam(QStringLiteral("Database"), ShopDatabase::kName);
        direct.Open();
        direct.Direct().executeNative(BenchTablesScript());
        const WriteRules::Who anyone{WriteRules::kAnyOperator};
        for (const char *table : {"T_LOAD", "T_BENCH", "T_BENCH_LARGE"})
            WriteRules::DeclareOwnTable(
                {QString::fromLatin1(table), WriteRules::Kind::AnyOperator, anyone, anyone, anyone});

        ServerConfig config;
        config.dataFolder = data;
        config.port = 0;
        config.logFile = home.path() + QStringLiteral("/Server.log");
        server = std::make_unique<AppServer>(config);
        QString error;
        if (!server->Start(error))
            Fail(error);
        OpenNetwork(network, server->Port());
    }

    DBConnection &Mode(int networkMode) { return networkMode ? network : direct; }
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
        QStringLiteral("http://127.0.0.1:%1%2").arg(TheBench().server->Port()).arg(ServerProtocol::kLoginPath);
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
            threads.emplace_back(RunLoadClient, bench.server->Port(), i, std::cref(deadline), std::ref(clients[i]));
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

// tessvik-server as a child process on the bench's data folder, on a free
// port or the one given; killed (SIGKILL) when it goes.
class ServerChild {
public:
    explicit ServerChild(int port = 0, int threads = 2)
    {
        process_.setProgram(QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik-server"));
        process_.setArguments({QStringLiteral("--data"), TheBench().home.path() + QStringLiteral("/Data"),
                               QStringLiteral("--port"), QString::number(port), QStringLiteral("--threads"),
                               QString::number(threads)});
        process_.setReadChannel(QProcess::StandardError);
        process_.start();
        const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        QString output;
        for (QDeadlineTimer deadline(10000); port_ == 0 && !deadline.hasExpired();) {
            process_.waitForReadyRead(100);
            output += QString::fromUtf8(process_.readAllStandardError());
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

private:
    QProcess process_;
    int port_ = 0;
};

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
    static ServerChild child;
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

}

BENCHMARK(BM_Login)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetData_1Row)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetData_10000Rows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetData_100000Rows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Execsql)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadRun)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestartUnderLogins)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LargeRequestMemory)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
