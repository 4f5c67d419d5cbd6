#include "screens/forms/F_DataBackup.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "screens/DataMaintenance.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

TESSVIK_REGISTER_FORM(TfrmF_DataBackup);

TfrmF_DataBackup::TfrmF_DataBackup(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_DataBackup"), parent)
{
    setWindowTitle(QStringLiteral("备份数据"));
    setFixedSize(452, 190);
    SetDialogBorder(this);
    auto *lblFile = new QLabel(QStringLiteral("备份路径："), this);
    lblFile->setGeometry(16, 20, 80, 21);
    edtFile = new QLineEdit(this);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    edtFile->setReadOnly(true);
    edtFile->setGeometry(96, 20, 336, 21);
    QAction *browse = edtFile->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("actBrowse"));
    connect(browse, &QAction::triggered, this, &TfrmF_DataBackup::Browse);
    auto *lblNote = new QLabel(QStringLiteral("    将当前的数据库复制一份存放于另一个目录，这样确保在当前数据意外丢失或者损坏的情况下可以通过备份文件来恢复数据，但是恢复的数据可能并不是最新的数据，而是最后备份时候的数据。"),
                               this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    lblNote->setGeometry(16, 52, 416, 80);
    QPushButton *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(&0)"));
    btnOK->setGeometry(270, 148, 75, 25);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_DataBackup::btnOKClick);
    QPushButton *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    btnCancel->setGeometry(357, 148, 75, 25);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    ApplyFormLook(this);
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
