#pragma once
#include <QString>

// The backup statement into `path` through WorkDB with the backup forms'
// messages: "备份成功，备份文件为：" + path, or the failure box. True when
// the backup was written.
bool RunBackupShowingResult(const QString &path);
