#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "database/ShopDatabase.h"
#include "platform/net/HttpClient.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/FormDriver.h"

#include <QTest>

void AppServerTest::SetUp()
{
    ShopDatabaseTest::SetUp();
    MainConn->Direct().executeNative(
        "CREATE TABLE T_TEST (ID NVARCHAR(50) COLLATE NOCASE PRIMARY KEY, NAME NVARCHAR(50) COLLATE NOCASE, "
        "AMT MONEY, QTY INT, FLAG BIT, DAY DATETIME, PIC IMAGE)");
    MainConn->Direct().execute("insert into T_TEST(ID,NAME,AMT,QTY,FLAG,DAY) values('A',N'甲',12.5,3,1,'2024-02-29 13:45:00') "
                               "insert into T_TEST(ID,NAME,AMT,QTY,FLAG) values('B',N'乙''s',0,0,0)");
    StartServer(Config());
    SetNetworkParams(net);
    net.Open();
}

void AppServerTest::TearDown()
{
    net.Close();
    StopServer();
    ShopDatabaseTest::TearDown();
}

ServerConfig AppServerTest::Config() const
{
    ServerConfig config;
    config.dataFolder = home.file(QStringLiteral("Data"));
    config.port = 0;
    config.threads = 4;
    config.logFile = home.file(QStringLiteral("Server.log"));
    return config;
}

void AppServerTest::StartServer(const ServerConfig &config)
{
    server = std::make_unique<AppServer>(config);
    QString error;
    ASSERT_TRUE(server->Start(error)) << error.toStdString();
    port = server->Port();
}

void AppServerTest::StopServer()
{
    server.reset();
}

void AppServerTest::SetNetworkParams(DBConnection &connection, const QString &code, const QString &password) const
{
    connection.Close();
    connection.Tag = 0;
    connection.SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
    connection.SetParam(QStringLiteral("Port"), QString::number(port));
    connection.SetParam(QStringLiteral("User_Name"), ShopDatabase::kName);
    connection.SetParam(QStringLiteral("Database"), ShopDatabase::kName);
    connection.SetParam(QStringLiteral("Password"), code);
    connection.SetParam(QStringLiteral("OperatorPassword"), password);
}

void ExpectNoMessageBox(const std::function<void()> &action)
{
    auto shown = std::make_shared<QString>();
    ModalAnswer watch([shown](QWidget *box) {
        *shown = MessageBoxText(box);
        box->close();
    }, 500);
    // A box the action raised was modal inside it, and answered there.
    action();
    EXPECT_FALSE(watch.answered()) << shown->toStdString();
}

RawAnswer RawPost(int port, const QString &path, const QByteArray &body, const QByteArray &token,
                  const QByteArray &requestId)
{
    HttpHeaders headers{{QByteArray(ServerProtocol::kRequestIdHeader), requestId}};
    if (!token.isEmpty())
        headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token});
    const HttpResponse response = HttpClient().Post(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path), body,
                                                    ServerProtocol::kContentType, headers);
    RawAnswer answer;
    answer.status = response.status;
    for (qsizetype count = 1; count <= 3; ++count) {
        if (ServerProtocol::UnpackFields(response.body, count, answer.fields))
            break;
    }
    return answer;
}

QByteArray RawLogin(int port)
{
    const RawAnswer answer = RawPost(port, QStringLiteral("/login"),
                                     ServerProtocol::PackFields({ShopDatabase::kName, "001", "306142"}));
    return answer.fields.value(0);
}
