/*
 * Opens registered forms in three ways, modal, in a main-window tab or modeless, and keeps the
 * state they share. ShowFormModal stores its result, and whether any modal is open, in Param,
 * where ModalAccepted and ModalFormOpen read them. OpenFormInTab wraps a form in a scrolled page
 * marked with a property. RemoveClosedFormTabs later drops marked pages whose form is gone or
 * hidden.
 */
#include "core/shell/Forms.h"

#include "core/data/Globals.h"
#include "core/data/Utils.h"
#include "platform/base/LogFile.h"
#include "platform/ui/BaseForm.h"
#include "platform/ui/MessageBoxes.h"

#include <QDialog>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// A guarded pointer, so MainWindow gives null once the window has been destroyed.
QPointer<QWidget> g_mainWindow;
// The depth of nested ShowFormModal calls that are open.
int g_openModals = 0;

// Marks the pages made by OpenFormInTab so that RemoveClosedFormTabs leaves other tabs alone.
const char *const kFormTabProperty = "tessvikFormTab";

// For example class TfrmSetPass with suffix 1 gives tab_TfrmSetPass_1, so the same pair finds and
// reuses the same tab.
QString TabName(const QString &className, const QString &suffix)
{
    return QStringLiteral("tab_") + className + QLatin1Char('_') + suffix;
}

bool ActivateExistingTab(QTabWidget *pgcMain, const QString &tabName)
{
    for (int i = 0; i < pgcMain->count(); ++i) {
        if (pgcMain->widget(i)->objectName() == tabName) {
            pgcMain->setCurrentIndex(i);
            return true;
        }
    }
    return false;
}

// A form taller or wider than the pages leave it scrolls on its page, so
// its minimum size never grows the main window past the screen.
QScrollArea *NewFormScroller(QWidget *page, QDialog *form)
{
    auto *scroller = new QScrollArea(page);
    scroller->setObjectName(QStringLiteral("scrForm"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    // Where a fixed-size form leaves room it stands where the page's layout put it.
    scroller->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    scroller->setWidget(form);
    return scroller;
}

}

QDialog *FormOnPage(QWidget *page)
{
    // Only a direct child named scrForm counts, which is the scroller that NewFormScroller
    // creates.
    const auto *scroller = page->findChild<QScrollArea *>(QStringLiteral("scrForm"), Qt::FindDirectChildrenOnly);
    return scroller ? qobject_cast<QDialog *>(scroller->widget()) : nullptr;
}

void SetMainWindow(QWidget *mainWindow)
{
    g_mainWindow = mainWindow;
}

QWidget *MainWindow()
{
    return g_mainWindow;
}

FormRegistry::Entry FindFormClass(const QString &className)
{
    return FormRegistry::Find(className);
}

void ShowFormModal(const QString &className)
{
    // The result starts as cancel, so a form that cannot be made leaves a cancelled answer.
    Param.Insert(QStringLiteral("ModalResult"), mrCancel);
    Param.Insert(QStringLiteral("FormMode"), QStringLiteral("Modal"));
    // The lookup comes before the counter, so a failed lookup leaves the count untouched.
    const FormRegistry::Entry entry = FindFormClass(className);
    // Counts this modal while it is open, also when its creation fails; an
    // outer modal may still be open afterwards, and FormMode tells whether any is.
    struct OpenModal {
        OpenModal() { ++g_openModals; }
        ~OpenModal()
        {
            --g_openModals;
            Param.Insert(QStringLiteral("FormMode"), g_openModals > 0 ? QStringLiteral("Modal") : QString());
        }
    } openModal;
    std::unique_ptr<QDialog> form(entry.create(MainWindow()));
    // The unique_ptr deletes the form after exec, so closing must not delete it as well.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    // exec's return value replaces the preset cancel.
    Param.Insert(QStringLiteral("ModalResult"), form->exec());
}

bool ModalAccepted()
{
    return Param.GetInteger(QStringLiteral("ModalResult")) == mrOk;
}

bool ModalFormOpen()
{
    return Param.GetString(QStringLiteral("FormMode")) == QStringLiteral("Modal");
}

void AnswerModalAccepted()
{
    Param.Insert(QStringLiteral("ModalResult"), mrOk);
}

void OpenFormInTab(const QString &className, const QString &suffix, QWidget *mainWindow, QTabWidget *pgcMain)
{
    QWidget *page = nullptr;
    try {
        const FormRegistry::Entry entry = FindFormClass(className);
        const QString tabName = TabName(entry.className, suffix);
        if (ActivateExistingTab(pgcMain, tabName))
            return;
        // The form is made without a parent; setWidget in NewFormScroller then puts it under the
        // page.
        QDialog *form = entry.create(nullptr);
        page = new QWidget;
        page->setObjectName(tabName);
        page->setProperty(kFormTabProperty, true);
        auto *layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(NewFormScroller(page, form));
        if (auto *base = qobject_cast<TfrmBaseFormStyle *>(form))
            base->Tag = mainWindow ? 1 : 0;
        pgcMain->setCurrentIndex(
            pgcMain->addTab(page, QStringLiteral("【") + form->windowTitle() + QStringLiteral("】")));
        // Once the tab widget owns the page, the pointer is cleared so the catch cannot delete it;
        // before this point, deleting the page also deletes the scroller and the form inside it.
        page = nullptr;
        form->show();
    } catch (const std::exception &e) {
        delete page;
        ShowError(QString::fromStdString(e.what()), QStringLiteral("错误"));
    }
}

void RemoveClosedFormTabs(QTabWidget *pgcMain)
{
    // Walking from the end keeps the indices still to be visited valid as tabs are removed.
    for (int i = pgcMain->count() - 1; i >= 0; --i) {
        QWidget *page = pgcMain->widget(i);
        if (!page->property(kFormTabProperty).toBool())
            continue;
        QDialog *form = FormOnPage(page);
        if (!form || form->isHidden()) {
            pgcMain->removeTab(i);
            // removeTab does not delete the page, so deleteLater frees it, together with its form,
            // from the event loop.
            page->deleteLater();
        }
    }
}

// The second argument is ignored; the form is shown modeless over the main window, and a failure
// is only logged, never shown.
void ShowMDIForm(const QString &className, bool /*matchModule*/)
{
    try {
        QDialog *form = FindFormClass(className).create(MainWindow());
        form->setModal(false);
        form->show();
        form->raise();
    } catch (const std::exception &e) {
        LogError(QString::fromStdString(e.what()));
    }
}
