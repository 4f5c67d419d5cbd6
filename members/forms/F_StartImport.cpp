/*
 * Imports opening balances from an Excel file. One class serves three registered names, each built
 * with its own OpeningImportKind. OK checks that the file exists, then runs in place: it reads the
 * workbook, builds a batch from the active sheet with lookups through a private DBPkg, and sends
 * the batch through WorkDB. While the run lasts the commands are disabled, and cancel or close
 * only set closePending_, which OK acts on once the run ends. On success the failed rows are
 * reported and the dialog closes with mrOk.
 */
#include "members/forms/F_StartImport.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "members/OpeningImport.h"
#include "platform/base/ProgramFolder.h"
#include "platform/office/ImportFailure.h"
#include "platform/office/Workbook.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kSampleFolder = QStringLiteral("导入样例");

// The class name is captured by value and looked up when a form is created; OpeningImportOf's
// result is dereferenced there and kept in kind_ as a reference for the form's whole life.
FormRegistry::Factory FactoryOf(const QString &className)
{
    return
        [className](QWidget *owner) -> QDialog * { return new TfrmF_StartImport(*OpeningImportOf(className), owner); };
}

// These are namespace-scope objects, so the three names are registered when this file's statics
// are initialized.
const FormRegistry::Registrar amountImport(QStringLiteral("TfrmF_StartImport"),
                                           FactoryOf(QStringLiteral("TfrmF_StartImport")));
const FormRegistry::Registrar countImport(QStringLiteral("TfrmF_StartImport_JC"),
                                          FactoryOf(QStringLiteral("TfrmF_StartImport_JC")));
const FormRegistry::Registrar pointsImport(QStringLiteral("TfrmF_StartImport_JF"),
                                           FactoryOf(QStringLiteral("TfrmF_StartImport_JF")));

}   // namespace

TfrmF_StartImport::TfrmF_StartImport(const OpeningImportKind &kind, QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_StartImport"), parent), kind_(kind)
{
    setWindowTitle(kind.Title);
    pData = new DBPkg(this);
    // pData on MainConn serves only the sheet's lookups; the batch itself goes through WorkDB.
    pData->SetConn(MainConn);
    BuildControls();
    SetDialogBorder(this);
    ApplyFormLook(this);
}

void TfrmF_StartImport::BuildControls()
{
    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setMinimumWidth(360);
    // The folder action in the field and btnSelect run the same slot.
    QAction *browse = edtFileName->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon),
                                             QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("actFileName"));
    connect(browse, &QAction::triggered, this, &TfrmF_StartImport::btnSelectClick);
    QPushButton *btnSelect = DialogButton(this, QStringLiteral("btnSelect"), QStringLiteral("选择文件"));
    QPushButton *btnSample = DialogButton(this, QStringLiteral("btnSample"), QStringLiteral("查看导入样例"));
    btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(&0)"));
    QPushButton *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    connect(btnSelect, &QPushButton::clicked, this, &TfrmF_StartImport::btnSelectClick);
    connect(btnSample, &QPushButton::clicked, this, &TfrmF_StartImport::OpenSampleFolder);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_StartImport::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmF_StartImport::reject);
    // btnSample is left out of commands_, so the sample folder can still be opened during a run.
    commands_ = {edtFileName, btnSelect, btnOK, btnCancel};

    auto *file = new QHBoxLayout;
    file->addWidget(edtFileName, 1);
    file->addWidget(btnSelect);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("选择期初的EXCEL文件："), this));
    layout->addLayout(file);
    auto *buttons = ButtonRow({btnOK, btnCancel});
    buttons->insertWidget(0, btnSample);
    layout->addLayout(buttons);
}

void TfrmF_StartImport::btnSelectClick()
{
    const QString current = edtFileName->text();
    // The dialog starts at the current text only when that names an existing file; the filter
    // accepts xls and xlsx.
    const QString chosen = QFileDialog::getOpenFileName(this, QString(),
                                                        QFileInfo(current).isFile() ? current : QString(),
                                                        QStringLiteral("EXCEL文件(*.xls;*.xlsx) (*.xls *.xlsx)"));
    if (!chosen.isEmpty())
        edtFileName->setText(chosen);
}

void TfrmF_StartImport::OpenSampleFolder()
{
    // openUrl's result is not checked, so a folder that cannot be opened goes unreported.
    QDesktopServices::openUrl(QUrl::fromLocalFile(ProgramPath(kSampleFolder) + QLatin1Char('/')));
}

void TfrmF_StartImport::btnOKClick()
{
    // Run lets events through while it works, so a click that arrives during it must not start a
    // second run.
    if (running_)
        return;
    if (!QFileInfo(edtFileName->text()).isFile()) {
        ShowWarning(QStringLiteral("EXCEL文件不存在，请选择！"));
        edtFileName->setFocus();
        return;
    }
    SetRunning(true);
    Run();
    SetRunning(false);
    // Run clears closePending_ on success because SetModalResult closes the dialog itself; a close
    // asked for during a failed run is carried out here.
    if (closePending_ && isVisible())
        reject();
}

void TfrmF_StartImport::Run()
{
    QString error;
    const std::optional<Workbook> book = ReadWorkbook(edtFileName->text(), error);
    if (!book) {
        ShowError(error);
        return;
    }
    const OpeningImportRun run = BuildOpeningImport(kind_, book->ActiveSheet(), DatabaseLookups(pData),
                                                    [] { QApplication::processEvents(); });
    // A refusal is a warning about the sheet's content, and nothing is sent to the database.
    if (!run.Refusal.isEmpty()) {
        ShowWarning(run.Refusal);
        return;
    }
    // An empty batch skips the database, so a sheet with nothing to write still ends in the
    // success message.
    if (run.ReadFailed || (!run.Batch.isEmpty() && !WorkDB->doSQL(run.Batch, error))) {
        ShowError(ServerProtocol::FailureText(MSG_READFAIL, error));
        return;
    }
    ShowInfo(WithFailedRows(QStringLiteral("导入操作完成！"), run.Failures));
    closePending_ = false;
    SetModalResult(mrOk);
}

void TfrmF_StartImport::SetRunning(bool running)
{
    running_ = running;
    for (QWidget *command : commands_)
        command->setEnabled(!running);
}

void TfrmF_StartImport::reject()
{
    // A cancel during a run is only recorded; btnOKClick rejects once the run has finished.
    if (running_) {
        closePending_ = true;
        return;
    }
    TfrmBaseFormStyle::reject();
}

void TfrmF_StartImport::closeEvent(QCloseEvent *event)
{
    if (running_) {
        closePending_ = true;
        // The close is ignored while running and carried out later by btnOKClick through reject.
        event->ignore();
        return;
    }
    TfrmBaseFormStyle::closeEvent(event);
}
