// A network till whose link is made again after a real tessvik-server was
// killed and started anew: after 修改密码 it logs in with the new password,
// and 切换用户 logs the new operator in afresh even when the link's own
// login no longer holds.
#include "ServerFixture.h"

#include "app/tessvik/ProgramStart.h"
#include "core/data/Config.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "core/shell/forms/F_Main.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "support/FormDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

const QString kWrong = QStringLiteral("用户名或者密码错误！");

class TillReloginTest : public ServerProcessTest {
protected:
    void SetUp() override
    {
        ServerProcessTest::SetUp();
        MainConn->Direct().execute("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values "
                                   "('104', 'NW', N'新手', PWDENCRYPT('PN'), 0, '-1'), "
                                   "('105', 'CS', N'收银', PWDENCRYPT('PC'), 0, '-1')");
        LogInTheDesktop("NW", "PN", "104");
    }
    // A statement on the database beside the server.
    void Beside(const char *sql) const
    {
        SqlServer(home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"))->execute(QLatin1String(sql));
    }
    void RestartServer()
    {
        process->Kill();
        process = std::make_unique<ServerProcess>(home.file(QStringLiteral("Data")), port);
        ASSERT_EQ(process->Start(), port);
    }
    // A dialog opened by class name with its boxes typed and OK clicked; the
    // texts of the boxes shown, and whether it closed.
    QStringList Dialog(const char *dialog, const QList<std::pair<const char *, QString>> &typed, bool &closed)
    {
        QStringList shown;
        ModalAnswer answer(
            [&](QWidget *form) {
                for (const auto &[box, text] : typed)
                    KeyIn(form, box, text);
                shown = ClickAnswering(form, "btnOK", {QMessageBox::Ok, QMessageBox::Ok});
                closed = !form->isVisible();
                if (!closed)
                    form->close();
            },
            30000);
        ShowFormModal(dialog);
        EXPECT_TRUE(answer.answered()) << dialog;
        return shown;
    }
    // A read through the till that must need no message.
    void ExpectTheTillReads()
    {
        ExpectNoMessageBox([] {
            QString error;
            EXPECT_TRUE(WorkDB->DBSQL("select count(*) from T_L_STYLE", error)) << error.toStdString();
        });
    }
    // The operation log's one row, "operator description"; empty for none or more.
    QString OnlyLogRow() const
    {
        if (Stored("select count(*) from T_L_LOG") != "1")
            return {};
        return Stored("select T_L_EMPLOY_ID + ' ' + DESCRIPTION from T_L_LOG");
    }
};

}   // namespace

// The server restarts after the password change (and, the twin, with the
// password unchanged): the till's next call logs in again without a word.
TEST_F(TillReloginTest, AfterARestartTheTillLogsInAgainWithItsOperatorsCurrentPassword)
{
    ExpectTheTillReads();
    RestartServer();
    ExpectTheTillReads();

    bool closed = false;
    EXPECT_EQ(Dialog("TfrmSetPass", {{"edtPass", "PN"}, {"edtNewPass", "N3u"}, {"edtRePass", "N3u"}}, closed),
              QStringList{QStringLiteral("密码修改成功，下次登录生效！")});
    EXPECT_TRUE(closed);
    RestartServer();
    ExpectTheTillReads();
    EXPECT_EQ(MainConn->Param("OperatorPassword"), "N3u");
}

// The link dropped while the operator's password was changed elsewhere: the
// link's own login is refused now, yet 切换用户 logs in afresh, as the same
// operator with his new password or as another one; a wrong password is
// still refused and leaves the operator as he was.
TEST_F(TillReloginTest, SwitchingOperatorsAfterTheLinkDroppedLogsInAfresh)
{
    const struct {
        const char *code;
        const char *password;
        const char *id;
    } switches[] = {{"NW", "NEW2", "104"}, {"CS", "PC", "105"}};
    for (const auto &to : switches) {
        SCOPED_TRACE(to.code);
        LogInTheDesktop("NW", "PN", "104");
        Beside("update T_L_EMPLOY set PASSWORD=PWDENCRYPT('NEW2') where ID='104'");
        RestartServer();
        Beside("delete from T_L_LOG");

        bool closed = false;
        EXPECT_EQ(Dialog("TfrmF_ReLogin", {{"edtCODE", to.code}, {"edtPassWord", "WRONG"}}, closed),
                  QStringList{kWrong});
        EXPECT_FALSE(closed);
        EXPECT_EQ(AppInfo.GetString("UserID"), "104");

        EXPECT_EQ(Dialog("TfrmF_ReLogin", {{"edtCODE", to.code}, {"edtPassWord", to.password}}, closed), QStringList{});
        EXPECT_TRUE(closed);
        EXPECT_EQ(AppInfo.GetString("UserID"), to.id);
        EXPECT_EQ(MainConn->Param("Password"), to.code);
        ExpectTheTillReads();
        // The operator leaving could not log out through a link that was gone.
        EXPECT_EQ(OnlyLogRow(), QString::fromLatin1(to.id) + QStringLiteral(" 登陆系统"));
        Beside("update T_L_EMPLOY set PASSWORD=PWDENCRYPT('PN') where ID='104'");
    }
}

// The program started as main() starts it at a network till; its operator
// is stopped at another till meanwhile. Opening a screen says so, once, and
// not that he lacks the screen's right, which a working operator without
// that right is told.
TEST_F(TillReloginTest, AStoppedOperatorOpeningAScreenIsToldOnlyThat)
{
    MainConn->Close();
    WriteIniString("Config.ini", "Version", "bSingle", "0");
    WriteIniString("Config.ini", "Login", "ServerIP", "127.0.0.1");
    WriteIniString("Config.ini", "Login", "ServerPort", QString::number(port));
    QApplication::setQuitOnLastWindowClosed(false);
    ModalAnswer login([](QWidget *form) {
        ASSERT_EQ(form->objectName(), QStringLiteral("frmF_LoginM"));
        SetText(form, QStringLiteral("edtCODE"), QStringLiteral("NW"));
        SetText(form, QStringLiteral("edtPassWord"), QStringLiteral("PN"));
        Click(form, QStringLiteral("btnOK"));
    });
    const auto program = StartProgram(*qApp);
    ASSERT_NE(program, nullptr);
    QPointer<TfrmF_Main> window = program->mainWindow;
    ASSERT_TRUE(WaitFor([&] { return window && window->bShow; })) << "the login did not lead to the main window";

    const auto openQuickSale = [&window] {
        auto texts = std::make_shared<QStringList>();
        ModalAnswers boxes([texts](QWidget *box) {
            *texts << MessageBoxText(box);
            box->close();
        });
        for (QAction *item : window->findChildren<QAction *>())
            if (item->objectName() == QLatin1String("btnLFastCost1")) {
                item->trigger();
                break;
            }
        WaitFor([texts] { return !texts->isEmpty(); }, 5000);
        return *texts;
    };
    EXPECT_EQ(openQuickSale(), QStringList{QStringLiteral("您无权限打开此模块！")});
    Beside("update T_L_EMPLOY set ISSTOP=1 where ID='104'");
    EXPECT_EQ(openQuickSale(), QStringList{QStringLiteral("当前操作员已被删除或停用，请联系管理员！")});

    ModalAnswers confirm([](QWidget *box) {
        auto *question = qobject_cast<QMessageBox *>(box);
        if (question && question->button(QMessageBox::Ok))
            question->button(QMessageBox::Ok)->click();
        else
            box->close();
    });
    window->close();
    EXPECT_TRUE(WaitFor([&] { return !window; }));
}
