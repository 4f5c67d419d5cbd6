/*
 * A restore dialog: the operator picks a .bak or .zip backup, and btnOKClick replaces the current
 * database with it. BackupToRestore first unpacks a zip into the program's Data folder. The
 * backup's file list is then read while the current database is still open, to get the logical
 * names of the data file and the log file. RunRestore switches the connection to master and runs
 * the restore. After a successful extraction the extracted file is removed on every path, and a
 * success posts WM_TERMINATEAPP so the program closes.
 */
#include "screens/forms/F_DataRestore.h"

#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/LogFile.h"
#include "platform/base/ProgramFolder.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MessageBus.h"
#include "screens/DataMaintenance.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>

TESSVIK_REGISTER_FORM(TfrmF_DataRestore);

namespace {

const QString kReadFailed = QStringLiteral("读取数据失败，请联系管理员！（WIN7以上版本操作系统可能是由于权限不足导致）");

// The backup taken out of a zip, if any.
void RemoveExtracted(const QString &extracted)
{
    // An empty name means the chosen file was not a zip, so nothing is deleted.
    if (!extracted.isEmpty())
        QFile::remove(extracted);
}

}  // namespace

TfrmF_DataRestore::TfrmF_DataRestore(QWidget *parent)
    : TfrmDataFileForm({QStringLiteral("frmF_DataRestore"), QStringLiteral("恢复数据"), QStringLiteral("恢复文件路径："),
                        QStringLiteral("    将先前备份的数据替换掉现在的数据库，一般发生在当前数据库发生异常的情况。")},
                       parent)
{
}

void TfrmF_DataRestore::Browse()
{
    QFileDialog dialog(this, QString(), QString(), QStringLiteral("BAK/ZIP文件(*.bak *.zip)"));
    dialog.setObjectName(QStringLiteral("dlgOpen"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edtFile->setText(RestoreFileName(dialog.selectedFiles().constFirst()));
}

// Returns the path to restore from. That is the chosen path when it is not a zip, or the extracted
// file when it is. After a failed extraction it returns an empty string, which btnOKClick takes as
// the signal to stop.
QString TfrmF_DataRestore::BackupToRestore(QString &extracted)
{
    const QString chosen = edtFile->text();
    if (!IsZipFile(chosen))
        return chosen;
    try {
        // extracted is an out-parameter so the caller can delete the file after the attempt,
        // whatever its outcome.
        extracted = ExtractBackupFromZip(chosen, ProgramPath(QStringLiteral("Data")));
    } catch (const ZipError &error) {
        LogError(QStringLiteral("%1: %2").arg(chosen, QString::fromUtf8(error.what())));
        ShowError(QStringLiteral("解压缩文件失败，请确认文件是否损坏！"), QStringLiteral("错误"));
        return {};
    }
    // An archive without its own backup leaves its path, which the check refuses.
    return extracted.isEmpty() ? chosen : extracted;
}

// Runs the restore with the connection on master rather than on the database being replaced. The
// old database name is saved first so that a failure can reopen it. On success the connection is
// left on master.
bool TfrmF_DataRestore::RunRestore(const QString &statement)
{
    const QString database = MainConn->Param(QStringLiteral("DataBase"));
    QString errorText;
    bool restored = false;
    try {
        MainConn->Close();
        MainConn->SetParam(QStringLiteral("DataBase"), QStringLiteral("master"));
        MainConn->Open();
        restored = WorkDB->doSQL(statement, errorText);
    } catch (const std::exception &error) {
        // Exceptions from closing, opening or the statement are logged, and restored stays false.
        LogError(QString::fromUtf8(error.what()));
    }
    if (restored)
        return true;
    // The old database is whole: the connection goes back to it.
    MainConn->Close();
    MainConn->SetParam(QStringLiteral("DataBase"), database);
    try {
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
    QString extracted;
    const QString path = BackupToRestore(extracted);
    if (path.isEmpty())
        return;
    QString errorText;
    // Checked on the open database, before anything is closed.
    if (!WorkDB->DBSQL(FileListStatement(path), errorText) || WorkDB->GetDS()->RecordCount() < 2) {
        ShowError(kReadFailed, QStringLiteral("错误"));
        RemoveExtracted(extracted);
        return;
    }
    DataSet *files = WorkDB->GetDS();
    files->First();
    const QString dataName = files->FieldByName(QStringLiteral("LogicalName")).AsString();
    files->Next();
    const QString logName = files->FieldByName(QStringLiteral("LogicalName")).AsString();
    // The program folder, as an absolute path ending in '/', goes to RestoreStatement together
    // with both logical names.
    const bool restored = RunRestore(RestoreStatement(path, dataName, logName, QDir(ProgramFolder()).absolutePath() + QLatin1Char('/')));
    // Removed before the outcome is checked, so the extracted copy does not outlive the attempt
    // whether it succeeded or not.
    RemoveExtracted(extracted);
    if (!restored) {
        ShowError(QStringLiteral("恢复失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("恢复数据库成功！程序将会自动关闭，请手动重启程序"), QStringLiteral("提示"));
    SetModalResult(mrOk);
    // The connection now points at master, so the application is asked to terminate instead of
    // carrying on.
    MainBus().post(WM_TERMINATEAPP);
}
