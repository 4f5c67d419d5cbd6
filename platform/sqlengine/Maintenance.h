#pragma once
#include "platform/sqlengine/SqlTypes.h"

#include <QString>

#include <optional>

// The backup and restore statements of the standalone program:
//
//   BACKUP DATABASE [N] TO DISK = 'file' WITH INIT, NOUNLOAD, NOSKIP, STATS=10, NOFORMAT
//   restore filelistonly from disk='file'
//   ALTER DATABASE [N] SET OFFLINE WITH ROLLBACK IMMEDIATE
//   RESTORE DATABASE [N] FROM DISK = 'file' WITH FILE = 1, NOUNLOAD, REPLACE, STATS = 10, RECOVERY,
//       MOVE 'tessvik_data' TO '<data folder>\N.MDF', MOVE 'tessvik_log' TO '<data folder>\N.LDF'
//   ALTER database [N] set online
//
// A backup is a self-contained SQLite file (no -wal) marked as this
// engine's backup, checked before it is given its name.
struct MaintenanceStatement {
    enum Kind { Backup, FileListOnly, Restore };
    Kind kind = Backup;
    QString database;   // Backup, Restore
    QString disk;   // the backup file, "\" turned into "/"
    QString dataMove;   // Restore: the MOVE targets, "\" turned into "/"
    QString logMove;
};

// The engine's logical names of a backup's data and log file.
inline constexpr const char *kBackupDataLogicalName = "tessvik_data";
inline constexpr const char *kBackupLogLogicalName = "tessvik_log";

// Null for a batch that is not a maintenance statement; raises SqlError for
// one that is malformed.
std::optional<MaintenanceStatement> ParseMaintenanceStatement(const QString &tsql);

struct sqlite3;

// Copies the main database of `source` into `target` through a temporary
// file beside it: checked, synced and renamed, so `target` holds its old
// content or a whole checked backup. Raises SqlError.
void WriteBackupFile(sqlite3 *source, const QString &target);
// The two rows LogicalName / Type (D, L) of a checked backup file.
ResultSet BackupFileList(const QString &backup);
// Replaces the content of the live database file by a checked backup, in
// one write transaction of the engine: after a failure the file is as it was.
void RestoreBackupFile(const QString &backup, const QString &liveFile);
