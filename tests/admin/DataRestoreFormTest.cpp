// The restore form on a fresh shipped database: a backup (or its zip) comes
// back and the program is told to end; damaged files change nothing and
// leave the connection on the shop database.
#include "ZerosZip.h"
#include "admin/DataMaintenance.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/sqlengine/ServingMark.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/MessageBus.h"
#include "screens/ScreensDatabaseTest.h"
#include "screens/Wait.h"
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <zip.h>

namespace {

class DataRestoreFormTest : public ShopDatabaseTest {
protected:
    // The backup b.bak is taken first, then the row 'after' is inserted. A restore of b.bak
    // therefore shows as that row going away.
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        MainConn->Direct().execute(BackupStatement(home.file(QStringLiteral("b.bak"))));
        MainConn->Direct().execute(
            QStringLiteral("insert into T_L_CLIENT(ID, NAME) values('after', 'after the backup')"));
    }

    // Picks `file` in the form, clicks OK and gives the message boxes' texts.
    QStringList Restore(const QString &file)
    {
        auto messages = std::make_shared<QStringList>();
        ModalAnswer form([file, messages](QWidget *f) {
            ModalAnswers boxes([messages, f](QWidget *w) {
                // The form itself, while its check runs under the wait window.
                if (w == f)
                    return;
                messages->append(MessageBoxText(w));
                static_cast<QDialog *>(w)->accept();
            });
            // The path box is filled directly, without the browse dialog. An empty string tests
            // the prompt for a path.
            Find<QLineEdit>(f, "edtFile")->setText(file);
            Click(f, "btnOK");
            // A success closes the form. On a refusal or an error it is still up, and Cancel ends
            // the modal call.
            if (f->isVisible())
                Click(f, "btnCancel");
        });
        ShowFormModal(QStringLiteral("TfrmF_DataRestore"));
        EXPECT_TRUE(form.answered());
        return *messages;
    }
    // The bytes of `source` are stored under the name `entry` in an archive in the fixture's
    // folder. `content` must live until zip_close, because zip_source_buffer does not copy it.
    QString Zip(const QString &name, const QByteArray &entry, const QString &source)
    {
        QFile file(source);
        file.open(QIODevice::ReadOnly);
        const QByteArray content = file.readAll();
        const QString path = home.file(name);
        int error = 0;
        zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        zip_file_add(archive, entry.constData(),
                     zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0),
                     ZIP_FL_ENC_UTF_8);
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }
    // The path is returned so the cases below can be built inline.
    QString Write(const QString &name, const QByteArray &content)
    {
        QFile file(home.file(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return home.file(name);
    }
    // This gives "1" while the row inserted after the backup exists, and "0" once b.bak has been
    // restored.
    QString MemberAfterBackup() { return Scalar(QStringLiteral("select count(*) from T_L_CLIENT where ID='after'")); }

    // Counts requests to end the program; each failure case checks it stays 0.
    TerminateCounter terminated;
};

TEST_F(DataRestoreFormTest, AnEmptyPathIsAskedFor)
{
    EXPECT_EQ(Restore(QString()), QStringList{QStringLiteral("请选择恢复文件文件路径！")});
    EXPECT_EQ(MemberAfterBackup(), QStringLiteral("1"));
}

TEST_F(DataRestoreFormTest, ABackupComesBackAndTheProgramIsToldToEnd)
{
    EXPECT_EQ(Restore(home.file(QStringLiteral("b.bak"))),
              QStringList{QStringLiteral("恢复数据库成功！程序将会自动关闭，请手动重启程序")});
    // The request to end the program comes after the success message. ErrorLog.txt is printed to
    // explain a miss.
    EXPECT_TRUE(WaitFor([this] { return terminated.count == 1; }))
        << home.readText(QStringLiteral("ErrorLog.txt")).toStdString();
    // The restore leaves the connection on master, so the test points it back at PV_TESSVIK to
    // read the restored data.
    EXPECT_EQ(MainConn->Param(QStringLiteral("DataBase")), QStringLiteral("master"));
    MainConn->Close();
    MainConn->SetParam(QStringLiteral("DataBase"), QStringLiteral("PV_TESSVIK"));
    MainConn->Open();
    // The restored database predates the insert, so the row is gone.
    EXPECT_EQ(MemberAfterBackup(), QStringLiteral("0"));
}

TEST_F(DataRestoreFormTest, TheBackupInsideAZipComesBackAndIsDeleted)
{
    // The entry "z.bak" matches the archive's base name, as extraction requires.
    const QString zip = Zip(QStringLiteral("z.zip"), "z.bak", home.file(QStringLiteral("b.bak")));
    EXPECT_EQ(Restore(zip), QStringList{QStringLiteral("恢复数据库成功！程序将会自动关闭，请手动重启程序")});
    // The end of the program is posted; it must arrive here, not in the next test.
    EXPECT_TRUE(WaitFor([this] { return terminated.count == 1; }));
    // The copy extracted into Data is removed after the restore; the zip itself is kept.
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("Data/z.bak"))));
    EXPECT_TRUE(QFile::exists(zip));
}

// While an application server holds the data folder, the restore is refused
// and the form says why, naming the server; the desktop's own work goes on.
TEST_F(DataRestoreFormTest, AServedFolderIsRefusedSayingWhy)
{
    // The Data folder is held as a running server would hold it, and the published address is what
    // the refusal names.
    ServingMark server;
    QString error;
    ASSERT_TRUE(server.Hold(home.file(QStringLiteral("Data")), error)) << error.toStdString();
    server.Publish(QStringLiteral("127.0.0.1:2100"));
    EXPECT_EQ(Restore(home.file(QStringLiteral("b.bak"))),
              QStringList{QStringLiteral("恢复失败，请联系管理员！\n应用服务器（127.0.0.1:2100）正在使用此数据库，"
                                         "请先停止应用服务器后再恢复。")});
    // The refusal leaves everything as it was: no end request, the connection still on PV_TESSVIK,
    // the row still there.
    EXPECT_EQ(terminated.count, 0);
    EXPECT_EQ(MainConn->Param(QStringLiteral("DataBase")), QStringLiteral("PV_TESSVIK"));
    EXPECT_EQ(MemberAfterBackup(), QStringLiteral("1"));
}

TEST_F(DataRestoreFormTest, DamagedFilesChangeNothing)
{
    QFile good(home.file(QStringLiteral("b.bak")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    QByteArray flipped = bytes;
    // One byte well past the file's start is overwritten, so the file keeps its header but its
    // content is damaged.
    flipped[4096] = char(0x7F);
    // Every case but the corrupt archive ends in this read failure, including the zips whose entry
    // escapes or has another name. Only the corrupt archive gets the extraction-failure message.
    const QString readFailed = QStringLiteral(
        "读取数据失败，请联系管理员！（WIN7以上版本操作系统可能是由于权限不足导致）");
    const struct {
        const char *what;
        QString file;
        QString message;
    } cases[] = {
        {"truncated", Write(QStringLiteral("t.bak"), bytes.left(bytes.size() / 2)), readFailed},
        {"a flipped byte", Write(QStringLiteral("f.bak"), flipped), readFailed},
        {"empty", Write(QStringLiteral("e.bak"), {}), readFailed},
        {"text", Write(QStringLiteral("x.bak"), "backup\r\n"), readFailed},
        {"another SQLite database", home.file(QStringLiteral("Data/PV_TESSVIK.mdf")), readFailed},
        {"a zip with ../", Zip(QStringLiteral("up.zip"), "../up.bak", home.file(QStringLiteral("b.bak"))), readFailed},
        {"a zip with an absolute entry",
         Zip(QStringLiteral("abs.zip"), QFile::encodeName(home.file(QStringLiteral("abs.bak"))),
             home.file(QStringLiteral("b.bak"))),
         readFailed},
        {"a zip with another inner name",
         Zip(QStringLiteral("in.zip"), "other.bak", home.file(QStringLiteral("b.bak"))), readFailed},
        {"a corrupt zip", Write(QStringLiteral("c.zip"), "PK\x03\x04 broken"),
         QStringLiteral("解压缩文件失败，请确认文件是否损坏！")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Restore(c.file), QStringList{c.message}) << c.what;
        EXPECT_EQ(MemberAfterBackup(), QStringLiteral("1")) << c.what;
        EXPECT_EQ(MainConn->Param(QStringLiteral("DataBase")), QStringLiteral("PV_TESSVIK")) << c.what;
        // No .bak is left in Data after any case.
        EXPECT_EQ(QDir(home.file(QStringLiteral("Data"))).entryList({QStringLiteral("*.bak")}, QDir::Files),
                  QStringList())
            << c.what;
        // home/up.bak is where "../up.bak" would land from Data, and abs.bak is the absolute
        // entry's target.
        EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("up.bak")))) << c.what;
        EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("abs.bak")))) << c.what;
    }
    EXPECT_EQ(terminated.count, 0);
}

// Hostile archives are refused with their reason, and a big archive is
// unpacked off the window's thread: the wait window shows and the window's
// timers go on meanwhile. Nothing is left in Data.
TEST_F(DataRestoreFormTest, HostileArchivesAreRefusedAndABigOneUnpacksUnderTheWaitWindow)
{
    const QString bomb = home.file(QStringLiteral("bomb.zip"));
    ASSERT_TRUE(WriteZerosZip(bomb, "bomb.bak", 3072));
    const QString big = home.file(QStringLiteral("big.zip"));
    // The 256 MiB of zeros unpacks within the cap but is not a backup, which is why its case ends
    // in the read failure.
    ASSERT_TRUE(WriteZerosZip(big, "big.bak", 256));
    QFile good(home.file(QStringLiteral("b.bak")));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray backup = good.readAll();
    // The twins archive is built inline with two entries whose names differ only in letter case.
    const QString twins = home.file(QStringLiteral("dup.zip"));
    {
        int error = 0;
        zip_t *archive = zip_open(QFile::encodeName(twins).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        for (const char *name : {"DUP.bak", "dup.BAK"})
            zip_file_add(archive, name, zip_source_buffer(archive, backup.constData(), zip_uint64_t(backup.size()), 0),
                         ZIP_FL_ENC_UTF_8);
        ASSERT_EQ(zip_close(archive), 0);
    }
    const struct {
        const char *what;
        QString zip;
        QString message;
        // Marks the case whose unpacking takes long enough to watch the wait window.
        bool takesTime;
    } cases[] = {
        {"a bomb of 3 GiB", bomb,
         QStringLiteral("压缩文件中的备份文件超过了2048 MB（可用磁盘空间或恢复的上限），无法解压缩！"), false},
        {"case twins", twins, QStringLiteral("压缩文件中有多个只是大小写不同的“dup.bak”，无法确定要恢复哪一个！"),
         false},
        {"256 MiB of zeros", big,
         QStringLiteral("读取数据失败，请联系管理员！（WIN7以上版本操作系统可能是由于权限不足导致）"), true},
    };
    for (const auto &c : cases) {
        int ticksWhileWaiting = 0;
        // `tick` fires every 5 ms on this thread's event loop and counts only while the wait
        // window is visible. Three or more ticks show the loop kept running while the archive was
        // unpacked.
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (WaitWindow() && WaitWindow()->isVisible())
                ++ticksWhileWaiting;
        });
        tick.start(5);
        EXPECT_EQ(Restore(c.zip), QStringList{c.message}) << c.what;
        if (c.takesTime) {
            EXPECT_GE(ticksWhileWaiting, 3) << c.what;   // more than the wait window's own first paint lets through
        }
        // The wait window is gone once the form's check has finished.
        EXPECT_EQ(WaitWindow(), nullptr) << c.what;
        // Hidden files are listed too, so leftover partial files count. The regex keeps every name
        // that does not start with "PV_TESSVIK.mdf" or "master.mdf", so any other file fails the
        // check.
        const QStringList left = QDir(home.file(QStringLiteral("Data"))).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left.filter(QRegularExpression(QStringLiteral("^(?!PV_TESSVIK\\.mdf|master\\.mdf)"))), QStringList())
            << c.what;
        EXPECT_EQ(MemberAfterBackup(), QStringLiteral("1")) << c.what;
    }
    EXPECT_EQ(terminated.count, 0);
}

}   // namespace
