/*
 * Restores the database from a .bak file or from a zip: the chosen file is checked, and unpacked
 * when it is a zip, under the wait window. The main connection is then moved to master and the
 * restore statement runs there. The unpacked copy is removed either way. A failure shows the
 * general message plus any reason found in the data folder; a success ends the program.
 */
#include "admin/forms/F_DataRestore.h"

#include "admin/DataMaintenance.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/LogFile.h"
#include "platform/base/ProgramFolder.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MessageBus.h"
#include "screens/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

TESSVIK_REGISTER_FORM(TfrmF_DataRestore);

TfrmF_DataRestore::TfrmF_DataRestore(QWidget *parent)
    : TfrmDataFileForm({QStringLiteral("frmF_DataRestore"), QStringLiteral("恢复数据"),
                        QStringLiteral("恢复文件路径："),
                        QStringLiteral("    将先前备份的数据替换掉现在的数据库，一般发生在当前数据库发生异常的情况。")},
                       parent)
{
}

void TfrmF_DataRestore::Browse()
{
    QFileDialog dialog(this, QString(), BackupFolder(), QStringLiteral("BAK/ZIP文件(*.bak *.zip)"));
    dialog.setObjectName(QStringLiteral("dlgOpen"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Only an existing file can be picked.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edtFile->setText(RestoreFileName(dialog.selectedFiles().constFirst()));
}

bool TfrmF_DataRestore::RunRestore(const QString &statement)
{
    // The database name is kept so that the connection can return to it after a failure.
    const QString database = MainConn->Param(QStringLiteral("DataBase"));
    QString errorText;
    bool restored = false;
    try {
        // The restore runs while MainConn points at master rather than at the database being
        // replaced.
        MainConn->Close();
        MainConn->SetParam(QStringLiteral("DataBase"), QStringLiteral("master"));
        MainConn->Open();
        restored = WorkDB->doSQL(statement, errorText);
    } catch (const std::exception &error) {
        LogError(QString::fromUtf8(error.what()));
    }
    // After a success the connection stays on master; the program is ended right after.
    if (restored)
        return true;
    // The old database is whole: the connection goes back to it.
    MainConn->Close();
    MainConn->SetParam(QStringLiteral("DataBase"), database);
    try {
        // A failed reopen is only logged; the result is false whatever happens here.
        MainConn->Open();
    } catch (const std::exception &error) {
        LogError(QString::fromUtf8(error.what()));
    }
    return false;
}

void TfrmF_DataRestore::btnOKClick()
{
    if (edtFile->text().isEmpty()) {
        ShowWarning(QStringLiteral("请选择恢复文件文件路径！"), QStringLiteral("提示"));
        return;
    }
    const QString chosen = edtFile->text();
    const QString dataFolder = ProgramPath(QStringLiteral("Data"));
    CheckedBackup checked;
    // The lambda fills checked by reference; it is read only after RunWhileWaiting returns.
    RunWhileWaiting(QString(), [&] { checked = CheckRestoreFile(chosen, dataFolder); });
    // A non-empty shown text means the file was rejected, and nothing has been restored yet.
    if (!checked.shown.isEmpty()) {
        ShowError(checked.shown, QStringLiteral("错误"));
        return;
    }
    // The two logical names come from the check, and the target folder is the program folder's
    // absolute path ending in a slash.
    const bool restored = RunRestore(RestoreStatement(checked.path, checked.logicalNames[0], checked.logicalNames[1],
                                                      QDir(ProgramFolder()).absolutePath() + QLatin1Char('/')));
    // The unpacked backup is removed whether the restore succeeded or not.
    if (!checked.extracted.isEmpty())
        QFile::remove(checked.extracted);
    if (!restored) {
        // An empty reason leaves only the general message; otherwise it follows on a new line.
        const QString reason = RestoreFailureReason(dataFolder);
        ShowError(QStringLiteral("恢复失败，请联系管理员！")
                      + (reason.isEmpty() ? QString() : QLatin1Char('\n') + reason),
                  QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("恢复数据库成功！程序将会自动关闭，请手动重启程序"), QStringLiteral("提示"));
    SetModalResult(mrOk);
    MainBus().post(WM_TERMINATEAPP);
}
