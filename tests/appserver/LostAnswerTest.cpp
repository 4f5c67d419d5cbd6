// A statement that ran on the server but whose answer never reached the
// client: the client reconnects and repeats it under the same request id,
// and the server answers from its store instead of running it again.
#include "ServerFixture.h"

#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/FormDriver.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// Reads one HTTP message (headers and a Content-Length body); empty on failure.
QByteArray ReadMessage(int socket)
{
    QByteArray message;
    char buffer[16384];
    qsizetype expected = -1;
    while (expected < 0 || message.size() < expected) {
        const ssize_t got = recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            return {};
        message.append(buffer, got);
        const qsizetype headerEnd = message.indexOf("\r\n\r\n");
        if (expected < 0 && headerEnd >= 0) {
            const QByteArray headers = message.left(headerEnd).toLower();
            const qsizetype at = headers.indexOf("content-length:");
            const qsizetype length =
                at < 0 ? 0 : headers.mid(at + 15, headers.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
            expected = headerEnd + 4 + length;
        }
    }
    return message;
}

bool SendAll(int socket, const QByteArray &bytes)
{
    return send(socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
}

int Listen(int &port)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(listener, reinterpret_cast<sockaddr *>(&address), size);
    listen(listener, 8);
    getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size);
    port = ntohs(address.sin_port);
    return listener;
}

int ConnectTo(int port)
{
    const int socket_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    ::connect(socket_, reinterpret_cast<sockaddr *>(&address), sizeof address);
    return socket_;
}

// Passes requests to the server one connection at a time, and swallows the
// server's answer to the first method call: the client sees the link break
// after the server has done the work.
class AnswerDroppingRelay {
public:
    explicit AnswerDroppingRelay(int serverPort) : serverPort_(serverPort), listener_(Listen(port_))
    {
        thread_ = std::thread([this] { Serve(); });
    }
    ~AnswerDroppingRelay()
    {
        stop_ = true;
        thread_.join();
        close(listener_);
    }
    int port() const { return port_; }
    int dropped() const { return dropped_; }

private:
    void Serve()
    {
        while (!stop_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (poll(&waiting, 1, 50) <= 0)
                continue;
            const int client = accept(listener_, nullptr, nullptr);
            Relay(client);
            close(client);
        }
    }
    void Relay(int client)
    {
        const QByteArray request = ReadMessage(client);
        const int server = ConnectTo(serverPort_);
        const QByteArray answer = SendAll(server, request) ? ReadMessage(server) : QByteArray();
        close(server);
        if (request.startsWith("POST /method/") && dropped_ == 0) {
            ++dropped_;
            return;
        }
        SendAll(client, answer);
    }

    int serverPort_;
    int port_ = 0;
    int listener_;
    std::atomic<bool> stop_ = false;
    std::atomic<int> dropped_ = 0;
    std::thread thread_;
};

// Runs the statement through a relay that drops the server's first answer.
class LostAnswerTest : public AppServerTest {
protected:
    void RunWithItsAnswerLost(const QString &sql)
    {
        AnswerDroppingRelay relay(port);
        DBConnection connection;
        SetNetworkParams(connection);
        connection.SetParam("Port", QString::number(relay.port()));
        connection.Open();
        DBPkg db;
        db.SetConn(&connection);
        QString error;
        ExpectNoMessageBox([&] { EXPECT_TRUE(db.doSQL(sql, error)) << error.toStdString(); });
        EXPECT_EQ(relay.dropped(), 1);
    }
};

}

TEST_F(LostAnswerTest, AStatementWhoseAnswerWasLostRunsOnce)
{
    RunWithItsAnswerLost("update T_TEST set QTY=QTY+10 where ID='A'");
    EXPECT_EQ(Count("select QTY from T_TEST where ID='A'"), 13);
    EXPECT_TRUE(home.readText("Server.log").contains("repeated"));
}

// A top-up saved by the server whose answer never came back: the repeat
// under the same request id credits the card once and writes one bill.
TEST_F(LostAnswerTest, ATopUpWhoseAnswerWasLostIsSavedOnce)
{
    MainConn->Direct().execute("insert into T_L_CLIENT(ID, CODE, NAME, AMT) values('c1', '801', 'Ann', 50)");
    RunWithItsAnswerLost("exec PRO_SAVECHARGEAMT 'b1','c1','-1','-1',600,100,500,'',500,520,0,'',0,'',20");
    EXPECT_EQ(Count("select AMT from T_L_CLIENT where ID='c1'"), 650);
    EXPECT_EQ(Count("select count(*) from T_L_CHARGE"), 1);
    EXPECT_EQ(Count("select count(*) from T_D_COSTCASH where BILLID='b1'"), 1);
}

// A goods sale saved by the server whose answer never came back: one bill,
// one line, the card and the stock moved once.
TEST_F(LostAnswerTest, AGoodsSaleWhoseAnswerWasLostIsSavedOnce)
{
    MainConn->Direct().execute("insert into T_L_CLIENT(ID, CODE, NAME, AMT) values('c1', '001', 'Ann', 50) "
                               "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'Tea')");
    RunWithItsAnswerLost("exec PRO_SAVECOSTGOODSAMT 'b1','c1','-1','-1','',' insert into T_L_COSTD(ID, MID, "
                         "T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) values(''l1'',''b1'',''g1'',10,1,2,10,"
                         "20)',20,'',20,20,0,0,0,0,'',0,'',0");
    EXPECT_EQ(Count("select count(*) from T_L_COSTD"), 1);
    EXPECT_EQ(Scalar("select AMT from T_L_CLIENT where ID='c1'"), "30");
    EXPECT_EQ(Scalar("select QTY from T_L_STOCK where T_L_GOODS_ID='g1'"), "-2");
}
