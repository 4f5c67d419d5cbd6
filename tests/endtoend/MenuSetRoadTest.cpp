// The menu editor on the real program: an action and a menu item naming it
// are added in "菜单控制器"; after a restart the item is in the menu and
// opens its form.
#include "RoadSupport.h"
#include "app/tessvik/ProgramStart.h"
#include "core/shell/forms/F_Main.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

namespace {

// Logs in as 001 and starts the program, then waits until the main window exists with bShow set.
// It returns null when the start fails, which the callers assert on.
std::unique_ptr<RunningProgram> StartLoggedIn()
{
    LogInAs(QStringLiteral("001"), QStringLiteral("306142"));
    auto program = StartProgram(*qApp);
    if (program) {
        EXPECT_TRUE(WaitFor([&] { return program->mainWindow && program->mainWindow->bShow; }));
    }
    return program;
}

void FillBoxes(QWidget *form, const QList<std::pair<QString, QString>> &texts)
{
    for (const auto &[box, text] : texts)
        SetText(form, box, text);
}

// The window is held in a QPointer while ExitWithoutBackup runs. Resetting the program afterwards
// lets the next StartLoggedIn begin a fresh RunningProgram.
void ExitConfirmed(std::unique_ptr<RunningProgram> &program)
{
    QPointer<TfrmF_Main> window = program->mainWindow;
    EXPECT_TRUE(ExitWithoutBackup(window));
    program.reset();
}

}   // namespace

TEST(MenuSetRoad, AMenuItemAddedInTheEditorOpensItsFormAfterARestart)
{
    TempProgramFolder home;
    PrepareStandaloneFolder(home);
    // Keeps the application alive while the main window is closed between the two runs.
    QApplication::setQuitOnLastWindowClosed(false);

    auto program = StartLoggedIn();
    ASSERT_NE(program, nullptr);
    // The editor's menu action is found by its form class name used as the item code.
    QAction *editorItem = program->mainWindow->FindMenuItemByCode(QStringLiteral("TfrmF_MenuSet"));
    ASSERT_NE(editorItem, nullptr);
    editorItem->trigger();
    auto *pages = Find<QTabWidget>(program->mainWindow, QStringLiteral("pgcMain"));
    // The editor opens as a page in the main tabs, and this checks it is the current one.
    ASSERT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("【菜单控制器】"));
    QWidget *editor = Find<QWidget>(pages->currentWidget(), QStringLiteral("frmF_MenuSet"));

    // The action is added first, through the boxes ending in 3 and btnNEW3. The menu item added
    // next on tabMain names that action through edtACTNAME, so the action must already exist.
    FillBoxes(editor, {{"edtNAME3", "ACT_SETPASS"}, {"edtFORMCLASS3", "TfrmSetPass"}, {"edtFORMTYPE3", "MODAL"}});
    Click(editor, QStringLiteral("btnNEW3"));
    Find<QTabWidget>(editor, QStringLiteral("pgcMain"))
        ->setCurrentWidget(Find<QWidget>(editor, QStringLiteral("tabMain")));
    FillBoxes(editor, {{"edtCODE", "MYPASS"},
                       {"edtNAME", "我的密码"},
                       {"edtSEQ", "105"},
                       {"edtPARENT", "MNU_SYS"},
                       {"edtHIDE", "0"},
                       {"edtMENULEVEL", "2"},
                       {"edtACTNAME", "ACT_SETPASS"}});
    Click(editor, QStringLiteral("btnNew"));
    // After the restart the menu is built again, so the new item must come from what was saved.
    ExitConfirmed(program);

    program = StartLoggedIn();
    ASSERT_NE(program, nullptr);
    QAction *item = program->mainWindow->FindMenuItemByCode(QStringLiteral("MYPASS"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("我的密码"));
    bool underSystem = false;
    // The item counts as under the system menu if any QMenu it belongs to has that title.
    for (QObject *menu : item->associatedObjects())
        if (auto *dropDown = qobject_cast<QMenu *>(menu))
            underSystem = underSystem || dropDown->title() == QStringLiteral("系统[&S]");
    EXPECT_TRUE(underSystem);
    QString opened;
    // The MODAL form type makes the item open its form modally. ModalAnswer records that form's
    // class name and closes it.
    ModalAnswer passwordForm([&](QWidget *form) {
        opened = form->metaObject()->className();
        form->close();
    });
    item->trigger();
    EXPECT_TRUE(WaitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringLiteral("TfrmSetPass"));
    ExitConfirmed(program);
}
