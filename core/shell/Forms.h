#pragma once
#include "platform/ui/FormRegistry.h"

#include <QString>

class QDialog;
class QTabWidget;
class QWidget;

// The main window that owns modal and modeless forms; set once it exists.
void SetMainWindow(QWidget *mainWindow);
QWidget *MainWindow();

// Registry look-up; throws ClassNotFoundError for an unknown name.
FormRegistry::Entry FindFormClass(const QString &className);

// Opens the form modally and leaves ModalResult and FormMode in Param.
// An unknown class name throws ClassNotFoundError (ModalResult stays 2).
void ShowFormModal(const QString &className);

// Whether the last modal form closed with OK (Param ModalResult 1).
bool ModalAccepted();
// Writes OK to ModalResult ahead of the form's close, for the window that
// reports its outcome also when it was not opened by ShowFormModal.
void AnswerModalAccepted();

// Whether a modal form opened by ShowFormModal is open (Param FormMode).
bool ModalFormOpen();

// Shows the form as a page of the main window's page control, one page per
// class and suffix; errors are shown in the "错误" box.
void OpenFormInTab(const QString &className, const QString &suffix, QWidget *mainWindow, QTabWidget *pgcMain);

// The form a page opened by OpenFormInTab shows; null on any other page.
QDialog *FormOnPage(QWidget *page);

// Removes the pages opened by OpenFormInTab whose form has closed; the
// main window's answer to MAINCMD_CLOSETAB.
void RemoveClosedFormTabs(QTabWidget *pgcMain);

// Shows the form modelessly; errors are only written to ErrorLog.txt.
void ShowMDIForm(const QString &className, bool matchModule);
