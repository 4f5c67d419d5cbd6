/*
 * Holds the mail-backup form's rules apart from its widgets: the two providers' SMTP hosts and the
 * match from sender to host, which schedule controls are enabled, the first entry a test mail
 * lacks with the control to focus, the test mail itself and the stored hour text.
 */
#include "admin/MailSettings.h"

#include <QDir>
#include <QFile>

namespace {

struct MailProvider {
    const char *domainSuffix;
    const char *smtpHost;
};

// The providers the form offers, in the order of its SMTP list.
constexpr MailProvider kProviders[] = {{"@QQ.COM", "smtp.qq.com"}, {"@163.COM", "smtp.163.com"}};

}   // namespace

QStringList SmtpHostList()
{
    QStringList hosts;
    for (const MailProvider &provider : kProviders)
        hosts << QString::fromLatin1(provider.smtpHost);
    return hosts;
}

QString SmtpHostForSender(const QString &sender)
{
    const QString address = sender.trimmed().toUpper();
    for (const MailProvider &provider : kProviders)
        if (address.endsWith(QLatin1String(provider.domainSuffix)))
            return QString::fromLatin1(provider.smtpHost);
    return {};
}

ScheduleEnables ScheduleEnablesFor(bool autoBackup, bool weekly, bool monthly)
{
    // The weekday and month-day flags follow their choices alone: (false, true, false) enables the
    // weekdays and nothing else.
    return {weekly, monthly, autoBackup, autoBackup, autoBackup};
}

MissingEntry FirstMissingTestEntry(const QString &sender, const QString &password, const QString &smtp,
                                   const QString &accept)
{
    const struct {
        const QString &value;
        const char *message;
        const char *control;
    } entries[] = {{sender, "请输入发件人邮箱！", "edtSENDMAIL"},
                   {password, "请输入发件人邮箱密码！", "edtSENDPASSWORD"},
                   {smtp, "请输入SMTP服务器！", "cbxSMTP"},
                   {accept, "请输入收件人邮箱！", "edtACCEPT"}};
    for (const auto &entry : entries)
        if (entry.value.trimmed().isEmpty())
            return {QString::fromUtf8(entry.message), QString::fromLatin1(entry.control)};
    return {};
}

MailMessage TestMailMessage(const QString &sender, const QString &accept, const QString &programFolder)
{
    const QString settings = QDir(programFolder).filePath(QStringLiteral("DevLocal.ini"));
    // The attachment is left empty when the file does not exist.
    return {sender, accept, QStringLiteral("来自会员管理软件的测试邮件"),
            QStringLiteral("如果你看到以下内容，说明测试是成功的。"), QFile::exists(settings) ? settings : QString()};
}

QString BackupHourText(const QTime &time)
{
    // 24-hour and zero-padded: 9:05 gives "09:05".
    return time.toString(QStringLiteral("HH:mm"));
}
