/*
 * Builds a window whose central tab widget holds forms and whose two menus list every registered
 * form name, sorted ignoring case: one menu opens the form in a tab, the other shows it modally.
 * The window also becomes the handler of the main message bus, where it removes closed form tabs
 * or quits the application on the matching messages.
 */
#include "PlaceholderMainWindow.h"

#include "core/Forms.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBus.h"

#include <QApplication>
#include <QMenuBar>
#include <QTabWidget>

PlaceholderMainWindow::PlaceholderMainWindow()
{
    setObjectName(QStringLiteral("frmF_Main"));
    setWindowTitle(QStringLiteral("Tessvik"));
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    setCentralWidget(pgcMain);
    QMenu *tabs = menuBar()->addMenu(QStringLiteral("窗口"));
    QMenu *modals = menuBar()->addMenu(QStringLiteral("对话框"));
    QStringList names = FormRegistry::Names();
    names.sort(Qt::CaseInsensitive);
    for (const QString &name : names) {
        // name is captured by value, so each action keeps its own form name after the loop's list
        // is gone.
        tabs->addAction(name, this, [this, name] { OpenFormInTab(name, QString(), this, pgcMain); });
        modals->addAction(name, this, [name] { ShowFormModal(name); });
    }
    MainBus().setHandler([this](int msg, qintptr w, qintptr l) { return HandleMessage(msg, w, l); });
    resize(1024, 700);
}

qintptr PlaceholderMainWindow::HandleMessage(int msg, qintptr wParam, qintptr)
{
    if (msg == WM_MAINCOMMAND && wParam == MAINCMD_CLOSETAB)
        RemoveClosedFormTabs(pgcMain);
    else if (msg == WM_TERMINATEAPP)
        QApplication::exit(0);
    // Every message answers 0, whether it was handled or not.
    return 0;
}
