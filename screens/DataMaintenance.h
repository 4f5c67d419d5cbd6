#pragma once
#include <QDateTime>
#include <QString>

#include <stdexcept>

// File names and statements of the backup and restore forms.

// The name a backup is written to: ".bak" appended unless it ends in ".BAK" (any case).
QString BackupFileName(const QString &chosen);
// A chosen restore file: ".bak" appended unless it ends in ".BAK" or ".ZIP" (any case).
QString RestoreFileName(const QString &chosen);
bool IsZipFile(const QString &path);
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

// Extracts from a zip archive only the entry named like the archive with
// ".bak" (no folder part, any letter case) as dataFolder/<archive name>.bak,
// reading no more than the entry declares. Returns the file written, or an
// empty text when the archive holds no such entry; any other entry ("../",
// absolute, another name) is never written. Raises ZipError for a damaged
// archive and leaves no partial file.
QString ExtractBackupFromZip(const QString &zipPath, const QString &dataFolder);

// Writes the archive holding the one file under its own name (deflate),
// whole or not at all. Raises ZipError.
void ZipBackupFile(const QString &backup, const QString &archive);
