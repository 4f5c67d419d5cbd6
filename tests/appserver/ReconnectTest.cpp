// The reconnect rule of the server back end against a real server process
// that is killed and started again.
#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/FormDriver.h"

#include <QMessageBox>
#include <QThread>

namespace {

// Answers the next message box and keeps its text.
class BoxAnswer {
public:
    BoxAnswer()
        : text_(std::make_shared<QString>()), answer_([text = text_](QWidget *box) {
              *text = MessageBoxText(box);
              box->close();
          })
    {
    }
    QString text() const { return *text_; }

private:
    std::shared_ptr<QString> text_;
    ModalAnswer answer_;
};

class ReconnectTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        // A grid style row, which any operator writes through the server process.
        MainConn->Direct().execute("insert into T_L_STYLE(ID, MOD, COL, WIDTH) values('A', 'T_TEST', 'NAME', 3)");
        StopServer();   // the process serves instead
        process = std::make_unique<ServerProcess>(home.file("Data"), 0);
        port = process->Start();
        ASSERT_GT(port, 0);
        SetNetworkParams(net);
        net.Open();
        db.SetConn(&net);
    }
    void TearDown() override
    {
        net.Close();
        process.reset();
        AppServerTest::TearDown();
    }
    void Restart()
    {
        process = std::make_unique<ServerProcess>(home.file("Data"), port);
        ASSERT_EQ(process->Start(), port);
    }

    std::unique_ptr<ServerProcess> process;
    DBPkg db;
};

}

TEST_F(ReconnectTest, ARestartedServerIsReachedAgainWithoutAMessage)
{
    QString error;
    ASSERT_TRUE(db.DBSQL("select * from T_L_STYLE", error)) << error.toStdString();
    process->Kill();
    Restart();
    // The new server knows no session: the client logs in again and repeats the call.
    ExpectNoMessageBox([&] {
        EXPECT_TRUE(db.doSQL("update T_L_STYLE set WIDTH=WIDTH+1 where ID='A'", error)) << error.toStdString();
    });
    EXPECT_TRUE(db.DBSQL("select WIDTH from T_L_STYLE where ID='A'", error));
    EXPECT_EQ(db.qry->FieldByName("WIDTH").AsInteger(), 4);
}

TEST_F(ReconnectTest, AServerThatStaysDownShowsTheConnectMessage)
{
    QString error;
    ASSERT_TRUE(db.DBSQL("select * from T_L_STYLE", error));
    process->Kill();
    BoxAnswer box;
    EXPECT_FALSE(db.doSQL("update T_L_STYLE set WIDTH=0", error));
    EXPECT_EQ(box.text(), "与服务器连接失败，请检查网络！");
    EXPECT_TRUE(error.contains("Connection")) << error.toStdString();
    // Every later call tries again and says so while the server is away.
    BoxAnswer again;
    EXPECT_FALSE(db.DBSQL("select * from T_L_STYLE", error));
    EXPECT_EQ(again.text(), "与服务器连接失败，请检查网络！");
    EXPECT_TRUE(error.contains("Connection")) << error.toStdString();
    EXPECT_EQ(Count("select WIDTH from T_L_STYLE where ID='A'"), 3);
}

TEST_F(ReconnectTest, AServerThatIsGoneIsANetworkFailureAndARefusalIsNot)
{
    QString error;
    EXPECT_FALSE(db.DBSQL("select * from NO_SUCH_TABLE", error));
    EXPECT_EQ(db.LastErrorKind(), ErrorKind::Syntax) << error.toStdString();
    process->Kill();
    BoxAnswer box;
    EXPECT_FALSE(db.DBSQL("select * from T_L_STYLE", error));
    EXPECT_EQ(box.text(), "与服务器连接失败，请检查网络！");
    EXPECT_EQ(db.LastErrorKind(), ErrorKind::Network) << error.toStdString();
}

// The server stops while the workstation is logged in, a read fails with
// the message, and once the server is back the next read and the next
// save log in again with the session's login and go through.
TEST_F(ReconnectTest, AfterAnOutageTheNextCallLogsInAgain)
{
    QString error;
    ASSERT_TRUE(db.DBSQL("select ID, WIDTH from T_L_STYLE where ID='A'", error)) << error.toStdString();
    process->Kill();
    {
        BoxAnswer box;
        EXPECT_FALSE(db.DBSQL("select ID, WIDTH from T_L_STYLE where ID='A'", error));
        EXPECT_EQ(box.text(), "与服务器连接失败，请检查网络！");
    }
    Restart();
    ExpectNoMessageBox([&] {
        ASSERT_TRUE(db.DBSQL("select ID, WIDTH from T_L_STYLE where ID='A'", error)) << error.toStdString();
        EXPECT_EQ(db.qry->FieldByName("WIDTH").AsInteger(), 3);
        db.qry->Edit();
        db.qry->FieldByName("WIDTH").SetValue(7);
        db.qry->Post();
        EXPECT_TRUE(db.SaveData("T_L_STYLE", "ID", error)) << error.toStdString();
        EXPECT_TRUE(db.doSQL("update T_L_STYLE set WIDTH=WIDTH+1 where ID='A'", error)) << error.toStdString();
    });
    EXPECT_EQ(Count("select WIDTH from T_L_STYLE where ID='A'"), 8);
}

TEST_F(ReconnectTest, TermStopsTheServerCleanly)
{
    ExpectCleanStopOnTerm(*process);
}

// Sessions that expire at once: every call is refused, also after the new
// login of the reconnection, so the retry fails too.
TEST_F(AppServerTest, ARetryThatFailsAgainShowsTheNetworkMessage)
{
    StopServer();
    ServerConfig config = Config();
    config.sessionIdle = std::chrono::seconds(0);
    StartServer(config);
    SetNetworkParams(net);
    net.Open();
    DBPkg db;
    db.SetConn(&net);
    BoxAnswer box;
    QString error;
    EXPECT_FALSE(db.DBSQL("select * from T_L_STYLE", error));
    EXPECT_EQ(box.text(), "网络连接异常，请检查网络！");
    EXPECT_TRUE(error.contains("Connection refused by the application server")) << error.toStdString();
}

// A workstation whose operator was stopped or deleted meanwhile says so, on
// the call that finds it and on the next, which cannot log in again; the
// network is not blamed.
TEST_F(ReconnectTest, AWorkstationWhoseOperatorIsStoppedOrDeletedSaysSo)
{
    for (const char *change :
         {"update T_L_EMPLOY set ISSTOP=1 where ID='108'", "delete from T_L_EMPLOY where ID='108'"}) {
        SCOPED_TRACE(change);
        MainConn->Direct().execute("delete from T_L_EMPLOY where ID='108' "
                                   "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) "
                                   "values('108', 'GO', N'离职', PWDENCRYPT('PG'), 0, '-1')");
        SetNetworkParams(net, "GO", "PG");
        net.Open();
        QString error;
        ASSERT_TRUE(db.DBSQL("select * from T_L_STYLE", error)) << error.toStdString();
        MainConn->Direct().execute(QString::fromLatin1(change));
        {
            BoxAnswer box;
            EXPECT_FALSE(db.DBSQL("select * from T_L_STYLE", error));
            EXPECT_EQ(box.text(), "当前操作员已被删除或停用，请联系管理员！");
        }
        BoxAnswer again;
        EXPECT_FALSE(db.doSQL("update T_L_STYLE set WIDTH=0", error));
        EXPECT_EQ(again.text(), "当前操作员已被删除、停用或密码已修改，请重新登录！");
    }
    EXPECT_EQ(Count("select WIDTH from T_L_STYLE where ID='A'"), 3);
}
