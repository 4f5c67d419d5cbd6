#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <stdexcept>

// File names and statements of the backup and restore forms.

// The name a backup is written to: ".bak" appended unless it ends in ".BAK" (any case).
QString BackupFileName(const QString &chosen);
// A chosen restore file: ".bak" appended unless it ends in ".BAK" or ".ZIP" (any case).
QString RestoreFileName(const QString &chosen);
bool IsZipFile(const QString &path);
// The program folder's Backup, made when missing: where backups are written
// and looked for.
QString BackupFolder();
// The exit dialog's backup: <backup folder>/PV_TESSVIK_<yyyymmddhhmmss>.bak.
QString ExitBackupFileName(const QString &backupFolder, const QDateTime &now);

// The statements, every path and name quoted as an SQL string.
QString BackupStatement(const QString &path);
QString FileListStatement(const QString &path);
QString RestoreStatement(const QString &path, const QString &dataLogicalName, const QString &logLogicalName,
                         const QString &programFolder);

class ZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A zip refused for what it holds, with the text the operator is shown.
class ZipRefusal : public ZipError {
public:
    explicit ZipRefusal(const QString &shown) : ZipError(shown.toStdString()), shown_(shown) { }
    const QString &shown() const { return shown_; }

private:
    QString shown_;
};

// The largest backup a restore takes out of a zip archive, far above any
// shop's database (docs/screens.md).
inline constexpr qint64 kMostRestoredBackupBytes = qint64(2) << 30;
// What a restore may take out into the folder: that limit, or the folder's
// free space when it is less.
qint64 RestoreCapacity(const QString &dataFolder);

// Extracts from a zip archive only the entry named like the archive with
// ".bak" (no folder part, any letter case) as dataFolder/<archive name>.bak,
// reading no more than the entry declares. Returns the file written, or an
// empty text when the archive holds no such entry; any other entry ("../",
// absolute, another name) is never written. Raises ZipRefusal for two
// entries of that name that differ only in letter case, and for an entry
// declaring more than `mostBytes`, before writing anything (no more than
// the declared size is ever read); ZipError for a damaged archive or a
// failed write. Leaves no partial file.
QString ExtractBackupFromZip(const QString &zipPath, const QString &dataFolder, qint64 mostBytes);

// A file chosen for a restore, checked: the chosen file or the backup taken
// out of a chosen archive (then also in `extracted`), and the logical names
// of its files; or `shown`, the text for the operator, with nothing left in
// the folder. Runs on any thread, on an engine connection of its own.
struct CheckedBackup {
    QString path;
    QString extracted;
    QStringList logicalNames;
    QString shown;
};
CheckedBackup CheckRestoreFile(const QString &chosen, const QString &dataFolder);

// Why a restore into the data folder failed, in words the operator can act
// on: an application server serves the folder (by its address), or its disk
// is full; empty when no such cause is seen (the engine's text is in
// ErrorLog.txt).
QString RestoreFailureReason(const QString &dataFolder);

// Writes the archive holding the one file under its own name (deflate),
// whole or not at all. Raises ZipError.
void ZipBackupFile(const QString &backup, const QString &archive);
