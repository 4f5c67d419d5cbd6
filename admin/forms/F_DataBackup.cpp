/*
 * Backs the database up into a file: Browse offers a save dialog that starts in the backup folder
 * and passes the chosen path through BackupFileName. OK runs the backup and closes with OK only
 * when it succeeded.
 */
#include "admin/forms/F_DataBackup.h"

#include "admin/DataMaintenance.h"
#include "admin/forms/BackupRun.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QFileDialog>
#include <QLineEdit>

TESSVIK_REGISTER_FORM(TfrmF_DataBackup);

TfrmF_DataBackup::TfrmF_DataBackup(QWidget *parent)
    : TfrmDataFileForm(
        {QStringLiteral("frmF_DataBackup"), QStringLiteral("备份数据"), QStringLiteral("备份路径："),
         QStringLiteral("    "
                        "将当前的数据库复制一份存放于另一个目录，这样确保在当前数据意外丢失或者损坏的情况下可以通过备份"
                        "文件来恢复数据，但是恢复的数据可能并不是最新的数据，而是最后备份时候的数据。")},
        parent)
{
}

void TfrmF_DataBackup::Browse()
{
    QFileDialog dialog(this, QString(), BackupFolder(), QStringLiteral("bak文件(*.bak)"));
    dialog.setObjectName(QStringLiteral("dlgSave"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Cancelling, or choosing nothing, leaves the path box as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edtFile->setText(BackupFileName(dialog.selectedFiles().constFirst()));
}

void TfrmF_DataBackup::btnOKClick()
{
    const QString path = edtFile->text();
    // A typed path is used as it stands; only a browsed one goes through BackupFileName.
    if (path.isEmpty()) {
        ShowWarning(QStringLiteral("请选择文件路径！"), QStringLiteral("提示"));
        return;
    }
    // On a failed backup the form stays open with its path, so it can be changed and tried again.
    if (RunBackupShowingResult(path))
        SetModalResult(mrOk);
}
