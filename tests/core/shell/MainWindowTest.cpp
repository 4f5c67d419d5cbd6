// The main window on a fresh shop database after a standalone login: menus,
// status bar, messages of the bus, dispatch refusals, hot keys, timers and
// the shutdown order.
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "core/shell/MainTimers.h"
#include "core/shell/forms/F_Main.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBus.h"
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// A form registered under this class name so the PROBE menu row can open it. Its line edit gives
// the Esc test a focus target inside the tab.
class TfrmMainWindowProbe : public TfrmBaseFormStyle {
public:
    explicit TfrmMainWindowProbe(QWidget *parent = nullptr)
        : TfrmBaseFormStyle(QStringLiteral("frmMainWindowProbe"), parent)
    {
        setWindowTitle(QStringLiteral("测试页"));
        new QLineEdit(this);
    }
};
TESSVIK_REGISTER_FORM(TfrmMainWindowProbe);

void Press(QMessageBox *box, QMessageBox::StandardButton button)
{
    box->button(button)->click();
}

// Answers the next modal window: message boxes by the button, forms by closing.
// A short wait stands for "no modal window comes".
std::shared_ptr<QString> AnswerNext(QMessageBox::StandardButton button = QMessageBox::Ok, int timeoutMs = 10000)
{
    // The callback may run after AnswerNext returns, so the text lives in shared storage that the
    // test still holds. It stays empty until a window is answered.
    auto text = std::make_shared<QString>();
    ModalAnswer answer(
        [text, button](QWidget *modal) {
            *text = MessageBoxText(modal).isEmpty() ? modal->metaObject()->className() : MessageBoxText(modal);
            // A box lacking the requested button is answered with Ok.
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                Press(box, box->button(button) ? button : QMessageBox::Ok);
            else
                modal->close();
        },
        timeoutMs);
    return text;
}

// Generous: a loaded machine may take a while to show a box.
void WaitForAnswer(const std::shared_ptr<QString> &text)
{
    WaitFor([&] { return !text->isEmpty(); }, 10000);
}

// Counts the ticks of a timer from now on.
std::shared_ptr<int> CountTicks(QTimer *timer)
{
    auto ticks = std::make_shared<int>(0);
    // The lambda has no context object, so it stays connected as long as the timer lives.
    QObject::connect(timer, &QTimer::timeout, [ticks] { ++*ticks; });
    return ticks;
}

// Starts a standalone shop on a fresh database, logs in the administrator, adds a probe menu, an
// unregistered menu and a privilege row, and shows the main window.
class MainWindowTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        // Config.ini is written before the base setup. bSingle=1 gives standalone mode, and Link
        // is the text shown in the fifth status panel.
        QFile config(home.file(QStringLiteral("Config.ini")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[Version]\nbSingle=1\n[Corp]\nLink=400-800\n");
        config.close();
        ShopDatabaseTest::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
        // The probe row is a tab form with module T_L_SHOP, which makes its tab name and ModName.
        // The MISSING row names a class that no registry entry has.
        Run(QStringLiteral(
            "insert into T_L_MENU(CODE, NAME, SEQ, PARENT, HIDE, MENULEVEL, TYPE, FormClass, Mod) "
            "values('PROBE', N'测试页', 9990, 'MNU_SYS', 0, 2, 'MDILIST', 'TfrmMainWindowProbe', 'T_L_SHOP')"));
        Run(QStringLiteral("insert into T_L_MENU(CODE, NAME, SEQ, PARENT, HIDE, MENULEVEL, TYPE, FormClass, Mod) "
                           "values('MISSING', N'未注册', 9991, 'MNU_SYS', 0, 2, 'MODAL', 'TfrmNotThere', '')"));
        Run(QStringLiteral(
            "insert into T_L_PRI(PRI, NAME, GRADE, CODE, SEQ) values('PROBE', N'测试页', 2, '99', 9990)"));
        AppInfo.Insert(QStringLiteral("UserName"), QStringLiteral("系统管理员"));
        AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("-1"));
        AppInfo.Insert(QStringLiteral("T_L_SHOP_NAME"), QStringLiteral("总店"));
        Param.Insert(QStringLiteral("FormMode"), QString());
        // Derived fixtures change the database here, before StartAfterLogin reads it.
        BeforeStart();
        window = new TfrmF_Main;
        SetMainWindow(window);
        window->StartAfterLogin();
        // The reminder test 5 s after start would open its own box in the
        // middle of a slow test; no test here waits for it.
        Find<QTimer>(window, QStringLiteral("tmrHint"))->stop();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    void TearDown() override
    {
        // window is a QPointer, so this delete does nothing when a test has already destroyed the
        // window.
        delete window.data();
        ShopDatabaseTest::TearDown();
    }

    // Database changes the start-up is to see.
    virtual void BeforeStart() { }

    void Run(const QString &sql)
    {
        QString error;
        // A failing ASSERT leaves only this helper, and the test goes on.
        ASSERT_TRUE(WorkDB->doSQL(sql, error)) << error.toStdString();
    }

    QString Panel(int index) { return Find<QLabel>(window, QStringLiteral("stbMainPanel%1").arg(index))->text(); }

    QAction *Item(const char *code) { return window->FindMenuItemByCode(QLatin1String(code)); }
    QTabWidget *Pages() { return Find<QTabWidget>(window, QStringLiteral("pgcMain")); }

    QPointer<TfrmF_Main> window;
};

}

TEST_F(MainWindowTest, MenusStatusBarAndChartsAfterLogin)
{
    QAction *password = Item("TfrmSetPass");
    ASSERT_NE(password, nullptr);
    // The action's name is "btn" plus the form class, and FindMenuItemByCode finds it by that
    // class.
    EXPECT_EQ(password->objectName(), QStringLiteral("btnTfrmSetPass"));
    EXPECT_EQ(password->text(), QStringLiteral("修改密码"));
    ASSERT_NE(Item("MNU_SYS"), nullptr);
    EXPECT_NE(Item("MNU_SYS")->menu(), nullptr);
    // Standalone mode keeps the backup items.
    ASSERT_NE(Item("TfrmF_DataBackup"), nullptr);
    EXPECT_TRUE(Item("TfrmF_DataBackup")->isVisible());

    EXPECT_EQ(Panel(0), QStringLiteral("服务器：本机"));
    EXPECT_EQ(Panel(1), QStringLiteral("登陆店面：总店"));
    EXPECT_EQ(Panel(2), QStringLiteral("登录用户：系统管理员"));
    EXPECT_TRUE(Panel(3).startsWith(QStringLiteral("登录时间：")));
    EXPECT_EQ(Panel(4), QStringLiteral("400-800"));

    // The two charts carry one bar series each, with 5 and 7 sets.
    for (const auto &[name, sets] : {std::pair{"grdChart", 5}, std::pair{"grdChart1", 7}}) {
        auto *view = Find<QChartView>(window, QLatin1String(name));
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->chart()->series().size(), 1);
        EXPECT_EQ(static_cast<QBarSeries *>(view->chart()->series().first())->count(), sets);
    }
    EXPECT_EQ(Pages()->tabText(0), QStringLiteral("欢迎页"));
    EXPECT_EQ(AppInfo.GetString(QStringLiteral("DD_MOD")), QStringLiteral("T_DD_MOD_TABLE"));
    EXPECT_FALSE(AppInfo.GetValue(QStringLiteral("bICCard")).toBool());
    // After login the backup timer runs and tmrYunInfo does not.
    EXPECT_TRUE(Find<QTimer>(window, QStringLiteral("tmrCallBackupToMail"))->isActive());
    EXPECT_FALSE(Find<QTimer>(window, QStringLiteral("tmrYunInfo"))->isActive());
}

TEST_F(MainWindowTest, MainCommandsOfTheBus)
{
    Item("PROBE")->trigger();
    ASSERT_EQ(Pages()->count(), 2);
    EXPECT_EQ(Pages()->currentWidget()->objectName(), QStringLiteral("tab_TfrmMainWindowProbe_T_L_SHOP"));
    EXPECT_EQ(Param.GetString(QStringLiteral("ModName")), QStringLiteral("T_L_SHOP"));

    // 1: the active tab goes, the welcome page stays.
    MainBus().send(WM_MAINCOMMAND, MAINCMD_CLOSETAB, 1);
    EXPECT_TRUE(WaitFor([&] { return Pages()->count() == 1; }));
    MainBus().send(WM_MAINCOMMAND, MAINCMD_CLOSETAB, 1);
    EXPECT_EQ(Pages()->count(), 1);

    // 2: the options are read again; a deleted row keeps its key.
    Run(QStringLiteral("delete from T_F_ACCOPT where NAME='ShowBar'"));
    Run(QStringLiteral("insert into T_F_ACCOPT(NAME, VALUE, LBL) values('ShowBar', '1', 'x')"));
    Run(QStringLiteral("insert into T_F_ACCOPT(NAME, VALUE, LBL) values('ProbeOption', 'kept', 'x')"));
    MainBus().send(WM_MAINCOMMAND, MAINCMD_RELOADOPTIONS, 0);
    EXPECT_TRUE(Find<QToolBar>(window, QStringLiteral("barMainBar1"))->isVisible());
    Run(QStringLiteral("delete from T_F_ACCOPT where NAME='ProbeOption'"));
    MainBus().send(WM_RELOADOPTIONS, 0, 0);
    EXPECT_EQ(AccOpt.GetString(QStringLiteral("ProbeOption")), QStringLiteral("kept"));

    // 3: the status bar shows the operator of now.
    AppInfo.Insert(QStringLiteral("UserName"), QStringLiteral("收银员"));
    MainBus().send(WM_MAINCOMMAND, MAINCMD_REFRESHSTATUS, 0);
    EXPECT_EQ(Panel(2), QStringLiteral("登录用户：收银员"));

    // Anything else changes nothing.
    AppInfo.Insert(QStringLiteral("UserName"), QStringLiteral("别人"));
    Item("PROBE")->trigger();
    // Command 6 matches no case. The status bar, the tabs and the terminated flag all stay as they
    // were.
    MainBus().send(WM_MAINCOMMAND, 6, 0);
    EXPECT_EQ(Panel(2), QStringLiteral("登录用户：收银员"));
    EXPECT_EQ(Pages()->count(), 2);
    EXPECT_FALSE(window->Terminated());
}

TEST_F(MainWindowTest, ATabFormClosedWithEscTakesItsTabAlong)
{
    Item("PROBE")->trigger();
    // Triggering twice still leaves two pages, so the open tab is reused rather than a second one
    // made.
    Item("PROBE")->trigger();
    ASSERT_EQ(Pages()->count(), 2);
    QWidget *form = Pages()->currentWidget()->findChild<QLineEdit *>();
    ASSERT_NE(form, nullptr);
    form->setFocus();
    // Esc closes the form, and closing the form removes its tab, not the main window.
    QTest::keyClick(form, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return Pages()->count() == 1; }));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, ModuleItemsTestTheOperatorsPrivilege)
{
    // A user ID without a T_L_USERPRI row for PROBE is refused. Once the row exists, the same item
    // opens the tab.
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("E-cashier"));
    auto refusal = AnswerNext();
    Item("PROBE")->trigger();
    WaitForAnswer(refusal);
    EXPECT_EQ(*refusal, QStringLiteral("您无权限打开此模块！"));
    EXPECT_EQ(Pages()->count(), 1);

    Run(QStringLiteral("insert into T_L_USERPRI(ID, USERID, PRI) values('p1', 'E-cashier', 'PROBE')"));
    Item("PROBE")->trigger();
    EXPECT_EQ(Pages()->count(), 2);
}

TEST_F(MainWindowTest, AnUnregisteredFormShowsTheRegistryError)
{
    auto error = AnswerNext();
    // The registry's error names the missing class, and the main window stays open.
    Item("MISSING")->trigger();
    WaitForAnswer(error);
    EXPECT_TRUE(error->contains(QStringLiteral("TfrmNotThere"))) << error->toStdString();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(MainWindowTest, F11OpensGoodsConsumptionUnlessAModalIsOpen)
{
    // With FormMode Modal, F11 opens nothing. The watcher would catch and name any window that the
    // event loop turned modal.
    Param.Insert(QStringLiteral("FormMode"), QStringLiteral("Modal"));
    QString nothing;
    ModalAnswer watch([&](QWidget *modal) {
        nothing = modal->metaObject()->className();
        modal->close();
    });
    QTest::keyClick(window->findChild<QTabWidget *>(), Qt::Key_F11);
    // The hot key runs from the event loop; a form it opened would be modal
    // in there and answered.
    QCoreApplication::processEvents();
    watch.Stop();
    EXPECT_TRUE(nothing.isEmpty()) << nothing.toStdString();

    Param.Insert(QStringLiteral("FormMode"), QString());
    auto error = AnswerNext();
    // A program-wide shortcut needs an active window of the program.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window->findChild<QTabWidget *>(), Qt::Key_F11);
    WaitForAnswer(error);
    // Goods consumption is not built yet, so the registry answers.
    EXPECT_TRUE(error->contains(QStringLiteral("TfrmF_Cost"))) << error->toStdString();
}

TEST_F(MainWindowTest, AnUnreadableBackupHourIsLoggedOnceAndNeverRuns)
{
    AccOpt.Insert(QStringLiteral("AUTOBACKUP"), QStringLiteral("1"));
    AccOpt.Insert(QStringLiteral("Day"), QStringLiteral("1"));
    AccOpt.Insert(QStringLiteral("HOUR"), QStringLiteral("今晚"));
    // A 150 ms timeout stands for "no window appears". opened stays empty when none did.
    auto opened = AnswerNext(QMessageBox::Ok, 150);
    auto *timer = Find<QTimer>(window, QStringLiteral("tmrCallBackupToMail"));
    const auto ticks = CountTicks(timer);
    // A 5 ms interval gives many ticks quickly, and each one reads the unreadable HOUR again.
    timer->start(5);
    EXPECT_TRUE(
        WaitFor([&] { return home.readText(QStringLiteral("ErrorLog.txt")).contains(QStringLiteral("今晚")); }));
    // Several ticks after the first one logged the hour.
    const int logged = *ticks;
    // Ten more ticks after the first log line add no second line, and no backup runs.
    EXPECT_TRUE(WaitFor([&] { return *ticks >= logged + 10; }));
    timer->stop();
    EXPECT_TRUE(opened->isEmpty());
    EXPECT_EQ(home.readText(QStringLiteral("ErrorLog.txt")).count(QStringLiteral("今晚")), 1);
}

TEST_F(MainWindowTest, ClosingAsksThenLogsTheExitWhileConnected)
{
    // Cancel on the exit question keeps the window and the connection open.
    auto cancel = AnswerNext(QMessageBox::Cancel);
    window->close();
    WaitForAnswer(cancel);
    EXPECT_EQ(*cancel, QStringLiteral("确定要退出系统？"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(MainConn->Connected());

    auto ok = AnswerNext(QMessageBox::Ok);
    window->close();
    WaitForAnswer(ok);
    // Ok disconnects. The connection is reopened only to count the exit log row written before
    // that.
    EXPECT_TRUE(WaitFor([] { return !MainConn->Connected(); }));
    MainConn->Open();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_LOG where LOGTYPE=2 and DESCRIPTION=N'退出系统'")), 1);
}

// A window without a phone closes although an earlier one left the phone's
// flag set.
TEST_F(MainWindowTest, ClosingWithoutAPhoneIgnoresAnEarlierWindowsPhoneFlag)
{
    // The flag is set as if an earlier window had opened a phone. This window has none, closes
    // anyway, and ends with the flag false.
    Param.Insert(QStringLiteral("bDeviceOpen"), true);
    auto ok = AnswerNext(QMessageBox::Ok);
    window->close();
    WaitForAnswer(ok);
    EXPECT_TRUE(WaitFor([] { return !MainConn->Connected(); }));
    EXPECT_FALSE(Param.GetValue(QStringLiteral("bDeviceOpen")).toBool());
    MainConn->Open();
}

TEST_F(MainWindowTest, TerminateEndsWithoutTheShutdownSteps)
{
    // After terminate, close skips the question, the disconnect and the exit log row.
    MainBus().send(WM_TERMINATEAPP, 0, 0);
    EXPECT_TRUE(window->Terminated());
    window->close();
    EXPECT_TRUE(MainConn->Connected());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_LOG where DESCRIPTION=N'退出系统'")), 0);
}

TEST_F(MainWindowTest, ADueBackupOpensItsRunnerOncePerMinute)
{
    // Every tick falls in the same minute.
    SetTimerClock([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 30, 20)); });
    AccOpt.Insert(QStringLiteral("AUTOBACKUP"), QStringLiteral("1"));
    AccOpt.Insert(QStringLiteral("Day"), QStringLiteral("1"));
    AccOpt.Insert(QStringLiteral("HOUR"), QStringLiteral("10:30"));
    // The runner is not built yet: each opening shows the registry's error,
    // which stays open a while as a slow backup would.
    QStringList boxes;
    QTimer closer;
    // Each modal is recorded once and closed 100 ms later, so the runner's error stays open across
    // many ticks.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->property("seen").toBool())
            return;
        modal->setProperty("seen", true);
        boxes << MessageBoxText(modal);
        QTimer::singleShot(100, modal, &QWidget::close);
    });
    closer.start(10);
    auto *timer = Find<QTimer>(window, QStringLiteral("tmrCallBackupToMail"));
    const auto ticks = CountTicks(timer);
    timer->start(5);
    // After the box closes, 20 more ticks still in the same minute open no second box.
    EXPECT_TRUE(WaitFor([&] { return !boxes.isEmpty() && !QApplication::activeModalWidget(); }));
    const int afterBox = *ticks;
    EXPECT_TRUE(WaitFor([&] { return *ticks >= afterBox + 20; }));
    timer->stop();
    closer.stop();
    SetTimerClock(nullptr);
    ASSERT_EQ(boxes.size(), 1) << home.readText(QStringLiteral("ErrorLog.txt")).toStdString()
                               << AccOpt.ToStr().toStdString();
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("TfrmF_CallBackupToMail"))) << boxes[0].toStdString();
}

TEST_F(MainWindowTest, HiddenShortcutsAndTheBackupItemsOutsideStandalone)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QString lock;
    // F12 brings up the lock form, which the watcher fills and confirms.
    ModalAnswer unlock([&](QWidget *form) {
        lock = form->metaObject()->className();
        SetText(form, QStringLiteral("edtPass"), QStringLiteral("306142"));
        Click(form, QStringLiteral("btnOK"));
    });
    QTest::keyClick(Pages(), Qt::Key_F12);
    EXPECT_EQ(lock, QStringLiteral("TfrmF_InputPass"));

    Run(QStringLiteral("insert into T_F_ACCOPT(NAME, VALUE, LBL) values('ProbeRefresh', '7', 'x')"));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // F10 reloads the options and picks up a row added after start.
    QTest::keyClick(Pages(), Qt::Key_F10);
    EXPECT_EQ(AccOpt.GetString(QStringLiteral("ProbeRefresh")), QStringLiteral("7"));

    // The shipped T_L_HANGUP shows the suspended-sales button.
    EXPECT_TRUE(Find<QAction>(window, QStringLiteral("btnHangUpList"))->isVisible());

    // Outside standalone mode HideMenu hides the backup and restore items, while unrelated items
    // stay visible.
    AppInfo.Insert(QStringLiteral("bSingle"), 0);
    window->HideMenu();
    for (const char *code : {"TfrmF_DataBackup", "TfrmF_DataRestore", "TfrmF_BackupDBToMail"})
        EXPECT_FALSE(Item(code)->isVisible()) << code;
    EXPECT_TRUE(Item("TfrmSetPass")->isVisible());
}

TEST_F(MainWindowTest, AnOperatorSwitchRefreshesTheStatusBarAndTheVisibleShops)
{
    Run(QStringLiteral("insert into T_L_SHOP(ID, CODE, NAME) values('S2', '002', N'分店')"));
    Run(QStringLiteral("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) "
                       "values('E2', '002', N'收银员', PWDENCRYPT('PW2'), 0, 'S2')"));   // stored as the login folds it
    // The re-login form gets the second employee, whose password is typed in a different case from
    // the one stored. A refusal box would show that the login failed.
    ModalAnswer relogin([](QWidget *form) {
        SetText(form, QStringLiteral("edtCODE"), QStringLiteral("002"));
        SetText(form, QStringLiteral("edtPassWord"), QStringLiteral("pw2"));
        auto refusal = AnswerNext();
        Click(form, QStringLiteral("btnOK"));
        EXPECT_TRUE(refusal->isEmpty()) << refusal->toStdString();
        if (!refusal->isEmpty())
            form->close();
    });
    Click(window, QStringLiteral("btnReLogin"));
    EXPECT_TRUE(relogin.answered());
    // After the switch the status bar shows the new shop and operator, UserID changes, and ShopPri
    // is filled.
    EXPECT_EQ(Panel(1), QStringLiteral("登陆店面：分店"));
    EXPECT_EQ(Panel(2), QStringLiteral("登录用户：收银员"));
    EXPECT_EQ(AppInfo.GetString(QStringLiteral("UserID")), QStringLiteral("E2"));
    EXPECT_FALSE(AppInfo.GetString(QStringLiteral("ShopPri")).isEmpty());
}

TEST_F(MainWindowTest, HelpWithoutItsFileSaysSoNamingIt)
{
    // The message names the help file with native separators, and the file must be absent for it
    // to appear.
    ASSERT_FALSE(QFile::exists(home.file(QStringLiteral("帮助.chm"))));
    auto shown = AnswerNext();
    Item("HELP")->trigger();
    WaitForAnswer(shown);
    EXPECT_EQ(
        *shown,
        QStringLiteral("找不到帮助文件“%1”！").arg(QDir::toNativeSeparators(home.file(QStringLiteral("帮助.chm")))));
}

TEST_F(MainWindowTest, HangingUpWithoutAPhoneBoxSaysSo)
{
    auto shown = AnswerNext();
    Item("HANGUP")->trigger();
    WaitForAnswer(shown);
    // With no phone box installed, the hang-up item shows a message and ends no call.
    EXPECT_EQ(*shown, QStringLiteral("智能语音设备不可用！"));
}

class ShowHideKeyTest : public MainWindowTest {
protected:
    // FormTop is set to 1 before start-up, so the window starts with it.
    void BeforeStart() override { Run(QStringLiteral("update T_F_ACCOPT set VALUE='1' where NAME='FormTop'")); }
};

// However the window comes back, the next F8 hides it again.
TEST_F(ShowHideKeyTest, F8HidesAgainAfterAnyRestore)
{
    const QList<std::pair<const char *, std::function<void(QWidget *)>>> restores{
        {"restored from the taskbar", [](QWidget *w) { w->showNormal(); }},
        {"shown again from the tray",
         [](QWidget *w) {
             w->hide();
             w->showMaximized();
         }},
    };
    // For each way of bringing the window back, F8 minimises it again. The window is then
    // maximised so the next pass starts from the same state.
    for (const auto &[label, restore] : restores) {
        QTest::keyClick(Pages(), Qt::Key_F8);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); })) << label;
        restore(window);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible() && !window->isMinimized(); })) << label;
        QTest::keyClick(Pages(), Qt::Key_F8);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); })) << label;
        window->showMaximized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isMinimized(); })) << label;
    }
}
