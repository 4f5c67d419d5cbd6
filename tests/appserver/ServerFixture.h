#pragma once
#include "appserver/AppServer.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "support/ShopDatabaseFixture.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QRegularExpression>

#include <functional>
#include <memory>

// What an operator's workstation sends, and what comes back.
struct Workstation {
    DBConnection connection;
    DBPkg db;
    QString error;

    bool Exec(const QString &sql) { return db.doSQL(sql, error); }
    // Whether the session's token is still served (no new login on a refusal).
    bool Served() const;
};

// The shop database of ShopDatabaseTest (MainConn connected directly) with a
// table T_TEST of the field kinds a save writes, an application server on
// it on a free port of 127.0.0.1, and `net`, a connection in network mode
// logged in as the initial operator.
class AppServerTest : public ShopDatabaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    ServerConfig Config() const;
    void StartServer(const ServerConfig &config);
    void StopServer();
    // Sets a connection's network parameters for the running server.
    void SetNetworkParams(DBConnection &connection, const QString &code = QStringLiteral("001"),
                          const QString &password = QStringLiteral("306142")) const;
    // MainConn in network mode as that operator, as after the network login.
    void LogInTheDesktop(const QString &code, const QString &password, const QString &operatorId);
    // A workstation of its own logged in as the operator.
    std::unique_ptr<Workstation> LogIn(const QString &code, const QString &password) const;
    // The desktop in network mode as the operator (of the head shop), with
    // the screens' dictionary read through the server.
    void WorkAt(const QString &code, const QString &password, const QString &operatorId);
    // The first value of a query on the database itself, beside the server.
    QString Stored(const QString &sql) const;

    std::unique_ptr<AppServer> server;
    int port = 0;
    DBConnection net;
};

// A connection's network parameters for a server on 127.0.0.1:port, as the operator.
void SetServerParams(DBConnection &connection, int port, const QString &code, const QString &password);
// A connection of its own to the shop database of the program folder,
// standalone, for looking beside a server.
std::unique_ptr<DBConnection> StandaloneConnection();

// tessvik-server as a child process on a data folder; killed when it goes.
class ServerProcess {
public:
    // Further options (they win over the test's own) in `options`.
    ServerProcess(const QString &dataFolder, int port, QStringList options = {})
        : dataFolder_(dataFolder), port_(port), options_(std::move(options))
    {
    }
    ~ServerProcess() { Kill(); }

    // Starts it and waits until it listens; the port it chose when 0, or 0
    // when it does not listen within 10 s.
    int Start();
    void Kill();
    QProcess &process() { return process_; }

private:
    QString dataFolder_;
    int port_;
    QStringList options_;
    QProcess process_;
};

// AppServerTest with a real tessvik-server, a child process on the same data
// folder, in place of the server in the test's own process; `port` is its
// port and `net` stays closed.
class ServerProcessTest : public AppServerTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<ServerProcess> process;
};

// A query as the desktop's DBSQL sends it: the first column of its first
// row in `first`, or the error text.
bool QueryFirst(Workstation &station, const QString &sql, QString &first);

// Runs a statement in tessvik-sql, another program on the data folder's
// shop database, and expects it to succeed.
void RunInSecondProgram(const QString &dataFolder, const QString &sql);

// Sends TERM and expects the program to end within 10 s with exit code 0,
// saying "stopped".
void ExpectCleanStopOnTerm(ServerProcess &server);

// Runs an action that must show no message box; a box shown anyway is
// closed and fails the test.
void ExpectNoMessageBox(const std::function<void()> &action);

// A raw exchange with a server, for what the client never sends.
struct RawAnswer {
    int status = 0;
    QList<QByteArray> fields;
};
RawAnswer RawPost(int port, const QString &path, const QByteArray &body, const QByteArray &token = {},
                  const QByteArray &requestId = QByteArrayLiteral("request-0001"));
// The bytes of a request as the client sends it; `close` asks the server to
// close the connection after its answer.
QByteArray RawRequest(const QString &path, const QByteArray &body, const QByteArray &token, const QByteArray &requestId,
                      bool close = false);
// A session token of the initial operator.
QByteArray RawLogin(int port, const QByteArray &code = "001", const QByteArray &password = "306142");

// A peer on a plain socket to 127.0.0.1, for what no HTTP client sends;
// from another address of the loopback net (127.0.0.2, ...) it stands for
// another workstation.
class RawPeer {
public:
    explicit RawPeer(int port, const char *from = "127.0.0.1");
    ~RawPeer();
    RawPeer(const RawPeer &) = delete;
    RawPeer &operator=(const RawPeer &) = delete;

    bool connected() const { return fd_ >= 0; }
    // False once the server has closed or reset the connection.
    bool Send(const QByteArray &bytes);
    // What arrives until the server closes the connection or the time is up.
    QByteArray ReadUntilClosed(int milliseconds);
    // Whether the server closes the connection within the time.
    bool ClosedWithin(int milliseconds);
    // A request of the exchange, as the client sends it.
    bool Post(const QString &path, const QByteArray &body, const QByteArray &token = {},
              const QByteArray &requestId = QByteArrayLiteral("request-0001"));
    // The answer to it; status 0 when none came whole within the time.
    RawAnswer Answer(int milliseconds);
    // Whether anything of the answer (or the close) has come.
    bool Answered() const;

private:
    // What arrives until it is enough, the server closes or the time is up.
    QByteArray Receive(int milliseconds, const std::function<bool(const QByteArray &)> &enough);

    int fd_ = -1;
};
