/*
 * The exit dialog's choices map to modal results: 1 cancels the exit, 2 accepts it, and 3 makes a
 * local backup first and accepts only when that backup succeeds.
 */
#include "admin/forms/F_CloseSave.h"

#include "admin/DataMaintenance.h"
#include "admin/forms/BackupRun.h"
#include "platform/ui/FormRegistry.h"

#include <QDateTime>

TESSVIK_REGISTER_FORM(TfrmF_CloseSave);

TfrmF_CloseSave::TfrmF_CloseSave(QWidget *parent)
    : TfrmChoiceForm(
        {QStringLiteral("frmF_CloseSave"),
         QStringLiteral("退出保存提示"),
         {QStringLiteral("点错了，继续使用"), QStringLiteral("直接退出系统"), QStringLiteral("本地备份后退出系统")},
         3,
         QStringLiteral("确定(&0)"),
         QStringLiteral("取消(&C)")},
        parent)
{
}

void TfrmF_CloseSave::btnOKClick()
{
    // Any value other than 1 or 2 takes the backup branch.
    switch (Chosen()) {
    case 1:
        SetModalResult(mrCancel);
        break;
    case 2:
        SetModalResult(mrOk);
        break;
    default:
        BackupAndClose();
        break;
    }
}

void TfrmF_CloseSave::BackupAndClose()
{
    // The file name comes from the backup folder and the current time; after a failed backup the
    // dialog stays open, so another choice can be made.
    const QString path = ExitBackupFileName(BackupFolder(), QDateTime::currentDateTime());
    // A failure is shown, so that the operator does not leave believing in a backup.
    if (RunBackupShowingResult(path))
        SetModalResult(mrOk);
}
