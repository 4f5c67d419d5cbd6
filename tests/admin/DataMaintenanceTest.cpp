// File names, statements and the zip extraction of the backup and restore forms.
#include "admin/DataMaintenance.h"

#include "ZerosZip.h"
#include "platform/sqlengine/Maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

namespace {

TEST(DataMaintenance, NamesGetTheirExtensionAsTheFormsSay)
{
    // The columns are the chosen path, BackupFileName's result and RestoreFileName's result.
    // Backup keeps a ".bak" in any letter case. Restore also keeps ".zip" in any case. Only the
    // last extension counts, so "/b/x.bak.txt" gets ".bak" from both.
    const struct {
        const char *chosen, *backup, *restore;
    } cases[] = {
        {"/b/x", "/b/x.bak", "/b/x.bak"},
        {"/b/x.BaK", "/b/x.BaK", "/b/x.BaK"},
        {"/b/x.zip", "/b/x.zip.bak", "/b/x.zip"},
        {"/b/x.ZIP", "/b/x.ZIP.bak", "/b/x.ZIP"},
        {"/b/x.bak.txt", "/b/x.bak.txt.bak", "/b/x.bak.txt.bak"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(BackupFileName(QString::fromLatin1(c.chosen)).toStdString(), c.backup);
        EXPECT_EQ(RestoreFileName(QString::fromLatin1(c.chosen)).toStdString(), c.restore);
    }
}

// Apostrophes in paths and names stay data: the engine reads back what the form meant.
TEST(DataMaintenance, StatementsQuotePathsAndNames)
{
    // The path holds apostrophes and a statement fragment. If quoting were lost, the parsed disk
    // would differ from `path` or the fragment would be read as a statement.
    const QString path = QStringLiteral("/home/o'neil/b'); delete from T_L_LOG --.bak");
    // ParseMaintenanceStatement reads the statement text back into the fields it names.
    const auto backup = ParseMaintenanceStatement(BackupStatement(path));
    ASSERT_TRUE(backup);
    EXPECT_EQ(backup->disk, path);
    EXPECT_EQ(ParseMaintenanceStatement(FileListStatement(path))->disk, path);
    // The folder passed in carries an apostrophe too, which is checked in the move targets below.
    const auto restore = ParseMaintenanceStatement(RestoreStatement(
        path, QStringLiteral("tessvik_data"), QStringLiteral("tessvik_log"), QStringLiteral("/opt/o'k/")));
    ASSERT_TRUE(restore);
    EXPECT_EQ(restore->disk, path);
    // The target database is PV_TESSVIK whatever names are passed. Each move target is the folder
    // plus "Data/PV_TESSVIK" with ".MDF" or ".LDF", so "/opt/o'k/" gives
    // "/opt/o'k/Data/PV_TESSVIK.MDF".
    EXPECT_EQ(restore->database, QStringLiteral("PV_TESSVIK"));
    EXPECT_EQ(restore->dataMove, QStringLiteral("/opt/o'k/Data/PV_TESSVIK.MDF"));
    EXPECT_EQ(restore->logMove, QStringLiteral("/opt/o'k/Data/PV_TESSVIK.LDF"));
    // A name carrying a quote and a MOVE fragment must not parse into a statement; the parser
    // throws instead.
    EXPECT_THROW(ParseMaintenanceStatement(RestoreStatement(path, QStringLiteral("x' , MOVE 'y"),
                                                            QStringLiteral("tessvik_log"), QStringLiteral("/opt/"))),
                 std::exception);
}

class ZipExtractTest : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, with prog/Data created as the extraction target;
    // `data` is that folder's path.
    ZipExtractTest()
    {
        QDir(folder.path()).mkpath(QStringLiteral("prog/Data"));
        data = folder.filePath(QStringLiteral("prog/Data"));
    }

    // zip_source_buffer with a last argument of 0 neither copies nor frees the bytes. libzip reads
    // them at zip_close, so each `content` must live until then, and it does because `entries`
    // outlives the call.
    QString makeZip(const QString &name, const QList<std::pair<QByteArray, QByteArray>> &entries)
    {
        const QString path = folder.filePath(name);
        int error = 0;
        // ZIP_TRUNCATE replaces an archive of the same name, so the loop below can reuse
        // "escaped.zip" for every case.
        zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        for (const auto &[entryName, content] : entries) {
            zip_source_t *source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
            zip_file_add(archive, entryName.constData(), source, ZIP_FL_ENC_UTF_8);
        }
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }
    QStringList dataFiles() const { return QDir(data).entryList(QDir::Files); }

    QTemporaryDir folder;
    QString data;
    // The text is 15 bytes long, so 4000 repeats make 60000 bytes, starting with SQLite's header
    // text.
    const QByteArray backup = QByteArray("SQLite format 3").repeated(4000);
};

TEST_F(ZipExtractTest, ExtractsOnlyTheEntryNamedLikeTheArchive)
{
    // The archive is named "20261214" and its entry "20261214.BAK", so the name matches only when
    // letter case is ignored. The file is written under a lower-case ".bak" in `data`, and the
    // readme is skipped.
    const QString good = makeZip(QStringLiteral("20261214.zip"), {{"readme.txt", "x"}, {"20261214.BAK", backup}});
    const QString written = ExtractBackupFromZip(good, data, kMostRestoredBackupBytes);
    EXPECT_EQ(written, data + QStringLiteral("/20261214.bak"));
    QFile file(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), backup);
    EXPECT_EQ(dataFiles(), QStringList{QStringLiteral("20261214.bak")});
}

TEST_F(ZipExtractTest, OtherEntriesAreNeverWritten)
{
    const QString outside = folder.filePath(QStringLiteral("escaped.bak"));
    // No case has a top-level entry named "escaped.bak". They cover one- and two-level climbs, a
    // subfolder, an absolute path, and entries with other names.
    const QList<std::pair<QByteArray, QByteArray>> cases[] = {
        {{"../escaped.bak", backup}},
        {{"../../escaped.bak", backup}, {"sub/escaped.bak", backup}},
        {{QFile::encodeName(outside), backup}},
        {{"PV_TESSVIK.mdf", backup}, {"other.bak", backup}},
    };
    for (const auto &entries : cases) {
        const QString zip = makeZip(QStringLiteral("escaped.zip"), entries);
        // A missing entry gives an empty result rather than an exception.
        EXPECT_EQ(ExtractBackupFromZip(zip, data, kMostRestoredBackupBytes), QString()) << entries[0].first.constData();
        EXPECT_TRUE(dataFiles().isEmpty()) << entries[0].first.constData();
        // `outside` is where "../../escaped.bak", resolved from prog/Data, or the absolute entry
        // would land.
        EXPECT_FALSE(QFile::exists(outside)) << entries[0].first.constData();
    }
}

TEST_F(ZipExtractTest, DamagedArchivesFailAndLeaveNoFile)
{
    const QString good = makeZip(QStringLiteral("x.zip"), {{"x.bak", backup}});
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    QByteArray flipped = bytes;
    // The local header is 30 bytes and the name "x.bak" 5, so offset 60 is 25 bytes into the
    // entry's data.
    flipped[60] = char(flipped[60] ^ 0x55);   // inside the compressed data
    // Each case rewrites the same archive path in turn: the first half of the file, the flipped
    // copy, plain text, and an empty file.
    const QByteArray cases[] = {bytes.left(bytes.size() / 2), flipped, QByteArray("not a zip at all"), QByteArray()};
    for (const QByteArray &content : cases) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        // A damaged archive throws ZipError, unlike the empty result for a missing entry.
        EXPECT_THROW(ExtractBackupFromZip(good, data, kMostRestoredBackupBytes), ZipError) << content.size();
        EXPECT_TRUE(dataFiles().isEmpty()) << content.size();
    }
}

// Two entries of the backup's name that differ only in letter case, or an
// entry over the cap (the limit for a bomb of 3 GiB, a small cap for a
// real backup), are refused before anything is written.
TEST_F(ZipExtractTest, TwinsAndEntriesOverTheCapAreRefusedAndWriteNothing)
{
    const QString bomb = folder.filePath(QStringLiteral("bomb.zip"));
    ASSERT_TRUE(WriteZerosZip(bomb, "bomb.bak", 3072));
    // 4 << 20 is 4 MiB. The 3 GiB entry must therefore be judged by the size the archive declares,
    // not by the archive's own size.
    ASSERT_LT(QFileInfo(bomb).size(), 4 << 20);
    const struct {
        const char *what;
        QString zip;
        qint64 cap;
        QString refusal;
    } cases[] = {
        {"case twins", makeZip(QStringLiteral("dup.zip"), {{"DUP.bak", backup}, {"dup.BAK", backup}}),
         kMostRestoredBackupBytes, QStringLiteral("压缩文件中有多个只是大小写不同的“dup.bak”，无法确定要恢复哪一个！")},
        {"a bomb of 3 GiB", bomb, kMostRestoredBackupBytes,
         QStringLiteral("压缩文件中的备份文件超过了2048 MB（可用磁盘空间或恢复的上限），无法解压缩！")},
        {"a byte over a small cap", makeZip(QStringLiteral("cap.zip"), {{"cap.bak", backup}}), backup.size() - 1,
         QStringLiteral("压缩文件中的备份文件超过了1 MB（可用磁盘空间或恢复的上限），无法解压缩！")},
    };
    // Each case must throw ZipRefusal. Reaching ADD_FAILURE means the extraction returned
    // normally.
    for (const auto &c : cases) {
        try {
            ExtractBackupFromZip(c.zip, data, c.cap);
            ADD_FAILURE() << c.what << " was extracted";
        } catch (const ZipRefusal &refusal) {
            EXPECT_EQ(refusal.shown(), c.refusal) << c.what;
        }
        EXPECT_TRUE(dataFiles().isEmpty()) << c.what;
    }
    // cap.zip from the third case is still there. With a cap equal to the entry's size it
    // extracts, so the cap is inclusive.
    EXPECT_FALSE(ExtractBackupFromZip(folder.filePath(QStringLiteral("cap.zip")), data, backup.size()).isEmpty())
        << "an entry of exactly the cap is taken";
}

}   // namespace
