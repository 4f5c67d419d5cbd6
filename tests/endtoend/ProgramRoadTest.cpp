// The program's first whole road, started by the same routine as main() on
// a fresh shipped database: standalone login as 001, the main window with
// its menus, status bar and welcome charts, the password change from the
// menu, a form in a tab through the menu dispatch, closing with the
// confirmation, and the login and exit rows of T_L_LOG.
#include "RoadSupport.h"
#include "app/tessvik/ProgramStart.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/forms/F_Main.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/BaseForm.h"
#include "platform/ui/FormRegistry.h"
#include "support/Shots.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A registered form that a menu row of the test opens in a tab.
class TfrmRoadProbe : public TfrmBaseFormStyle {
public:
    explicit TfrmRoadProbe(QWidget *parent = nullptr) : TfrmBaseFormStyle(QStringLiteral("frmRoadProbe"), parent)
    {
        setWindowTitle(QStringLiteral("门店档案"));
        new QLineEdit(this);
    }
};
TESSVIK_REGISTER_FORM(TfrmRoadProbe);

void PrepareProgramFolder(const TempProgramFolder &home)
{
    PrepareStandaloneFolder(home);
    SqlServer(home.file(QStringLiteral("Data")))
        .connect(QStringLiteral("PV_TESSVIK"))
        ->execute(QStringLiteral("insert into T_L_MENU(CODE, NAME, SEQ, PARENT, HIDE, MENULEVEL, TYPE, FormClass, Mod) "
                                 "values('ROADPROBE', N'门店档案(测试)', 9990, 'MNU_SYS', 0, 2, 'MDILIST', "
                                 "'TfrmRoadProbe', 'T_L_SHOP')"));
}

QString Panel(QWidget *window, int index)
{
    return Find<QLabel>(window, QStringLiteral("stbMainPanel%1").arg(index))->text();
}

}

TEST(ProgramRoad, LoginWorkAndExit)
{
    TempProgramFolder home;
    PrepareProgramFolder(home);
    QApplication::setQuitOnLastWindowClosed(false);

    LogInAs(QStringLiteral("001"), QStringLiteral("306142"));
    const auto program = StartProgram(*qApp);
    ASSERT_NE(program, nullptr);
    QPointer<TfrmF_Main> window = program->mainWindow;
    ASSERT_TRUE(WaitFor([&] { return window && window->bShow; })) << "the login did not lead to the main window";

    // Menus of T_L_MENU, the status bar of standalone mode, the charts.
    auto *menuBar = Find<QMenuBar>(window, QStringLiteral("barMain"));
    ASSERT_NE(menuBar, nullptr);
    QStringList titles;
    for (QAction *action : menuBar->actions())
        titles << action->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("系统[&S]"))) << titles.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(Panel(window, 0), QStringLiteral("服务器：本机"));
    EXPECT_EQ(Panel(window, 2), QStringLiteral("登录用户：系统管理员"));
    EXPECT_TRUE(Panel(window, 3).startsWith(QStringLiteral("登录时间：")));
    for (const char *chart : {"grdChart", "grdChart1"})
        EXPECT_FALSE(Find<QChartView>(window, QLatin1String(chart))->chart()->series().isEmpty()) << chart;
    Shot(window, "main-window.png");
    Shot(Find<QWidget>(window, QStringLiteral("tabMain")), "welcome-page.png");

    // The password change, modally from the menu.
    QString opened;
    ModalAnswer passwordForm([&](QWidget *form) {
        opened = form->metaObject()->className();
        form->close();
    });
    window->FindMenuItemByCode(QStringLiteral("TfrmSetPass"))->trigger();
    EXPECT_TRUE(WaitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringLiteral("TfrmSetPass"));

    // A registered form in a tab; asked again, the same tab becomes active.
    auto *pages = Find<QTabWidget>(window, QStringLiteral("pgcMain"));
    QAction *probe = window->FindMenuItemByCode(QStringLiteral("ROADPROBE"));
    ASSERT_NE(probe, nullptr);
    probe->trigger();
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(1), QStringLiteral("【门店档案】"));
    pages->setCurrentIndex(0);
    probe->trigger();
    EXPECT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->currentIndex(), 1);
    QWidget *editor = pages->currentWidget()->findChild<QLineEdit *>();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return pages->count() == 1; }));
    EXPECT_TRUE(window->isVisible());

    // Closing asks first (standalone: the exit dialog); the exit is logged
    // before the connection closes.
    QString question;
    EXPECT_TRUE(ExitWithoutBackup(window, &question));
    EXPECT_EQ(question, QStringLiteral("退出保存提示"));
    EXPECT_FALSE(MainConn->Connected());

    const ResultSet log = SqlServer(home.file(QStringLiteral("Data")))
                              .connect(QStringLiteral("PV_TESSVIK"))
                              ->query(QStringLiteral("select LOGTYPE, DESCRIPTION from T_L_LOG order by CREATEDATE"));
    QStringList rows;
    for (const auto &row : log.rows)
        rows << row.value(0).toString() + QLatin1Char(' ') + row.value(1).toString();
    EXPECT_EQ(rows, (QStringList{"1 登陆系统", "2 退出系统"}));
}

TEST(ProgramRoad, ACancelledLoginEndsTheProgramWithoutAnExitEntry)
{
    TempProgramFolder home;
    PrepareProgramFolder(home);
    QApplication::setQuitOnLastWindowClosed(false);

    ModalAnswer cancel([](QWidget *form) { Click(form, QStringLiteral("btnCancel")); });
    const auto program = StartProgram(*qApp);
    ASSERT_NE(program, nullptr);
    QPointer<TfrmF_Main> window = program->mainWindow;
    // The test process goes on: the request to end is only observed here.
    QObject::disconnect(window, &TfrmF_Main::terminateRequested, qApp, nullptr);
    QSignalSpy ended(window, &TfrmF_Main::terminateRequested);
    ASSERT_TRUE(WaitFor([&] { return ended.count() == 1; }));
    EXPECT_FALSE(window->bShow);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(Find<QMenuBar>(window, QStringLiteral("barMain"))->actions().isEmpty());
    window->close();

    const ResultSet log = SqlServer(home.file(QStringLiteral("Data")))
                              .connect(QStringLiteral("PV_TESSVIK"))
                              ->query(QStringLiteral("select count(*) from T_L_LOG"));
    EXPECT_EQ(log.rows.first().value(0).toInt(), 0);
}
