/*
 * Checks the log writers and the notice path, each test in a fresh TempProgramFolder. AppendLog
 * writes one bracket-stamped line per non-blank text into the file it is named. LogError writes a
 * stamped line and LogDataError a tab-separated one, both into ErrorLog.txt. NotifyUser goes to an
 * installed UserNotifier, and with none installed it goes into the error log as "caption:
 * message".
 */
#include "platform/base/LogFile.h"
#include "platform/base/UserNotice.h"
#include "support/TempProgramFolder.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

TEST(AppendLog, WritesOneStampedLinePerTextAndNothingForBlanks)
{
    TempProgramFolder home;
    AppendLog("ErrorLog.txt", QString::fromUtf8("连接失败 'x'"));
    // Text that is only whitespace writes nothing, which is why exactly one line is expected.
    AppendLog("ErrorLog.txt", "   \t");
    AppendLog(QString::fromUtf8("导入失败行.txt"), "row 3");
    const QStringList lines = home.readText("ErrorLog.txt").split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(
        QRegularExpression(QString::fromUtf8("^\\[\\d{4}/\\d{1,2}/\\d{1,2} \\d{1,2}:\\d{2}:\\d{2}\\] 连接失败 'x'$"))
            .match(lines[0])
            .hasMatch())
        << lines[0].toStdString();
    EXPECT_TRUE(home.readText(QString::fromUtf8("导入失败行.txt")).endsWith("] row 3\n"));
}

TEST(LogError, WritesBothLineFormsToTheErrorLog)
{
    TempProgramFolder home;
    LogError("stamped");
    LogDataError("tabbed");
    const QStringList lines = home.readText("ErrorLog.txt").split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith('[') && lines[0].endsWith("] stamped"));
    // The tabbed form has two tabs, the last just before the text.
    EXPECT_EQ(lines[1].count('\t'), 2);
    EXPECT_TRUE(lines[1].endsWith("\ttabbed"));
}

namespace {

class RecordingNotifier : public UserNotifier {
public:
    explicit RecordingNotifier(QStringList &seen) : seen_(seen) { }
    void Notify(NoticeKind, const QString &message, const QString &caption) override
    {
        // Caption and message are kept joined, so one string shows both reached the notifier.
        seen_ << caption + "|" + message;
    }
    QString ActiveWindowCaption() const override { return "会员管理"; }

private:
    QStringList &seen_;
};

}

TEST(UserNotice, GoesToTheInstalledNotifierOrElseToTheErrorLog)
{
    TempProgramFolder home;
    // Installing nullptr removes any notifier, so the notice falls back to the log and the caption
    // query gives empty text.
    InstallUserNotifier(nullptr);
    NotifyUser(NoticeKind::Error, QString::fromUtf8("打开外键失败"), QString::fromUtf8("错误"));
    EXPECT_TRUE(home.readText("ErrorLog.txt").contains(QString::fromUtf8("错误: 打开外键失败")));
    EXPECT_TRUE(ActiveWindowCaption().isEmpty());

    QStringList seen;
    InstallUserNotifier(std::make_unique<RecordingNotifier>(seen));
    NotifyUser(NoticeKind::Warning, "text", "caption");
    EXPECT_EQ(seen, QStringList{"caption|text"});
    EXPECT_EQ(ActiveWindowCaption(), QString::fromUtf8("会员管理"));
    InstallUserNotifier(nullptr);
    // The log still has only its first line: the notice sent while a notifier was installed never
    // reached it.
    EXPECT_EQ(home.readText("ErrorLog.txt").count('\n'), 1);
}
