#pragma once
// What the end-to-end tests share: a program folder with a fresh shipped
// database in standalone mode, and the standalone login answered.
#include "app/tessvik/ProgramStart.h"
#include "core/shell/forms/F_Main.h"
#include "platform/sqlengine/SqlConnection.h"
#include "screens/forms/BaseList.h"
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"
#include "support/TempProgramFolder.h"
#include "support/Waits.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <functional>

#include <gtest/gtest.h>

// Runs a statement on the folder's shop database with the command-line tool.
inline void RunTool(const TempProgramFolder &home, const QString &sql)
{
    QProcess tool;
    tool.start(QStringLiteral(TESSVIK_BUILD_DIR "/bin/tessvik-sql"),
               {QStringLiteral("-d"), home.file(QStringLiteral("Data")), QStringLiteral("-D"),
                QStringLiteral("PV_TESSVIK"), QStringLiteral("-Q"), sql});
    ASSERT_TRUE(tool.waitForFinished(kProcessWaitMs));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

// The first row a query gives, its values joined by blanks.
inline QString FirstRowText(SqlConnection &db, const QString &sql)
{
    QStringList values;
    for (const QVariant &value : db.query(sql).rows.value(0))
        values << value.toString();
    return values.join(QLatin1Char(' '));
}

// A blank card in the field of the folder's simulated reader.
inline void PutBlankCardOnReader(const TempProgramFolder &home)
{
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("CardReader")));
    QFile onReader(home.file(QStringLiteral("CardReader/OnReader")));
    ASSERT_TRUE(onReader.open(QIODevice::WriteOnly));
    onReader.write("0A1B2C3D");
}

inline void PrepareStandaloneFolder(const TempProgramFolder &home)
{
    // An earlier road's program leaves its flags behind (bDeviceOpen of a
    // phone its main window no longer has).
    ClearProcessPackages();
    InstallShippedDatabase(home.path());
    QFile config(home.file(QStringLiteral("Config.ini")));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("[Version]\nbSingle=1\n");
}

// Answers the next standalone login with the code and password.
inline void LogInAs(const QString &code, const QString &password)
{
    ModalAnswer login([code, password](QWidget *form) {
        ASSERT_EQ(form->objectName(), QStringLiteral("frmF_LoginS"));
        SetText(form, QStringLiteral("edtCODE"), code);
        SetText(form, QStringLiteral("edtPassWord"), password);
        Click(form, QStringLiteral("btnOK"));
    });
}

// Starts the program and logs in as 001 at the standalone login. The main
// window once its start-up after the login ran; null when that failed.
inline QPointer<TfrmF_Main> StartLoggedInAs001(std::unique_ptr<RunningProgram> &program)
{
    LogInAs(QStringLiteral("001"), QStringLiteral("306142"));
    program = StartProgram(*qApp);
    QPointer<TfrmF_Main> window = program ? program->mainWindow : nullptr;
    if (!WaitFor([&] { return window && window->bShow; }))
        return nullptr;
    return window;
}

// Closes the main window and leaves through the exit dialog of standalone
// mode with "直接退出系统"; true once the window is gone. caption gets the
// dialog's caption.
inline bool ExitWithoutBackup(QPointer<TfrmF_Main> &window, QString *caption = nullptr)
{
    ModalAnswer exit([caption](QWidget *form) {
        if (caption)
            *caption = form->windowTitle();
        Find<QRadioButton>(form, QStringLiteral("rdb2"))->setChecked(true);
        Click(form, QStringLiteral("btnOK"));
    });
    window->close();
    return WaitFor([&] { return !window; });
}

// The program started like main() in a fresh standalone folder and logged
// in as 001; window is null when that failed. Exit closes the main window
// through the exit dialog.
struct LoggedInProgram {
    // prepare changes the folder before the program starts.
    explicit LoggedInProgram(const std::function<void(const TempProgramFolder &)> &prepare = {})
    {
        PrepareStandaloneFolder(home);
        if (prepare)
            prepare(home);
        QApplication::setQuitOnLastWindowClosed(false);
        window = StartLoggedInAs001(program);
    }
    bool Exit() { return ExitWithoutBackup(window); }
    TempProgramFolder home;
    std::unique_ptr<RunningProgram> program;
    QPointer<TfrmF_Main> window;
};

// Picks the main window's item with the text; the windows it opens are
// answered by the steps, one each. The texts of the message boxes among them.
inline QStringList PickItem(TfrmF_Main *window, const QString &text, QList<std::function<void(QWidget *)>> steps)
{
    ModalChain chain(std::move(steps));
    for (QAction *item : window->findChildren<QAction *>())
        if (item->text() == text) {
            item->trigger();
            break;
        }
    EXPECT_TRUE(chain.Done()) << text.toStdString();
    return chain.Texts();
}

// Picks the main window's menu item with the text, as the operator does, and
// gives the form of the class it shows in the current tab; null when there is none.
template <typename Form> Form *OpenFromMenu(TfrmF_Main *window, const QString &text)
{
    for (QAction *item : window->findChildren<QAction *>())
        if (item->text() == text) {
            item->trigger();
            return Find<QTabWidget>(window, QStringLiteral("pgcMain"))->currentWidget()->findChild<Form *>();
        }
    return nullptr;
}

// Opens the menu item modally and runs the step on its form.
inline void OnMenuForm(TfrmF_Main *window, const QString &code, const std::function<void(QWidget *)> &step)
{
    ModalAnswer answer(step);
    window->FindMenuItemByCode(code)->trigger();
    EXPECT_TRUE(answer.answered()) << code.toStdString();
}

// Clicks the quick bar's button of the item with the mouse.
inline void ClickQuickBar(TfrmF_Main *window, const QString &item)
{
    auto *bar = Find<QToolBar>(window, QStringLiteral("barMainBar1"));
    QTest::mouseClick(bar->widgetForAction(Find<QAction>(bar, item)), Qt::LeftButton);
}

inline TfrmBaseList *OpenListFromMenu(TfrmF_Main *window, const QString &text)
{
    return OpenFromMenu<TfrmBaseList>(window, text);
}
