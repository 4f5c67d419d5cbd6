// The rules of the mail-backup settings: the provider's SMTP host by the
// sender's domain, the enabled schedule controls, the order of the test
// mail's warnings, its mail, and HOUR as the schedule reads it.
#include "admin/MailSettings.h"
#include "core/shell/MainTimers.h"
#include "support/TempProgramFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Surrounding spaces and letter case are ignored, but the domain must match exactly: a longer
// domain or one with a prefix gets no host. An empty sender gives an empty host.
TEST(MailSettings, TheSendersDomainPicksItsProvidersHost)
{
    const struct {
        const char *sender, *host;
    } cases[] = {{"shop@qq.com", "smtp.qq.com"},
                 {" Shop@QQ.COM ", "smtp.qq.com"},
                 {"shop@163.com", "smtp.163.com"},
                 {"shop@qq.com.cn", ""},
                 {"shop@myqq.com", ""},
                 {"shop@example.com", ""},
                 {"", ""}};
    for (const auto &c : cases) {
        const QString host = SmtpHostForSender(QString::fromLatin1(c.sender));
        EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.sender;
        // Any host returned is one of SmtpHostList's entries, and that list holds exactly two.
        EXPECT_TRUE(host.isEmpty() || SmtpHostList().contains(host)) << c.sender;
    }
    EXPECT_EQ(SmtpHostList().size(), 2);
}

TEST(MailSettings, TheScheduleControlsFollowTheChoices)
{
    const struct {
        bool autoBackup, weekly, monthly;
        // The five flags are, in order: weekday boxes, month-day box, and three for the rest of
        // the schedule. The last row shows the weekday flag follows the weekly choice even with
        // auto-backup off.
        ScheduleEnables enables;
    } cases[] = {
        {false, false, false, {false, false, false, false, false}},
        {true, false, false, {false, false, true, true, true}},
        {true, true, false, {true, false, true, true, true}},
        {true, false, true, {false, true, true, true, true}},
        {false, true, false, {true, false, false, false, false}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScheduleEnablesFor(c.autoBackup, c.weekly, c.monthly), c.enables)
            << c.autoBackup << c.weekly << c.monthly;
}

TEST(MailSettings, TheTestMailAsksForTheFirstMissingEntry)
{
    const QString a = QStringLiteral("a@qq.com"), p = QStringLiteral("pw"), s = QStringLiteral("smtp.qq.com");
    const struct {
        QString sender, password, smtp, accept;
        const char *message, *control;
    } cases[] = {
        {{}, {}, {}, {}, "请输入发件人邮箱！", "edtSENDMAIL"},
        {a, {}, {}, {}, "请输入发件人邮箱密码！", "edtSENDPASSWORD"},
        {a, p, QStringLiteral("  "), a, "请输入SMTP服务器！", "cbxSMTP"},
        {a, p, s, {}, "请输入收件人邮箱！", "edtACCEPT"},
        {a, p, s, a, "", ""},
    };
    // Each row fills one more field. The first empty field gives its warning and the control to
    // focus, a whitespace-only SMTP counts as empty, and all fields filled give an empty message
    // and control.
    for (const auto &c : cases) {
        const MissingEntry missing = FirstMissingTestEntry(c.sender, c.password, c.smtp, c.accept);
        EXPECT_EQ(missing.message, QString::fromUtf8(c.message)) << c.control;
        EXPECT_EQ(missing.control, QString::fromLatin1(c.control)) << c.message;
    }
}

TEST(MailSettings, TheTestMailAttachesDevLocalIniWhenThereIsOne)
{
    TempProgramFolder home;
    MailMessage mail = TestMailMessage(QStringLiteral("a@qq.com"), QStringLiteral("b@163.com"), home.path());
    EXPECT_EQ(mail.subject, QStringLiteral("来自会员管理软件的测试邮件"));
    EXPECT_EQ(mail.body, QStringLiteral("如果你看到以下内容，说明测试是成功的。"));
    EXPECT_EQ(mail.from, QStringLiteral("a@qq.com"));
    EXPECT_EQ(mail.to, QStringLiteral("b@163.com"));
    EXPECT_TRUE(mail.attachment.isEmpty());
    // An empty DevLocal.ini in the given folder is enough: the mail then names that file's path as
    // its attachment.
    QFile settings(home.file(QStringLiteral("DevLocal.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.close();
    mail = TestMailMessage(QStringLiteral("a@qq.com"), QStringLiteral("b@163.com"), home.path());
    EXPECT_EQ(mail.attachment, home.file(QStringLiteral("DevLocal.ini")));
}

TEST(MailSettings, TheHourIsWrittenAsTheScheduleReadsIt)
{
    for (const QTime time : {QTime(0, 0), QTime(8, 5), QTime(23, 59)}) {
        // Midnight, a morning time and the last minute all give five characters, and parsing
        // returns the same time.
        EXPECT_EQ(BackupHourText(time).size(), 5);
        EXPECT_EQ(ParseBackupHour(BackupHourText(time)), time) << BackupHourText(time).toStdString();
    }
}

}   // namespace
