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

    std::unique_ptr<AppServer> server;
    int port = 0;
    DBConnection net;
};

// Runs an action that must show no message box; a box shown anyway is
// closed and fails the test. Waits out its watch, so that it cannot answer
// a later test's box.
void ExpectNoMessageBox(const std::function<void()> &action);

// A raw exchange with a server, for what the client never sends.
struct RawAnswer {
    int status = 0;
    QList<QByteArray> fields;
};
RawAnswer RawPost(int port, const QString &path, const QByteArray &body, const QByteArray &token = {},
                  const QByteArray &requestId = QByteArrayLiteral("request-0001"));
// A session token of the initial operator.
QByteArray RawLogin(int port);

// A peer on a plain socket to 127.0.0.1, for what no HTTP client sends.
class RawPeer {
public:
    explicit RawPeer(int port);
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

private:
    int fd_ = -1;
};

// tessvik-server as a child process on the fixture's data folder.
class ServerProcess {
public:
    ServerProcess(const QString &dataFolder, int port) : dataFolder_(dataFolder), port_(port) {}
    ~ServerProcess() { Kill(); }

    // Starts it and waits until it listens; the port it chose when 0.
    int Start()
    {
        process_.setProgram(QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik-server"));
        process_.setArguments({"--data", dataFolder_, "--port", QString::number(port_), "--threads", "2"});
        process_.start();
        QString output;
        const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        for (QDeadlineTimer deadline(10000); !deadline.hasExpired();) {
            process_.setReadChannel(QProcess::StandardError);
            process_.waitForReadyRead(100);
            output += QString::fromUtf8(process_.readAllStandardError());
            const QRegularExpressionMatch match = listening.match(output);
            if (match.hasMatch())
                return port_ = match.captured(1).toInt();
        }
        return 0;
    }
    void Kill()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(5000);
    }
    QProcess &process() { return process_; }

private:
    QString dataFolder_;
    int port_;
    QProcess process_;
};
