// The server over TLS with a certificate the client is told to trust.
#include "ServerFixture.h"

#include "core/data/CloudDirectoryClient.h"
#include "core/data/ServerLink.h"
#include "core/data/ServerProtocol.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlServer.h"
#include "support/Waits.h"

#include <QFile>
#include <QProcess>

#include <arpa/inet.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// A self-signed certificate for 127.0.0.1 and its key, made by openssl.
bool MakeCertificate(const QString &certFile, const QString &keyFile)
{
    // Runs the openssl command line tool to make a key and a certificate valid for one day. The IP
    // subjectAltName is what lets a client checking the name accept 127.0.0.1.
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", keyFile, "-out", certFile});
    // False if openssl did not finish within kProcessWaitMs or exited with a non-zero code.
    return openssl.waitForFinished(kProcessWaitMs) && openssl.exitCode() == 0;
}

// A TLS peer on 127.0.0.1 that writes what no HTTP client sends; it trusts
// any certificate. Each call waits at most its time.
class TlsPeer {
public:
    // If connect fails, the constructor returns early. tls_ then stays null, connected_ stays
    // false, and the owned socket and context are still released by the destructor.
    explicit TlsPeer(int port) : context_(SSL_CTX_new(TLS_client_method()))
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            return;
        // The timeouts are set before the handshake so that SSL_connect cannot block longer than
        // about 5 s on a server that never answers.
        SetTimeout(5000);
        tls_ = SSL_new(context_);
        SSL_set_fd(tls_, fd_);
        // SSL_connect returns 1 only for a completed handshake. No verification is set on the
        // context, so the server's certificate is not checked.
        connected_ = SSL_connect(tls_) == 1;
    }
    ~TlsPeer()
    {
        // The SSL object is freed before the context it was made from. SSL_free does nothing for a
        // null pointer, which covers the early return in the constructor.
        SSL_free(tls_);
        SSL_CTX_free(context_);
        ::close(fd_);
    }
    // The peer owns its socket and its OpenSSL objects, so copies would free them twice.
    TlsPeer(const TlsPeer &) = delete;
    TlsPeer &operator=(const TlsPeer &) = delete;

    bool connected() const { return connected_; }
    bool Send(const QByteArray &bytes)
    {
        size_t written = 0;
        // SSL_write_ex returns 1 on success. The count of bytes written is not checked.
        return SSL_write_ex(tls_, bytes.constData(), size_t(bytes.size()), &written) == 1;
    }
    // Collects everything the server sends until SSL_read_ex fails. That happens when the server
    // closes the connection, on an error, or when no data arrives within the given milliseconds.
    // Callers look at the start of what was collected.
    QByteArray ReadUntilClosed(int milliseconds)
    {
        SetTimeout(milliseconds);
        QByteArray received;
        char buffer[4096];
        size_t n = 0;
        while (SSL_read_ex(tls_, buffer, sizeof buffer, &n) == 1)
            received.append(buffer, qsizetype(n));
        return received;
    }

private:
    void SetTimeout(int milliseconds)
    {
        // Milliseconds as seconds and microseconds: 1500 gives {1, 500000}, and 300 gives {0,
        // 300000}.
        const timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    }

    SSL_CTX *context_;
    SSL *tls_ = nullptr;
    int fd_ = -1;
    bool connected_ = false;
};

// A raw HTTP login with the administrator's code and password. Each extra header must end in
// "\r\n", since it sits between Host and Content-Length.
QByteArray LoginRequest(const QByteArray &extraHeaders = {})
{
    const QByteArray body = ServerProtocol::PackFields({ShopDatabase::kName, "001", "306142"});
    return "POST /login HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders
           + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

}

// The server restarted over TLS with a certificate of its own.
class TlsTest : public AppServerTest {
protected:
    ServerConfig TlsConfig()
    {
        // The fixture's usual configuration, plus a fresh certificate and key made in the test's
        // home folder.
        ServerConfig config = Config();
        config.certFile = home.file("cert.pem");
        config.keyFile = home.file("key.pem");
        EXPECT_TRUE(MakeCertificate(config.certFile, config.keyFile));
        return config;
    }
    // Closes the workstation link before stopping the server, then starts the server again on the
    // given configuration.
    void Restart(const ServerConfig &config)
    {
        net.Close();
        StopServer();
        StartServer(config);
    }
    // The rows of T_TEST read by a workstation that trusts the certificate.
    int RowsReadOverTls()
    {
        // The fixture's connection is reopened with ServerCA pointing at the server's own
        // certificate. This is the trusted case, compared with the refusals below.
        SetNetworkParams(net);
        net.SetParam("ServerCA", home.file("cert.pem"));
        net.Open();
        DBPkg db;
        db.SetConn(&net);
        QString error;
        EXPECT_TRUE(db.DBSQL("select * from T_TEST", error)) << error.toStdString();
        return db.qry->RecordCount();
    }
};

TEST_F(TlsTest, TlsServesClientsThatTrustItsCertificateOnly)
{
    // A second self-signed certificate with the same name but a different key, used as the wrong
    // certificate authority.
    ASSERT_TRUE(MakeCertificate(home.file("other.pem"), home.file("other-key.pem")));
    Restart(TlsConfig());
    EXPECT_EQ(RowsReadOverTls(), 2);

    // Two refused cases: no CA file at all, and a CA the server's certificate does not come from.
    // In each, Open throws ConnectionError and leaves the connection closed.
    for (const QString &ca : {QString(), home.file("other.pem")}) {
        DBConnection connection;
        SetNetworkParams(connection);
        connection.SetParam("ServerCA", ca);
        EXPECT_THROW(connection.Open(), ConnectionError) << ca.toStdString();
        EXPECT_FALSE(connection.Connected());
    }
}

TEST_F(TlsTest, TlsConnectionsPassTheSameGateAsPlainOnes)
{
    ServerConfig config = TlsConfig();
    // Two workers, 4096 header bytes at most, 1.5 s to finish the headers, and 300 ms idle on a
    // kept-alive connection. Six stalled peers against two workers show whether a stall blocks a
    // worker.
    config.threads = 2;
    config.limits.maxHeaderBytes = 4096;
    config.limits.headerDeadline = std::chrono::milliseconds(1500);
    config.limits.keepAliveIdle = std::chrono::milliseconds(300);
    Restart(config);

    // More stalled peers than workers: some never start their handshake,
    // some stop in the middle of their headers.
    std::vector<std::unique_ptr<RawPeer>> silent;
    std::vector<std::unique_ptr<TlsPeer>> stalled;
    // Each round adds one plain TCP peer that never starts a handshake and one TLS peer that sends
    // only the request line and Host. That makes three of each.
    for (int i = 0; i < 3; ++i) {
        silent.push_back(std::make_unique<RawPeer>(port));
        stalled.push_back(std::make_unique<TlsPeer>(port));
        ASSERT_TRUE(stalled.back()->connected());
        ASSERT_TRUE(stalled.back()->Send("POST /login HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    }
    // With all six peers stalled, a trusting workstation still reads its rows.
    EXPECT_EQ(RowsReadOverTls(), 2);

    // The silent peers are closed without an answer; the half-sent TLS requests get 408 once the
    // header deadline passes.
    for (const auto &peer : silent)
        EXPECT_TRUE(peer->ClosedWithin(5000));
    for (const auto &peer : stalled)
        EXPECT_TRUE(peer->ReadUntilClosed(5000).startsWith("HTTP/1.1 408 "));
    TlsPeer oversized(port);
    ASSERT_TRUE(oversized.connected());
    // One 6000-byte header is over the 4096-byte limit, so the answer is 431.
    oversized.Send(LoginRequest("X-Big: " + QByteArray(6000, 'a') + "\r\n"));
    EXPECT_TRUE(oversized.ReadUntilClosed(5000).startsWith("HTTP/1.1 431 "));
    // Two requests in one write: the second waits in the session's buffer.
    TlsPeer keptAlive(port);
    ASSERT_TRUE(keptAlive.connected());
    ASSERT_TRUE(keptAlive.Send(LoginRequest() + LoginRequest()));
    // Both pipelined logins are answered. The read ends when the server closes the idle connection
    // or after 3 s, whichever comes first.
    EXPECT_EQ(keptAlive.ReadUntilClosed(3000).count("HTTP/1.1 200 "), 2);
}

TEST_F(AppServerTest, AServerWithABadCertificateDoesNotStart)
{
    StopServer();   // the folder is held by one server at a time
    ServerConfig config = Config();
    config.certFile = home.file("missing.pem");
    config.keyFile = home.file("missing-key.pem");
    // Both files are missing, so Start fails and explains why in error.
    AppServer tls(config);
    QString error;
    EXPECT_FALSE(tls.Start(error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(TlsTest, CloudLinksSpeakPlainHttpOnlyToThisComputerAndVerifyTheServersName)
{
    // host, ca, cloud and the expected base URL for port 210.
    struct Case {
        const char *host;
        const char *ca;
        bool cloud;
        const char *url;
    } cases[] = {
        {"127.0.0.1", "", true, "http://127.0.0.1:210"},
        {"localhost", "", true, "http://localhost:210"},
        {"::1", "", true, "http://[::1]:210"},
        {"shop.example", "", true, "https://shop.example:210"},
        {"127.0.0.1.example", "", true, "https://127.0.0.1.example:210"},
        {"10.1.2.3", "", true, "https://10.1.2.3:210"},
        {"10.1.2.3", "", false, "http://10.1.2.3:210"},
        {"127.0.0.1", "ca.pem", true, "https://127.0.0.1:210"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ServerBaseUrl(c.host, "", c.ca, c.cloud), c.url) << c.host;

    // The directory database is copied next to the server's data, made writable by its owner and
    // attached, so the restarted server can answer directory calls.
    ASSERT_TRUE(QFile::copy(TESSVIK_BUILD_DIR "/database/Data/PV_YUNINFO.mdf", home.file("Data/PV_YUNINFO.mdf")));
    QFile::setPermissions(home.file("Data/PV_YUNINFO.mdf"), QFile::ReadOwner | QFile::WriteOwner);
    SqlServer(home.file("Data")).attachDatabase("PV_YUNINFO", "PV_YUNINFO.mdf");
    Restart(TlsConfig());
    const QString portText = QString::number(port);
    // Reached with the server's own certificate as CA and the name it was made for.
    EXPECT_TRUE(CloudDirectoryClient("127.0.0.1", portText, home.file("cert.pem")).Reach());
    // The certificate names 127.0.0.1, not localhost.
    EXPECT_FALSE(CloudDirectoryClient("localhost", portText, home.file("cert.pem")).Reach());
    // With no CA file, the self-signed certificate is not trusted and the call fails.
    EXPECT_FALSE(CloudDirectoryClient("127.0.0.1", portText, "").Reach());
}
