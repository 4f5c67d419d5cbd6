// Config.ini: a file that is no ini text is named to the operator, gives
// the defaults of a missing file (network mode at 127.0.0.1) and is never
// written; UTF-8, GBK and UTF-16 with its byte-order mark are read.
#include "core/data/Config.h"
#include "core/data/Globals.h"
#include "support/FormDriver.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStringEncoder>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QByteArray Read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs LoadConfig and gives the text of the box it showed, empty for none.
// A box shows at once, so the answer for an unexpected one need not wait long.
QString LoadConfigNotice(bool expected)
{
    auto shown = std::make_shared<QString>();
    ModalAnswer answer(
        [shown](QWidget *box) {
            *shown = MessageBoxText(box);
            qobject_cast<QMessageBox *>(box)->accept();
        },
        expected ? 5000 : 100);
    LoadConfig();
    return *shown;
}

}

TEST(Config, ADamagedFileIsNamedGivesTheNetworkDefaultsAndStaysAsItIs)
{
    CreateGlobals();
    QByteArray random(4096, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 197 + 11) % 256);
    static const char withNul[] = "[Version]\nbSingle=0\0\n[Login]\nServerIP=10.1.1.1\n";
    const QList<std::pair<const char *, QByteArray>> damaged{
        {"random bytes", random},
        {"a text with a NUL inside", QByteArray(withNul, sizeof withNul - 1)},
    };
    for (const auto &[label, bytes] : damaged) {
        TempProgramFolder home;
        const QString path = home.file("Config.ini");
        Write(path, bytes);
        const QString notice = LoadConfigNotice(true);
        EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(path))) << label << ": " << notice.toStdString();
        EXPECT_TRUE(notice.startsWith(QString::fromUtf8("配置文件“"))) << label;
        EXPECT_EQ(AppInfo.GetInteger("bSingle"), 0) << label;
        EXPECT_EQ(AppInfo.GetInteger("bYun"), 0) << label;
        EXPECT_EQ(AppInfo.GetString("ServerIP"), "127.0.0.1") << label;
        EXPECT_EQ(AppInfo.GetString("DBUserName"), "sa") << label;
        EXPECT_FALSE(WriteIniString("Config.ini", "Version", "SkinName", "x")) << label;
        EXPECT_EQ(ReadIniString("Config.ini", "Version", "SkinName", "none"), "none") << label;
        EXPECT_EQ(Read(path), bytes) << label;
    }
}

TEST(Config, TextFilesInEveryCodeAndAMissingFileLoadSilently)
{
    CreateGlobals();
    const QString text = QString::fromUtf8("[Version]\r\nbSingle=1\r\n[Corp]\r\nCorpName=店\r\n");
    const QList<std::pair<const char *, QByteArray>> readable{
        {"UTF-8 with BOM and CRLF", "\xEF\xBB\xBF" + text.toUtf8()},
        {"GBK", "[Version]\nbSingle=1\n[Corp]\nCorpName=\xB5\xEA\n"},
        {"UTF-16 LE with BOM", QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom)(text)},
        {"UTF-16 BE with BOM", QStringEncoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom)(text)},
    };
    for (const auto &[label, bytes] : readable) {
        TempProgramFolder home;
        Write(home.file("Config.ini"), bytes);
        EXPECT_TRUE(LoadConfigNotice(false).isEmpty()) << label;
        EXPECT_EQ(AppInfo.GetInteger("bSingle"), 1) << label;
        EXPECT_EQ(AppInfo.GetString("CorpName"), QString::fromUtf8("店")) << label;
        // A key written keeps the file's encoding, so its editor reads it again.
        ASSERT_TRUE(WriteIniString("Config.ini", "Login", "ServerIP", "10.0.0.9")) << label;
        EXPECT_EQ(Read(home.file("Config.ini")).left(2), bytes.left(2)) << label;
        EXPECT_EQ(ReadIniString("Config.ini", "Corp", "CorpName", {}), QString::fromUtf8("店")) << label;
        EXPECT_EQ(ReadIniString("Config.ini", "Login", "ServerIP", {}), "10.0.0.9") << label;
    }
    TempProgramFolder empty;
    EXPECT_TRUE(LoadConfigNotice(false).isEmpty());
    EXPECT_EQ(AppInfo.GetInteger("bSingle"), 0);
}
