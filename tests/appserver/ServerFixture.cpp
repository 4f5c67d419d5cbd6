/*
 * Test fixtures for an application server running on the shop database, and the raw tools the
 * tests use to reach it. AppServerTest builds on ShopDatabaseTest: it adds table T_TEST, declares
 * write rules for it, starts an in-process AppServer on a free port, and logs `net` in through it.
 * ServerProcessTest keeps that setup but swaps in a tessvik-server child process, found by
 * scraping its stderr or log. The free functions and RawPeer talk to either server, over
 * HttpClient or a bare socket, and decode answers through ServerProtocol.
 */
#include "ServerFixture.h"

#include "appserver/WriteRules.h"

#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/LinkErrors.h"
#include "core/data/ServerLink.h"
#include "core/data/ServerProtocol.h"
#include "database/ShopDatabase.h"
#include "platform/dataset/DataSet.h"
#include "platform/net/HttpClient.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "support/FormDriver.h"
#include "support/Waits.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

#include <arpa/inet.h>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

void AppServerTest::SetUp()
{
    // Runs first because MainConn and the database it reaches come from the base fixture.
    ShopDatabaseTest::SetUp();
    // NOCASE collation makes the ID key compare case-insensitively. Row B gets an apostrophe
    // through the doubled quote, and its DAY and PIC stay NULL.
    MainConn->Direct().executeNative(
        "CREATE TABLE T_TEST (ID NVARCHAR(50) COLLATE NOCASE PRIMARY KEY, NAME NVARCHAR(50) COLLATE NOCASE, "
        "AMT MONEY, QTY INT, FLAG BIT, DAY DATETIME, PIC IMAGE)");
    MainConn->Direct().execute(
        "insert into T_TEST(ID,NAME,AMT,QTY,FLAG,DAY) values('A',N'甲',12.5,3,1,'2024-02-29 13:45:00') "
        "insert into T_TEST(ID,NAME,AMT,QTY,FLAG) values('B',N'乙''s',0,0,0)");
    // Every Who slot of the rule is kAnyOperator, and the rule is declared before the server
    // starts or `net` logs in.
    const WriteRules::Who anyone{WriteRules::kAnyOperator};
    WriteRules::DeclareOwnTable({QStringLiteral("T_TEST"), WriteRules::Kind::AnyOperator, anyone, anyone, anyone});
    // StartServer sets `port`, which SetNetworkParams reads, so this order is required.
    StartServer(Config());
    SetNetworkParams(net);
    net.Open();
}

void AppServerTest::TearDown()
{
    // Teardown runs in reverse: the session closes before the server goes, and the server goes
    // before the base fixture's database.
    net.Close();
    StopServer();
    ShopDatabaseTest::TearDown();
}

ServerConfig AppServerTest::Config() const
{
    ServerConfig config;
    config.dataFolder = home.file(QStringLiteral("Data"));
    // With port 0 the server picks a free port, which StartServer reads back through Port().
    config.port = 0;
    config.threads = 4;
    config.logFile = home.file(QStringLiteral("Server.log"));
    return config;
}

void AppServerTest::StartServer(const ServerConfig &config)
{
    server = std::make_unique<AppServer>(config);
    QString error;
    // A failed ASSERT returns only from StartServer, so `port` keeps its old value and SetUp
    // carries on.
    ASSERT_TRUE(server->Start(error)) << error.toStdString();
    port = server->Port();
}

void AppServerTest::StopServer()
{
    server.reset();
}

void AppServerTest::SetNetworkParams(DBConnection &connection, const QString &code, const QString &password) const
{
    SetServerParams(connection, port, code, password);
}

void SetServerParams(DBConnection &connection, int port, const QString &code, const QString &password)
{
    // Closing first means the new parameters take effect on the next Open. Tag is 0 here but 1 in
    // StandaloneConnection.
    connection.Close();
    connection.Tag = 0;
    connection.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    connection.SetParam(QStringLiteral("Port"), QString::number(port));
    connection.SetParam(QStringLiteral("User_Name"), ShopDatabase::kName);
    connection.SetParam(QStringLiteral("Database"), ShopDatabase::kName);
    // The operator code goes in Password and the operator's password in OperatorPassword.
    connection.SetParam(QStringLiteral("Password"), code);
    connection.SetParam(QStringLiteral("OperatorPassword"), password);
}

std::unique_ptr<DBConnection> StandaloneConnection()
{
    auto connection = std::make_unique<DBConnection>();
    // Sets no port, user or password, and opens without checking the result.
    connection->Tag = 1;
    connection->SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    connection->SetParam(QStringLiteral("Database"), ShopDatabase::kName);
    connection->Open();
    return connection;
}

void ServerProcessTest::SetUp()
{
    AppServerTest::SetUp();
    // The full base setup has already run, so the table and rules exist; only the in-process
    // server and `net` are dropped. `net` keeps the old port in its parameters.
    net.Close();
    StopServer();
    process = std::make_unique<ServerProcess>(home.file(QStringLiteral("Data")), 0);
    port = process->Start();
    // Start returns 0 when the child never reports a listening port within 10 s.
    ASSERT_GT(port, 0);
}

void ServerProcessTest::TearDown()
{
    // Kills the child before the base TearDown, whose net.Close and StopServer find nothing left
    // to do.
    process.reset();
    AppServerTest::TearDown();
}

void AppServerTest::LogInTheDesktop(const QString &code, const QString &password, const QString &operatorId)
{
    // MainConn was connected directly, so it must close before taking network parameters.
    MainConn->Close();
    SetNetworkParams(*MainConn, code, password);
    MainConn->Open();
    WorkDB->SetConn(MainConn);
    AppInfo.Insert(QStringLiteral("UserID"), operatorId);
    AppInfo.Insert(QStringLiteral("Password"), password);
}

void AppServerTest::WorkAt(const QString &code, const QString &password, const QString &operatorId)
{
    LogInTheDesktop(code, password, operatorId);
    // These entries go in before the three loading calls that follow.
    AppInfo.Insert(QStringLiteral("DD_MOD"), QStringLiteral("T_DD_MOD_TABLE"));
    AppInfo.Insert(QStringLiteral("DD_COL"), QStringLiteral("T_DD_COL_TABLE"));
    AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("-1"));
    LoadModDict();
    RefreshDictCaches();
    RefreshAllLookupData();
}

QString AppServerTest::Stored(const QString &sql) const
{
    // Reads the data folder through SqlServer, not through the server, with a new connection on
    // each call. With no rows the empty QVariant gives an empty string.
    const auto db = SqlServer(home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    return db->query(sql).rows.value(0).value(0).toString();
}

std::unique_ptr<Workstation> AppServerTest::LogIn(const QString &code, const QString &password) const
{
    // The heap keeps the station in place, so the pointer db holds to its own connection stays
    // valid.
    auto station = std::make_unique<Workstation>();
    SetNetworkParams(station->connection, code, password);
    station->connection.Open();
    station->db.SetConn(&station->connection);
    return station;
}

bool QueryFirst(Workstation &station, const QString &sql, QString &first)
{
    if (!station.db.DBSQL(sql, station.error)) {
        // On failure the error text takes the place of the value.
        first = station.error;
        return false;
    }
    DataSet *rows = station.db.GetDS();
    first = rows->IsEmpty() ? QString() : rows->FieldAt(0).AsString();
    return true;
}

bool Workstation::Served() const
{
    try {
        // Each probe sends a fresh request id. Only ServerLinkError counts as not served; any
        // other exception propagates.
        connection.Server().Call("Execsql_D", {ShopDatabase::kName, "select 1"},
                                 QUuid::createUuid().toByteArray(QUuid::Id128), 2);
        return true;
    } catch (const ServerLinkError &) {
        return false;
    }
}

int ServerProcess::Start()
{
    process_.setProgram(QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik-server"));
    // Extra options come after the fixture's own arguments.
    process_.setArguments(QStringList{"--data", dataFolder_, "--port", QString::number(port_), "--threads", "2"}
                          + options_);
    process_.start();
    QString output;
    // With --log the server says where it listens in its log file.
    const qsizetype logOption = options_.indexOf(QStringLiteral("--log"));
    // An empty name when there is no --log; the short-circuit below then never opens it.
    QFile log(logOption >= 0 ? options_.value(logOption + 1) : QString());
    const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
    for (QDeadlineTimer deadline(10000); !deadline.hasExpired();) {
        process_.setReadChannel(QProcess::StandardError);
        process_.waitForReadyRead(100);
        output += QString::fromUtf8(process_.readAllStandardError());
        // The log is opened lazily because the server may not have created it yet. Once it is
        // open, readAll continues from where it stopped.
        if (log.isOpen() || (logOption >= 0 && log.open(QIODevice::ReadOnly)))
            output += QString::fromUtf8(log.readAll());
        const QRegularExpressionMatch match = listening.match(output);
        if (match.hasMatch())
            return port_ = match.captured(1).toInt();
    }
    // On timeout the child keeps running until Kill or the destructor.
    return 0;
}

void ServerProcess::Kill()
{
    // Covers a child that was never started or has already exited. Otherwise it waits up to 5 s
    // for the kill to finish.
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.kill();
    process_.waitForFinished(5000);
}

void RunInSecondProgram(const QString &dataFolder, const QString &sql)
{
    QProcess tool;
    tool.start(
        QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik-sql"),
        {QStringLiteral("-d"), dataFolder, QStringLiteral("-D"), ShopDatabase::kName, QStringLiteral("-Q"), sql});
    ASSERT_TRUE(tool.waitForFinished(kProcessWaitMs));
    // The tool's stderr goes into the failure message.
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

void ExpectCleanStopOnTerm(ServerProcess &server)
{
    QProcess &process = server.process();
    ::kill(pid_t(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(kProcessWaitMs));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    // Start already consumed stderr up to the listening line, so only later output is searched.
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains("stopped"));
}

void ExpectNoMessageBox(const std::function<void()> &action)
{
    // Shared so the callback's copy outlives this frame. The callback records the box's text and
    // closes it.
    auto shown = std::make_shared<QString>();
    ModalAnswer watch(
        [shown](QWidget *box) {
            *shown = MessageBoxText(box);
            box->close();
        },
        500);
    // A box the action raised was modal inside it, and answered there.
    action();
    watch.Stop();
    // answered() is true when the callback ran, meaning some box appeared.
    EXPECT_FALSE(watch.answered()) << shown->toStdString();
}

namespace {

// An answer holds one to three fields.
QList<QByteArray> AnswerFields(const QByteArray &body)
{
    QList<QByteArray> fields;
    // Tries counts 1, 2, 3, and the first count that unpacks wins.
    for (qsizetype count = 1; count <= 3; ++count) {
        if (ServerProtocol::UnpackFields(body, count, fields))
            break;
    }
    return fields;
}

}   // namespace

RawAnswer RawPost(int port, const QString &path, const QByteArray &body, const QByteArray &token,
                  const QByteArray &requestId)
{
    HttpHeaders headers{{QByteArray(ServerProtocol::kRequestIdHeader), requestId}};
    // The request-id header is always sent; Authorization only when a token is given.
    if (!token.isEmpty())
        headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token});
    const HttpResponse response = HttpClient().Post(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path), body,
                                                    ServerProtocol::kContentType, headers);
    return {response.status, AnswerFields(response.body)};
}

QByteArray RawLogin(int port, const QByteArray &code, const QByteArray &password)
{
    const RawAnswer answer = RawPost(port, QStringLiteral("/login"),
                                     ServerProtocol::PackFields({ShopDatabase::kName, code, password}));
    // The token is the first field, or empty when the answer has none.
    return answer.fields.value(0);
}

RawPeer::RawPeer(int port, const char *from)
{
    // On socket failure fd_ stays -1, and connected() reports it.
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0
        && (::bind(fd_, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
            || ::connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)) {
        ::close(fd_);
        fd_ = -1;
    }
}

RawPeer::~RawPeer()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool RawPeer::Send(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would kill the
        // test. Empty input sends nothing and returns true.
        const ssize_t n = ::send(fd_, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

QByteArray RawPeer::ReadUntilClosed(int milliseconds)
{
    // The predicate is never satisfied, so reading stops only on close, error or deadline.
    return Receive(milliseconds, [](const QByteArray &) { return false; });
}

QByteArray RawPeer::Receive(int milliseconds, const std::function<bool(const QByteArray &)> &enough)
{
    QByteArray received;
    // `enough` is checked before each read. Clamping to 0 keeps poll from getting a negative,
    // unbounded timeout.
    for (QDeadlineTimer deadline(milliseconds); !enough(received) && !deadline.hasExpired();) {
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, int(std::max<qint64>(deadline.remainingTime(), 0))) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
        // 0 means the peer closed; less than 0 is an error.
        if (n <= 0)
            break;
        received.append(buffer, n);
    }
    return received;
}

bool RawPeer::ClosedWithin(int milliseconds)
{
    // Received data is discarded. A recv of 0 or less means closed or reset; a poll timeout means
    // still open.
    for (QDeadlineTimer deadline(milliseconds); !deadline.hasExpired();) {
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, int(std::max<qint64>(deadline.remainingTime(), 0))) <= 0)
            return false;
        char buffer[4096];
        if (::recv(fd_, buffer, sizeof buffer, 0) <= 0)
            return true;
    }
    return false;
}

QByteArray RawRequest(const QString &path, const QByteArray &body, const QByteArray &token, const QByteArray &requestId,
                      bool close)
{
    // Content-Length is the body size, for example "Content-Length: 12" for a 12-byte body. The
    // blank line after the headers separates them from the body.
    QByteArray request = "POST " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
                         + ServerProtocol::kContentType + "\r\nContent-Length: " + QByteArray::number(body.size())
                         + "\r\n" + ServerProtocol::kRequestIdHeader + ": " + requestId + "\r\n";
    if (!token.isEmpty())
        request += "Authorization: Bearer " + token + "\r\n";
    if (close)
        request += "Connection: close\r\n";
    return request + "\r\n" + body;
}

bool RawPeer::Post(const QString &path, const QByteArray &body, const QByteArray &token, const QByteArray &requestId)
{
    // Leaves `close` false, so the connection stays open for further requests.
    return Send(RawRequest(path, body, token, requestId));
}

RawAnswer RawPeer::Answer(int milliseconds)
{
    // Where the body starts and how long it is, once the headers are in.
    const auto body = [](const QByteArray &received) -> std::pair<qsizetype, qsizetype> {
        // Content-Length is searched only within the headers; with no blank line yet that is an
        // empty range. If the headers end at index 56, the body starts at 60.
        const qsizetype blank = received.indexOf("\r\n\r\n");
        const QRegularExpressionMatch length = QRegularExpression(QStringLiteral("Content-Length: *(\\d+)"),
                                                                  QRegularExpression::CaseInsensitiveOption)
                                                   .match(QString::fromLatin1(
                                                       received.first(std::max<qsizetype>(blank, 0))));
        return {blank < 0 ? -1 : blank + 4, length.hasMatch() ? length.captured(1).toLongLong() : 0};
    };
    const QByteArray received = Receive(milliseconds, [&body](const QByteArray &bytes) {
        const auto [start, size] = body(bytes);
        // start is -1 until the headers end. With a Content-Length of 20 and start 60, 80 bytes
        // are enough.
        return start > 0 && bytes.size() >= start + size;
    });
    const auto [start, size] = body(received);
    // An incomplete answer yields a default RawAnswer with status 0.
    if (start < 0 || received.size() < start + size)
        return {};
    // In "HTTP/1.1 200 OK", bytes 9 to 11 are "200". Anything after the first body is ignored.
    return {received.mid(9, 3).toInt(), AnswerFields(received.mid(start, size))};
}

bool RawPeer::Answered() const
{
    // A zero timeout makes this a check that never blocks. poll also reports a closed or failed
    // socket as ready.
    pollfd entry{fd_, POLLIN, 0};
    return ::poll(&entry, 1, 0) > 0;
}
