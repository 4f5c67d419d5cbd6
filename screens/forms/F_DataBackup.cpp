/*
 * A backup dialog built on the shared data-file form. Browse picks a .bak target through a save
 * dialog, and btnOKClick runs the backup statement for that path on WorkDB. On success the path is
 * reported and the dialog closes with mrOk. An empty path or a failed statement shows a message
 * and leaves the dialog open for another try.
 */
#include "screens/forms/F_DataBackup.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "screens/DataMaintenance.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QFileDialog>
#include <QLineEdit>

TESSVIK_REGISTER_FORM(TfrmF_DataBackup);

TfrmF_DataBackup::TfrmF_DataBackup(QWidget *parent)
    : TfrmDataFileForm({QStringLiteral("frmF_DataBackup"), QStringLiteral("备份数据"), QStringLiteral("备份路径："),
                        QStringLiteral("    将当前的数据库复制一份存放于另一个目录，这样确保在当前数据意外丢失或者损坏的情况下可以通过备份文件来恢复数据，但是恢复的数据可能并不是最新的数据，而是最后备份时候的数据。")},
                       parent)
{
}

void TfrmF_DataBackup::Browse()
{
    QFileDialog dialog(this, QString(), QString(), QStringLiteral("bak文件(*.bak)"));
    dialog.setObjectName(QStringLiteral("dlgSave"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edtFile->setText(BackupFileName(dialog.selectedFiles().constFirst()));
}

void TfrmF_DataBackup::btnOKClick()
{
    const QString path = edtFile->text();
    // The typed or browsed text is taken as it stands; only an empty field is refused here.
    if (path.isEmpty()) {
        ShowWarning(QStringLiteral("请选择文件路径！"), QStringLiteral("提示"));
        return;
    }
    QString errorText;
    if (!WorkDB->doSQL(BackupStatement(path), errorText)) {
        ShowError(QStringLiteral("备份失败，请检查文件夹是否存在或者用户对文件夹有完全的读写权限！"), QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("备份成功，备份文件为：") + path, QStringLiteral("提示"));
    SetModalResult(mrOk);
}
