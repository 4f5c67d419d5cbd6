// The server over TLS with a certificate the client is told to trust.
#include "ServerFixture.h"

#include "core/data/CloudDirectoryClient.h"
#include "core/data/ServerLink.h"
#include "platform/sqlengine/SqlServer.h"

#include <QFile>
#include <QProcess>

namespace {

// A self-signed certificate for 127.0.0.1 and its key, made by openssl.
bool MakeCertificate(const QString &certFile, const QString &keyFile)
{
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", keyFile, "-out", certFile});
    return openssl.waitForFinished(30000) && openssl.exitCode() == 0;
}

}

TEST_F(AppServerTest, TlsServesClientsThatTrustItsCertificateOnly)
{
    ASSERT_TRUE(MakeCertificate(home.file("cert.pem"), home.file("key.pem")));
    ASSERT_TRUE(MakeCertificate(home.file("other.pem"), home.file("other-key.pem")));
    net.Close();
    StopServer();
    ServerConfig config = Config();
    config.certFile = home.file("cert.pem");
    config.keyFile = home.file("key.pem");
    StartServer(config);

    SetNetworkParams(net);
    net.SetParam("ServerCA", home.file("cert.pem"));
    ASSERT_NO_THROW(net.Open());
    DBPkg db;
    db.SetConn(&net);
    QString error;
    EXPECT_TRUE(db.DBSQL("select * from T_TEST", error)) << error.toStdString();
    EXPECT_EQ(db.qry->RecordCount(), 2);

    for (const QString &ca : {QString(), home.file("other.pem")}) {
        DBConnection connection;
        SetNetworkParams(connection);
        connection.SetParam("ServerCA", ca);
        EXPECT_THROW(connection.Open(), ConnectionError) << ca.toStdString();
        EXPECT_FALSE(connection.Connected());
    }
}

TEST_F(AppServerTest, AServerWithABadCertificateDoesNotStart)
{
    ServerConfig config = Config();
    config.certFile = home.file("missing.pem");
    config.keyFile = home.file("missing-key.pem");
    AppServer tls(config);
    QString error;
    EXPECT_FALSE(tls.Start(error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(AppServerTest, CloudLinksSpeakPlainHttpOnlyToThisComputerAndVerifyTheServersName)
{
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

    ASSERT_TRUE(MakeCertificate(home.file("cert.pem"), home.file("key.pem")));
    ASSERT_TRUE(QFile::copy(TESSVIK_BUILD_DIR "/database/Data/PV_YUNINFO.mdf", home.file("Data/PV_YUNINFO.mdf")));
    QFile::setPermissions(home.file("Data/PV_YUNINFO.mdf"), QFile::ReadOwner | QFile::WriteOwner);
    SqlServer(home.file("Data")).attachDatabase("PV_YUNINFO", "PV_YUNINFO.mdf");
    net.Close();
    StopServer();
    ServerConfig config = Config();
    config.certFile = home.file("cert.pem");
    config.keyFile = home.file("key.pem");
    StartServer(config);
    const QString portText = QString::number(port);
    EXPECT_TRUE(CloudDirectoryClient("127.0.0.1", portText, home.file("cert.pem")).Reach());
    // The certificate names 127.0.0.1, not localhost.
    EXPECT_FALSE(CloudDirectoryClient("localhost", portText, home.file("cert.pem")).Reach());
    EXPECT_FALSE(CloudDirectoryClient("127.0.0.1", portText, "").Reach());
}
