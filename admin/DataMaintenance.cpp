/*
 * Builds the backup and restore file names and engine statements, takes a backup out of a zip
 * archive, checks a file chosen for a restore, explains a failed restore and zips a backup. A zip
 * restore runs CheckRestoreFile, then TakeOutOfZip, then ExtractBackupFromZip, which is capped by
 * RestoreCapacity and uses EntryNamed and CopyEntry. The file list query then names the backup's
 * logical files. A ZipRefusal reaches the operator with its own text, while any other ZipError is
 * shown in general words and logged in detail with the archive's path.
 */
#include "admin/DataMaintenance.h"

#include "platform/base/LogFile.h"
#include "platform/base/ProgramFolder.h"
#include "platform/base/SqlLiteral.h"
#include "platform/sqlengine/ServingMark.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <algorithm>

#include <memory>

#include <zip.h>

namespace {

// Only the last four characters are compared, so the extension must be four characters with its
// dot; "a.BaK" matches ".bak".
bool EndsWithExtension(const QString &name, const char *extension)
{
    return name.right(4).compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}

// zip_discard closes without writing any change, so an archive left in this holder on any throw is
// never written.
struct ZipCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
struct ZipFileCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};

QString Megabytes(qint64 bytes)
{
    // Rounds up to whole mebibytes: 1 byte gives "1", 1048576 gives "1", 1048577 gives "2".
    return QString::number((bytes + (1 << 20) - 1) >> 20);
}

// The index of the entry named `wanted`, compared without letter case; -1
// when none. Two such entries leave no way to tell which one is meant.
zip_int64_t EntryNamed(zip_t *archive, const QString &wanted)
{
    zip_int64_t found = -1;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        // Entries whose name cannot be read are skipped rather than matched.
        const char *name = zip_get_name(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!name || QString::fromUtf8(name).compare(wanted, Qt::CaseInsensitive) != 0)
            continue;
        if (found >= 0)
            throw ZipRefusal(
                QStringLiteral("压缩文件中有多个只是大小写不同的“%1”，无法确定要恢复哪一个！").arg(wanted));
        found = i;
    }
    return found;
}

ZipRefusal SizeRefusal(qint64 mostBytes)
{
    return ZipRefusal(QStringLiteral("压缩文件中的备份文件超过了%1 MB（可用磁盘空间或恢复的上限），无法解压缩！")
                          .arg(Megabytes(mostBytes)));
}

void CopyEntry(zip_t *archive, zip_int64_t index, const QString &target, qint64 mostBytes)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size must be known before any byte is read, because the limit below is checked against
    // the declared size, not the bytes read.
    if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        throw ZipError("the entry's size cannot be read");
    // A negative capacity is clamped to 0 before the unsigned comparison, so it refuses every
    // non-empty entry instead of turning into a huge limit; with mostBytes -5, only a 0-byte entry
    // passes.
    if (stat.size > zip_uint64_t(std::max<qint64>(mostBytes, 0)))
        throw SizeRefusal(mostBytes);
    const std::unique_ptr<zip_file_t, ZipFileCloser> entry(zip_fopen_index(archive, zip_uint64_t(index), 0));
    if (!entry)
        throw ZipError(zip_strerror(archive));
    // QSaveFile writes to a temporary file and replaces the target only on commit; a throw before
    // commit discards it, so no partial file is left.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw ZipError("the file cannot be written");
    // Reads 64 KiB at a time, never past the declared size: a 100000-byte entry is read as 65536
    // and then 34464 bytes.
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    zip_uint64_t remaining = stat.size;
    while (remaining > 0) {
        const zip_int64_t n = zip_fread(entry.get(), buffer.data(),
                                        std::min<zip_uint64_t>(remaining, zip_uint64_t(buffer.size())));
        // A read that ends or fails before the declared size is reached means the entry is
        // truncated or unreadable.
        if (n <= 0)
            throw ZipError("the entry is damaged");
        if (out.write(buffer.constData(), n) != n)
            throw ZipError("the file cannot be written");
        remaining -= zip_uint64_t(n);
    }
    // Past the declared size nothing may follow, so no more than it is ever written; libzip checks the CRC at the end.
    char more;
    // The extra read must return 0; an extra byte or a read error throws before commit, so the
    // target is never replaced.
    if (zip_fread(entry.get(), &more, 1) != 0 || !out.commit())
        throw ZipError("the entry is damaged");
}

// Exceptions other than ZipError pass through to the std::exception handler in CheckRestoreFile.
void TakeOutOfZip(CheckedBackup &checked, const QString &dataFolder)
{
    try {
        checked.extracted = ExtractBackupFromZip(checked.path, dataFolder, RestoreCapacity(dataFolder));
    } catch (const ZipRefusal &refusal) {
        checked.shown = refusal.shown();
        LogError(QStringLiteral("%1: %2").arg(checked.path, refusal.shown()));
    } catch (const ZipError &error) {
        checked.shown = QStringLiteral("解压缩文件失败，请确认文件是否损坏！");
        LogError(QStringLiteral("%1: %2").arg(checked.path, QString::fromUtf8(error.what())));
    }
    // An archive without its own backup leaves its path, which the check refuses.
    if (!checked.extracted.isEmpty())
        checked.path = checked.extracted;
}

}   // namespace

QString BackupFileName(const QString &chosen)
{
    // "a.BAK" is kept as it is, "a" becomes "a.bak" and "a.zip" becomes "a.zip.bak".
    return EndsWithExtension(chosen, ".bak") ? chosen : chosen + QStringLiteral(".bak");
}

QString RestoreFileName(const QString &chosen)
{
    return EndsWithExtension(chosen, ".bak") || IsZipFile(chosen) ? chosen : chosen + QStringLiteral(".bak");
}

bool IsZipFile(const QString &path)
{
    return EndsWithExtension(path, ".zip");
}

QString BackupFolder()
{
    const QString folder = ProgramPath(QStringLiteral("Backup"));
    QDir().mkpath(folder);
    return folder;
}

QString ExitBackupFileName(const QString &backupFolder, const QDateTime &now)
{
    // The fourteen digits run from year down to second, all zero-padded.
    return backupFolder + QStringLiteral("/PV_TESSVIK_") + now.toString(QStringLiteral("yyyyMMddHHmmss"))
           + QStringLiteral(".bak");
}

QString BackupStatement(const QString &path)
{
    // WITH INIT overwrites any backup sets already in the file rather than appending to them.
    return QStringLiteral("BACKUP DATABASE [PV_TESSVIK] TO DISK = ") + QuotedStr(path)
           + QStringLiteral(" WITH INIT, NOUNLOAD, NOSKIP, STATS=10, NOFORMAT");
}

QString FileListStatement(const QString &path)
{
    // Gives one row per database file, with the logical name in the first column, which
    // CheckRestoreFile collects.
    return QStringLiteral("restore filelistonly from disk=") + QuotedStr(path);
}

QString RestoreStatement(const QString &path, const QString &dataLogicalName, const QString &logLogicalName,
                         const QString &programFolder)
{
    // Taking the database offline with immediate rollback ends other sessions so the restore can
    // replace it; MOVE puts the data and log files under fixed names in Data. programFolder is
    // joined without a separator, so it has to end with one.
    return QStringLiteral("ALTER DATABASE [PV_TESSVIK] SET OFFLINE WITH ROLLBACK IMMEDIATE ")
           + QStringLiteral("RESTORE DATABASE [PV_TESSVIK] FROM DISK = ") + QuotedStr(path)
           + QStringLiteral(" WITH FILE = 1, NOUNLOAD,REPLACE, STATS = 10, RECOVERY,MOVE ") + QuotedStr(dataLogicalName)
           + QStringLiteral(" TO ") + QuotedStr(programFolder + QStringLiteral("Data\\PV_TESSVIK.MDF"))
           + QStringLiteral(",MOVE ") + QuotedStr(logLogicalName) + QStringLiteral(" TO ")
           + QuotedStr(programFolder + QStringLiteral("Data\\PV_TESSVIK.LDF"))
           + QStringLiteral(" ALTER database [PV_TESSVIK] set  online ");
}

qint64 RestoreCapacity(const QString &dataFolder)
{
    const QStorageInfo disk(dataFolder);
    // With 500 MB free the limit is 500 MB, and with 10 GB free it is 2 GiB; an unreadable disk
    // leaves the fixed limit alone.
    return disk.isValid() ? std::min(kMostRestoredBackupBytes, disk.bytesAvailable()) : kMostRestoredBackupBytes;
}

QString ExtractBackupFromZip(const QString &zipPath, const QString &dataFolder, qint64 mostBytes)
{
    int error = 0;
    const std::unique_ptr<zip_t, ZipCloser> archive(
        zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive)
        throw ZipError("the archive cannot be opened");
    // Drops the last four characters, the ".zip" callers check for: "Shop.zip" gives "Shop.bak".
    const QString name = QFileInfo(zipPath).fileName().chopped(4) + QStringLiteral(".bak");
    const zip_int64_t index = EntryNamed(archive.get(), name);
    if (index < 0)
        return {};
    // The target comes from the archive's own name, never from the entry's, so no path inside the
    // entry decides where the file goes.
    const QString target = dataFolder + QLatin1Char('/') + name;
    CopyEntry(archive.get(), index, target, mostBytes);
    return target;
}

CheckedBackup CheckRestoreFile(const QString &chosen, const QString &dataFolder)
{
    CheckedBackup checked{chosen, {}, {}, {}};
    try {
        if (IsZipFile(chosen))
            TakeOutOfZip(checked, dataFolder);
        // A zip failure has already set the operator's text, and no extracted file exists then, so
        // there is nothing to query or remove.
        if (!checked.shown.isEmpty())
            return checked;
        const std::unique_ptr<SqlConnection> master = SqlServer(dataFolder).connect(QStringLiteral("master"));
        master->setMaintenanceAllowed(true);
        for (const QVariantList &row : master->query(FileListStatement(checked.path)).rows)
            checked.logicalNames << row.value(0).toString();
    } catch (const std::exception &error) {
        LogError(QString::fromUtf8(error.what()));
    }
    // RestoreStatement needs a data and a log name. This case also covers an archive without its
    // backup, whose .zip path the file list query refuses, and any logged error. The extracted
    // file is removed so nothing stays in the folder.
    if (checked.logicalNames.size() < 2) {
        checked.shown = QStringLiteral("读取数据失败，请联系管理员！（WIN7以上版本操作系统可能是由于权限不足导致）");
        if (!checked.extracted.isEmpty())
            QFile::remove(checked.extracted);
    }
    return checked;
}

QString RestoreFailureReason(const QString &dataFolder)
{
    // A server holding the folder's lock is named first, with its address when the folder's
    // serving mark gives one.
    if (DataFolderLock(dataFolder).state() == DataFolderLock::State::HeldElsewhere) {
        const QString address = ServingMark::AddressIn(dataFolder);
        return (address.isEmpty() ? QStringLiteral("应用服务器") : QStringLiteral("应用服务器（%1）").arg(address))
               + QStringLiteral("正在使用此数据库，请先停止应用服务器后再恢复。");
    }
    // Disk space is looked at only when no server holds the folder.
    if (SqlServer(dataFolder).diskFull())
        return QStringLiteral("数据文件夹“%1”所在的磁盘已满，请腾出磁盘空间后再恢复。")
            .arg(QDir::toNativeSeparators(dataFolder));
    return {};
}

void ZipBackupFile(const QString &backup, const QString &archive)
{
    int error = 0;
    // libzip writes a temporary file and renames it on closing.
    std::unique_ptr<zip_t, ZipCloser> zip(
        zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error));
    if (!zip)
        throw ZipError("the archive cannot be made");
    // Offset 0 and length -1 take the whole file.
    zip_source_t *source = zip_source_file(zip.get(), QFile::encodeName(backup).constData(), 0, -1);
    const QByteArray entry = QFileInfo(backup).fileName().toUtf8();
    const zip_int64_t index = source ? zip_file_add(zip.get(), entry.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
    // A source not added to the archive still belongs to the caller, so it is freed here before
    // the throw.
    if (index < 0) {
        zip_source_free(source);
        throw ZipError(zip_strerror(zip.get()));
    }
    // Level 0 asks for deflate's default level; zip_close writes the archive, and a failure leaves
    // the holder to discard it.
    if (zip_set_file_compression(zip.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 0) != 0 || zip_close(zip.get()) != 0)
        throw ZipError(zip_strerror(zip.get()));
    // After a successful zip_close the handle is already freed, so it is released to keep the
    // holder from discarding it again.
    zip.release();
}
