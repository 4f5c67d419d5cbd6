// The program started as main() starts it, in cloud mode against the real
// servers: the cloud login of account A as an operator without privileges,
// the main window with A's menu hiding and the cloud notice of A's HINT.
#include "CloudFixture.h"

#include "app/tessvik/ProgramStart.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "core/shell/forms/F_Main.h"
#include "database/DirectoryDatabase.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "support/FormDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

namespace {

QWidget *CloudNotice()
{
    // Scans the visible top-level windows for the cloud notice; returns null until it has been
    // shown.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("frmF_YunHint") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

}   // namespace

TEST_F(CloudServersTest, TheProgramLogsInToAccountAHidesItsMenusAndShowsItsNotice)
{
    // Adds a plain operator 002, with no privilege rows, whose password is hashed as the login
    // expects.
    SqlServer(data1.path())
        .connect(kDatabaseA)
        ->execute(QStringLiteral("insert into T_L_EMPLOY(ID,CODE,NAME,PASSWORD,ISSTOP,T_L_SHOP_ID) "
                                 "values('E2','002',N'收银员',")
                  + PasswordHashSql(QStringLiteral("Abc")) + QStringLiteral(",0,'-1')"));
    // A's HINT gives the notice's size, type, text and URL; the checks below read its width and
    // text back.
    SqlServer(data1.path())
        .connect(DirectoryDatabase::kName)
        ->execute(QStringLiteral("update T_L_DBINFO set HINT='Width=320 Height=180 TYPE=LABEL Text=A云端通知 "
                                 "URL=http://127.0.0.1/' where CODE='A001'"));
    // Keeps the application running while the login dialog closes and before the main window
    // exists.
    QApplication::setQuitOnLastWindowClosed(false);

    // Answers the modal login dialog StartProgram shows, logging in as operator 002 of account A.
    ModalAnswer login([](QWidget *form) {
        ASSERT_EQ(form->objectName(), QStringLiteral("frmF_Login"));
        SetText(form, QStringLiteral("edtAccountID"), QStringLiteral("A001"));
        SetText(form, QStringLiteral("edtCODE"), QStringLiteral("002"));
        SetText(form, QStringLiteral("edtPassword"), QStringLiteral("Abc"));
        Click(form, QStringLiteral("btnOK"));
    });
    const auto program = StartProgram(*qApp);
    ASSERT_NE(program, nullptr);
    QPointer<TfrmF_Main> window = program->mainWindow;
    // bShow is polled because the login and the main window's start run asynchronously from
    // StartProgram's return.
    ASSERT_TRUE(WaitFor([&] { return window && window->bShow; })) << "the login did not lead to the main window";

    EXPECT_EQ(MainConn->Param(QStringLiteral("Database")), kDatabaseA);
    EXPECT_EQ(Find<QLabel>(window, QStringLiteral("stbMainPanel0"))->text(), QStringLiteral("云端账号：A001"));
    QAction *settings = window->FindMenuItemByCode(QStringLiteral("TfrmF_SysSet"));
    ASSERT_NE(settings, nullptr);
    // The system settings menu item exists but is hidden for this login.
    EXPECT_FALSE(settings->isVisible());

    ASSERT_TRUE(WaitFor([] { return CloudNotice() != nullptr; }));
    QLabel *text = CloudNotice()->findChild<QLabel *>();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().contains(QStringLiteral("A云端通知"))) << text->text().toStdString();
    // The notice takes its width, 320, from the HINT.
    EXPECT_EQ(CloudNotice()->width(), 320);

    // Closing the main window asks for confirmation; the answerer clicks OK so the window goes
    // away.
    ModalAnswer confirm([](QWidget *box) { qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click(); });
    window->close();
    EXPECT_TRUE(WaitFor([&] { return !window; }));
    // The cloud login wrote exactly one directory log row for A001.
    EXPECT_EQ(Count(data1, DirectoryDatabase::kName,
                    "select count(*) from T_L_LOG where ACCOUNTID='A001' and REMARK='登陆会员云端'"),
              1);
}
