#pragma once
#include "platform/net/SmtpClient.h"

#include <QString>
#include <QStringList>
#include <QTime>

// The rules of the mail-backup settings ("邮箱备份数据库设定") apart from
// its widgets, for the form on the option form base.

// The SMTP hosts its list offers: those of the two public providers.
QStringList SmtpHostList();
// The provider's host for a sender whose address, upper-cased, ends with the
// provider's domain suffix; empty for any other sender.
QString SmtpHostForSender(const QString &sender);

// Which schedule controls are enabled: the weekday checks while "每周备份"
// is chosen, MONTHDAY while "每月备份" is, the frequency group, HOUR and ZIP
// while AUTOBACKUP is ticked.
struct ScheduleEnables {
    bool weekdays = false;
    bool monthDay = false;
    bool frequency = false;
    bool hour = false;
    bool zip = false;
    bool operator==(const ScheduleEnables &) const = default;
};
ScheduleEnables ScheduleEnablesFor(bool autoBackup, bool weekly, bool monthly);

// The first entry the test mail lacks, in the order sender, password, SMTP
// host, recipient: the warning and the control that gets the focus; both
// empty when nothing is missing.
struct MissingEntry {
    QString message;
    QString control;
};
MissingEntry FirstMissingTestEntry(const QString &sender, const QString &password, const QString &smtp,
                                   const QString &accept);

// "发送测试"'s mail, with "DevLocal.ini" of the program folder attached when
// it exists.
MailMessage TestMailMessage(const QString &sender, const QString &accept, const QString &programFolder);

// The time box's value as HOUR is stored: "HH:mm", as the schedule reads it.
QString BackupHourText(const QTime &time);
