// The network login dialog against a running server.
#include "ServerFixture.h"

#include "core/data/Config.h"
#include "core/data/Globals.h"
#include "core/login/forms/F_LoginM.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/FormDriver.h"
#include "support/RefusingPace.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// Each test gets a fresh login dialog whose Config.ini already names the fixture's server port;
// modalResult records what the dialog ended with and stays mrNone while it is open.
class NetworkLoginTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        // The port is written before the form is constructed, so the setting is in place from the
        // dialog's first moment.
        WriteIniString("Config.ini", "Login", "ServerPort", QString::number(port));
        form = new TfrmF_LoginM;
        // As shown modally: acceptance ends it through done(), which reports the result.
        form->setModal(true);
        // modalResult changes only when finished fires, so a refused login leaves it at mrNone,
        // which RefusalsKeepTheDialogOpen relies on.
        QObject::connect(form.data(), &QDialog::finished, [this](int result) { modalResult = result; });
    }
    void TearDown() override
    {
        // form is a QPointer, so if the dialog was already destroyed this deletes a null pointer
        // and does nothing.
        delete form.data();
        AppServerTest::TearDown();
    }

    void Type(const char *box, const QString &text) { SetText(form, box, text); }
    // Clicks OK; the text of the message box it shows, if any.
    QString ClickOK()
    {
        // The text is held in a shared_ptr so the handler copy kept by ModalAnswer writes into the
        // same string this method returns; it stays empty when no box is handled.
        auto text = std::make_shared<QString>();
        ModalAnswer answer(
            [text](QWidget *box) {
                *text = MessageBoxText(box);
                box->close();
            },
            3000);
        Click(form, "btnOK");
        return *text;
    }

    QPointer<TfrmF_LoginM> form;
    int modalResult = mrNone;
};

}

TEST_F(NetworkLoginTest, LogsInThroughTheServerAndRemembersIt)
{
    EXPECT_EQ(Find<QLineEdit>(form, "edtServerIP")->text(), "127.0.0.1");
    Type("edtCODE", "001");
    Type("edtPassWord", "306142");
    ExpectNoMessageBox([&] { Click(form, "btnOK"); });
    EXPECT_EQ(modalResult, mrOk);
    EXPECT_EQ(MainConn->Tag, 0);
    EXPECT_EQ(AppInfo.GetString("UserID"), "-1");
    EXPECT_EQ(AppInfo.GetString("ServerIP"), "127.0.0.1");
    EXPECT_EQ(AppInfo.GetString("T_L_SHOP_NAME"), "总店");
    EXPECT_EQ(ReadIniString("Config.ini", "Login", "ServerIP", ""), "127.0.0.1");
    // MainConn is closed, given Tag 1 and reopened before the direct count of the login's entry in
    // T_L_LOG.
    MainConn->Close();
    MainConn->Tag = 1;
    MainConn->Open();
    EXPECT_EQ(Count("select count(*) from T_L_LOG where T_L_EMPLOY_ID='-1' and LOGTYPE=1"), 1);
    EXPECT_TRUE(home.readText("Server.log").contains("login db=PV_TESSVIK op=-1 ok"));
}

TEST_F(NetworkLoginTest, RefusalsKeepTheDialogOpen)
{
    struct Case {
        const char *server;
        const char *code;
        const char *password;
        const char *message;
    };
    // Blank server, wrong password, blank password, a password carrying a quote and comment, and
    // an address with no server each give their own message and leave the dialog open.
    for (const Case &c : {Case{"   ", "001", "306142", "服务器不能为空，请输入！"},
                          Case{"127.0.0.1", "001", "wrong", "用户名或者密码错误！"},
                          Case{"127.0.0.1", "001", "  ", "密码不能为空，请输入！"},
                          Case{"127.0.0.1", "001", "x' or 1=1 --", "工号、密码中含由非法字符！"},
                          Case{"127.0.0.2", "001", "306142", "数据库连接失败，请联系管理员！"}}) {
        MainConn->Close();
        Type("edtServerIP", c.server);
        Type("edtCODE", c.code);
        Type("edtPassWord", c.password);
        EXPECT_EQ(ClickOK(), c.message) << c.server << " " << c.password;
        EXPECT_EQ(modalResult, mrNone);
    }
    // The default "none" comes back only if no refused login stored ServerIP in Config.ini.
    EXPECT_EQ(ReadIniString("Config.ini", "Login", "ServerIP", "none"), "none");
}

// Wrong logins of an operator from this address still being answered: his
// right one is refused unchecked, and the dialog says so instead of calling
// the password wrong.
TEST_F(NetworkLoginTest, ALoginRefusedUncheckedSaysSo)
{
    MainConn->Direct().execute("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) "
                               "values('GUESSED1', 'G01', N'王五', PWDENCRYPT('PW5'), 0, '-1')");
    // The operator's password is stored with PWDENCRYPT as 'PW5', while the box is typed with
    // 'pw5'.
    FailUntilRefusing(QStringLiteral("127.0.0.1"), CheckPace::PeerKind::Address,
                      QLatin1String(ShopDatabase::kName) + QStringLiteral("/GUESSED1"));
    Type("edtCODE", "G01");
    Type("edtPassWord", "pw5");
    // The dialog shows CheckPace::kRefusedText, not the wrong-password message.
    EXPECT_EQ(ClickOK(), CheckPace::kRefusedText);
    EXPECT_EQ(modalResult, mrNone);
}

// Tab walks the boxes in the order they are filled in: 服务器, 工号, 密码, then 确定.
TEST_F(NetworkLoginTest, TabGoesFromServerToCodeToPasswordToOk)
{
    // The form is shown and activated because focus and Tab only move in a visible, active window;
    // each step waits, since the focus change is delivered through the event loop.
    form->show();
    form->activateWindow();
    Find<QLineEdit>(form, "edtServerIP")->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == Find<QWidget>(form, "edtServerIP"); }));
    for (const char *next : {"edtCODE", "edtPassWord", "btnOK"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == Find<QWidget>(form, next); }, 2000)) << next;
    }
}
