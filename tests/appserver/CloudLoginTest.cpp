// The cloud login on its real dialog against two real tessvik-servers.
#include "CloudFixture.h"

#include "core/data/Config.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/login/forms/F_Login.h"
#include "core/login/forms/F_LoginM.h"
#include "database/DirectoryDatabase.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "support/FormDriver.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <functional>

namespace {

// %1 is the account. The count covers directory log rows carrying the remark the cloud login
// writes.
const QString kDirectoryLog = QStringLiteral(
    "select count(*) from T_L_LOG where ACCOUNTID='%1' and REMARK='登陆会员云端'");
// Counts the login rows in a shop database's own log.
const QString kLoginLog = QStringLiteral("select count(*) from T_L_LOG where LOGTYPE=1 and DESCRIPTION='登陆系统'");

QString IniAccount()
{
    // The account the login remembers in Config.ini, [Login] Account; empty when none is stored.
    return ReadIniString(QStringLiteral("Config.ini"), QStringLiteral("Login"), QStringLiteral("Account"), QString());
}

}   // namespace

class CloudLoginTest : public CloudServersTest {
protected:
    void SetUp() override
    {
        CloudServersTest::SetUp();
        // A fresh dialog for each test. form is a QPointer, so it turns null if the dialog deletes
        // itself, and the delete in TearDown then does nothing.
        form = new TfrmF_Login;
        form->show();
    }

    void TearDown() override
    {
        delete form.data();
        CloudServersTest::TearDown();
    }

    // Types the three texts and clicks OK; the text of the message box the
    // login shows, empty when it shows none.
    QString Login(const QString &account, const QString &code, const QString &password)
    {
        SetText(form, "edtAccountID", account);
        SetText(form, "edtCODE", code);
        SetText(form, "edtPassword", password);
        // The callback answers the message box while Click is still inside the box's modal loop.
        // The shared string lets it hand the text back to this method, and stays empty when no box
        // appears.
        auto shown = std::make_shared<QString>();
        ModalAnswer answer([shown](QWidget *box) {
            *shown = MessageBoxText(box);
            box->close();
        });
        Click(form, "btnOK");
        // Stops the answerer so a later modal box is not closed by this login's callback.
        answer.Stop();
        return *shown;
    }

    QPointer<TfrmF_Login> form;
};

TEST_F(CloudLoginTest, RefusalsShowTheirMessageAndKeepTheFormOpen)
{
    WriteIniString("Config.ini", "Login", "Account", "OLD");
    struct Case {
        const char *what;
        std::function<void()> prepare;
        // prepare runs just before its case, and what it changes stays in place for the cases
        // after it. The server-breaking cases therefore come last: the port is set to 1, then set
        // back to port1 while server2 is killed, and finally the directory table is renamed. focus
        // names the field that must get focus; empty means it is not checked.
        QString account, code, password, message, focus;
    } cases[] = {
        {"no account", {}, " ", "001", "306142", "云账号不能为空，请输入！", "edtAccountID"},
        {"no code", {}, kAccountA, "", "306142", "工号不能为空，请输入！", "edtCODE"},
        {"no password", {}, kAccountA, "001", " ", "密码不能为空，请输入！", "edtPassword"},
        {"illegal account", {}, "A001 or", "001", "306142", "云账号、工号、密码中含由非法字符！", ""},
        {"illegal password", {}, kAccountA, "001", "3061;42", "云账号、工号、密码中含由非法字符！", ""},
        {"unknown account", {}, "Z999", "001", "306142", "云账号不存在，请重新输入！", "edtAccountID"},
        {"wrong password", {}, kAccountA, "001", "306143", "用户名或者密码错误！", "edtPassword"},
        {"directory down", [] { WriteIniString("Config.ini", "Login", "ServerPort", "1"); }, kAccountA, "001", "306142",
         "与云端连接失败，请检查网络！", ""},
        {"account server down",
         [this] {
             WriteIniString("Config.ini", "Login", "ServerPort", QString::number(port1));
             server2->Kill();
         },
         kAccountB, "001", "306142", "与云端连接失败，请联系管理员！", ""},
        {"directory call fails",
         [this] {
             SqlServer(data1.path())
                 .connect(DirectoryDatabase::kName)
                 ->executeNative("ALTER TABLE T_L_DBINFO RENAME TO T_L_DBINFO_GONE");
         },
         kAccountA, "001", "306142", "获取云端配置失败，请联系管理员！", ""},
    };
    for (const Case &c : cases) {
        if (c.prepare)
            c.prepare();
        EXPECT_EQ(Login(c.account, c.code, c.password), c.message) << c.what;
        // A refusal must leave the dialog open and visible, so the user can correct and retry.
        ASSERT_TRUE(form && form->isVisible()) << c.what;
        if (!c.focus.isEmpty()) {
            EXPECT_EQ(form->focusWidget(), Find<QLineEdit>(form, c.focus)) << c.what;
        }
        // After a wrong password the typed password is selected, so typing again replaces it. A
        // blank password has nothing to select.
        if (c.focus == "edtPassword" && !c.password.trimmed().isEmpty()) {
            EXPECT_EQ(Find<QLineEdit>(form, "edtPassword")->selectedText(), c.password) << c.what;
        }
    }
    // None of the refusals overwrote the remembered account, set AccountID or wrote a log row in
    // either database.
    EXPECT_EQ(IniAccount(), "OLD");
    EXPECT_EQ(AppInfo.GetString("AccountID"), "");
    EXPECT_EQ(Count(data1, DirectoryDatabase::kName, "select count(*) from T_L_LOG"), 0);
    EXPECT_EQ(Count(data1, kDatabaseA, kLoginLog), 0);
}

TEST_F(CloudLoginTest, AGoodLoginFillsAppInfoRemembersTheAccountAndLogsInBothPlaces)
{
    // No banner file: the dialog shows no picture and works.
    EXPECT_TRUE(Find<QLabel>(form, "imgLogin")->pixmap().isNull());
    // The quote in this password does not trigger the illegal-character refusal that the semicolon
    // triggers, and the login shows no message.
    EXPECT_EQ(Login(kAccountA, "001", "30'6142"), "");
    // A successful login closes the dialog or lets it be deleted; either counts.
    EXPECT_TRUE(!form || !form->isVisible());
    EXPECT_EQ(MainConn->Param("Database"), kDatabaseA);
    EXPECT_EQ(MainConn->Param("Port"), QString::number(port1));
    // Operator 001 is recorded with the user ID -1.
    EXPECT_EQ(AppInfo.GetString("UserID"), "-1");
    EXPECT_EQ(AppInfo.GetString("CODE"), "001");
    EXPECT_EQ(AppInfo.GetString("AccountID"), kAccountA);
    EXPECT_EQ(AppInfo.GetString("UserName"), QString::fromUtf8("系统管理员"));
    EXPECT_EQ(AppInfo.GetString("T_L_SHOP_NAME"), QString::fromUtf8("总店"));
    EXPECT_EQ(AppInfo.GetString("YunHint"), kHintA);
    EXPECT_EQ(AppInfo.GetString("UPDATEFILE"), "tessvik_a.zip");
    // The password is not kept in AppInfo after login.
    EXPECT_TRUE(AppInfo.GetValue("Password").isNull());
    EXPECT_EQ(IniAccount(), kAccountA);
    EXPECT_EQ(Count(data1, kDatabaseA, kLoginLog), 1);
    // The directory log row is written once, under the account that logged in.
    EXPECT_EQ(Count(data1, DirectoryDatabase::kName, kDirectoryLog.arg(kAccountA)), 1);
}

TEST_F(CloudLoginTest, AnotherAccountAfterARefusalGoesThroughTheDirectoryAgain)
{
    // The refusal comes from A's server, and the next login must not reuse its placement.
    EXPECT_EQ(Login(kAccountA, "001", "wrong"), "用户名或者密码错误！");
    EXPECT_EQ(Login(kAccountB, "001", "306142"), "");
    // The main connection follows B's directory row to port2 and B's database, so nothing of A's
    // earlier attempt carried over.
    EXPECT_EQ(MainConn->Param("Port"), QString::number(port2));
    EXPECT_EQ(MainConn->Param("Database"), kDatabaseB);
    EXPECT_EQ(AppInfo.GetString("AccountID"), kAccountB);
    EXPECT_EQ(IniAccount(), kAccountB);
    EXPECT_EQ(Count(data2, kDatabaseB, kLoginLog), 1);
    EXPECT_EQ(Count(data1, kDatabaseA, kLoginLog), 0);
    // Step 12 writes the directory of B's own server.
    EXPECT_EQ(Count(data2, DirectoryDatabase::kName, kDirectoryLog.arg(kAccountB)), 1);
}

TEST_F(CloudLoginTest, TheRememberedAccountIsOfferedAndTheKeyboardTypesAndTogglesTheHeight)
{
    // The dialog reads the remembered account when it is built, so it is recreated after the ini
    // is written.
    delete form.data();
    WriteIniString("Config.ini", "Login", "Account", kAccountA);
    form = new TfrmF_Login;
    form->show();
    ASSERT_TRUE(WaitFor([this] { return form->isActiveWindow(); }));
    EXPECT_EQ(Find<QLineEdit>(form, "edtAccountID")->text(), kAccountA);
    // With the account already filled in, focus starts on the operator code.
    EXPECT_EQ(form->focusWidget(), Find<QLineEdit>(form, "edtCODE"));

    auto *keyboard = Find<QGroupBox>(form, "grp1");
    const int closed = form->height();
    EXPECT_FALSE(keyboard->isVisible());
    // The on-screen keyboard opens below the fields and grows the dialog by at least its own
    // height.
    Click(form, "imgKeyBoard");
    ASSERT_TRUE(keyboard->isVisible());
    EXPECT_GE(form->height(), closed + keyboard->height());
    // 0 then 1 gives "01", back removes the 1, and 7 gives "07" in the focused code field.
    Click(form, "key_0");
    Click(form, "key_1");
    Click(form, "key_back");
    Click(form, "key_7");
    EXPECT_EQ(Find<QLineEdit>(form, "edtCODE")->text(), "07");
    Click(form, "imgKeyBoard");
    EXPECT_FALSE(keyboard->isVisible());
    // Closing the keyboard returns the dialog to exactly its old height.
    EXPECT_EQ(form->height(), closed);
}

TEST_F(CloudLoginTest, DraggingTheBannerMovesTheWindowAndTheCloseMarkCancels)
{
    auto *banner = Find<QLabel>(form, "imgLogin");
    const QPoint before = form->pos();
    // The offscreen window system refuses to move windows: the form follows the mouse.
    QTest::mousePress(banner, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    QMouseEvent drag(QEvent::MouseMove, QPointF(90, 70), banner->mapToGlobal(QPointF(90, 70)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(banner, &drag);
    QTest::mouseRelease(banner, Qt::LeftButton, Qt::NoModifier, QPoint(90, 70));
    // The press at (50,50) and the move to (90,70) differ by (40,20), and the window has to move
    // by exactly that.
    EXPECT_EQ(form->pos() - before, QPoint(40, 20));

    // Clicking the close mark cancels the login and hides or deletes the dialog.
    QTest::mouseClick(Find<QLabel>(form, "lblClose"), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([this] { return !form || !form->isVisible(); }));
}

// An account copied from a message with a blank around it is the account:
// the login goes through and remembers it without the blanks.
TEST_F(CloudLoginTest, AnAccountPastedWithBlanksAroundItLogsIn)
{
    // Blanks on both sides of the account.
    EXPECT_EQ(Login(QStringLiteral(" ") + kAccountA + QStringLiteral(" "), "001", "306142"), "");
    EXPECT_FALSE(form && form->isVisible());
    EXPECT_EQ(IniAccount(), kAccountA);
    EXPECT_EQ(AppInfo.GetString("AccountID"), kAccountA);
}

// A network till pointed at the cloud server: its refusal is for the lack of
// a cloud account, which the till says, not a wrong password.
TEST_F(CloudServersTest, ANetworkLoginAtTheCloudServerSaysItTakesCloudAccountsOnly)
{
    // The network dialog reads the server address and port from Config.ini, so it is pointed at
    // the cloud server here.
    WriteIniString("Config.ini", "Login", "ServerIP", "127.0.0.1");
    WriteIniString("Config.ini", "Login", "ServerPort", QString::number(port1));
    TfrmF_LoginM form;
    form.show();
    SetText(&form, "edtCODE", "001");
    SetText(&form, "edtPassWord", "306142");
    auto shown = std::make_shared<QString>();
    ModalAnswer answer([shown](QWidget *box) {
        *shown = MessageBoxText(box);
        box->close();
    });
    Click(&form, "btnOK");
    answer.Stop();
    // The box shows the generic connection failure followed by the server's reason on a new line.
    EXPECT_EQ(*shown, "数据库连接失败，请联系管理员！\n该服务器只接受云端账号登录（Config.ini 中 [Version] bYun=1 "
                      "时用云端账号登录）。");
    // The network dialog stays open after the refusal.
    EXPECT_TRUE(form.isVisible());
}
