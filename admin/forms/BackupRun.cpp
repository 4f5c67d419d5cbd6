/*
 * Runs the backup statement for a path on WorkDB, reports success or failure in a message box, and
 * returns whether it succeeded.
 */
#include "admin/forms/BackupRun.h"

#include "admin/DataMaintenance.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/ui/MessageBoxes.h"

bool RunBackupShowingResult(const QString &path)
{
    QString errorText;
    if (!WorkDB->doSQL(BackupStatement(path), errorText)) {
        ShowError(QStringLiteral("备份失败，请检查文件夹是否存在或者用户对文件夹有完全的读写权限！"),
                  QStringLiteral("错误"));
        return false;
    }
    ShowInfo(QStringLiteral("备份成功，备份文件为：") + path, QStringLiteral("提示"));
    return true;
}
