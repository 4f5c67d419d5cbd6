/*
 * Decides what the main window's timers do, kept apart from the timers themselves: when the mailed
 * backup is due, whether the reminder form opens, what update notice to show, and how to keep a
 * timer's work from running twice at once. Every option check goes through Flag, where only the
 * trimmed text "1" counts as on. TimerClockNow() gives the system time unless SetTimerClock has
 * installed another clock. ReminderDue gets its query runner as a callback, so the decision itself
 * never touches a database.
 */
#include "core/shell/MainTimers.h"

#include "platform/base/SqlLiteral.h"

#include <QVersionNumber>

namespace {

bool Flag(const Pkg &options, const char *key)
{
    return options.GetString(QLatin1String(key)).trimmed() == QStringLiteral("1");
}

bool WeekdayTicked(const Pkg &options, int dayOfWeek)
{
    static const char *const kDays[] = {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN"};
    // Qt numbers the days of the week 1 for Monday through 7 for Sunday, so Monday reads ONE and
    // Sunday reads SEVEN.
    return Flag(options, kDays[dayOfWeek - 1]);
}

bool ScheduledDay(const Pkg &options, const QDate &today)
{
    // The rules are checked in this order: Month, then Week, then Day. An unreadable MONTHDAY
    // converts to 0, and 0 never equals a day of the month, so that month rule never fires. With
    // MONTHDAY "15", the rule matches only on the 15th. Day is checked last and makes every date
    // scheduled.
    if (Flag(options, "Month") && options.GetString(QStringLiteral("MONTHDAY")).trimmed().toInt() == today.day())
        return true;
    if (Flag(options, "Week") && WeekdayTicked(options, today.dayOfWeek()))
        return true;
    return Flag(options, "Day");
}

QString LineValue(const QString &text, const QString &name)
{
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // equals > 0 skips lines with no '=' (-1) and lines that start with '=' (0). Names compare
        // without case, and the first matching line wins.
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals > 0 && line.left(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).trimmed();
    }
    return QString();
}

}

namespace {

std::function<QDateTime()> &TimerClock()
{
    // A function-local static. It stays an empty function until SetTimerClock sets it.
    static std::function<QDateTime()> clock;
    return clock;
}

}

void SetTimerClock(std::function<QDateTime()> clock)
{
    TimerClock() = std::move(clock);
}

QDateTime TimerClockNow()
{
    // An empty std::function tests false, so with no clock installed this falls back to the system
    // time.
    return TimerClock() ? TimerClock()() : QDateTime::currentDateTime();
}

QString KeepAliveQuery()
{
    return QStringLiteral("select getdate()");
}

QTime ParseBackupHour(const QString &text)
{
    const QString trimmed = text.trimmed();
    // The plain time formats are tried first, and "H" takes both "8:30" and "08:30". After that
    // the date-and-time formats are tried, and only their time of day is kept.
    for (const char *format : {"H:mm", "H:mm:ss", "H:mm:ss.zzz"}) {
        const QTime time = QTime::fromString(trimmed, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    for (const char *format :
         {"yyyy-MM-dd H:mm:ss", "yyyy-MM-dd H:mm:ss.zzz", "yyyy/M/d H:mm:ss", "yyyy-MM-dd H:mm", "yyyy/M/d H:mm"}) {
        const QDateTime moment = QDateTime::fromString(trimmed, QLatin1String(format));
        if (moment.isValid())
            return moment.time();
    }
    return QTime();
}

BackupSchedule MailBackupSchedule(const Pkg &accountOptions, const QDateTime &now)
{
    if (!Flag(accountOptions, "AUTOBACKUP"))
        return BackupSchedule::Off;
    const QTime hour = ParseBackupHour(accountOptions.GetString(QStringLiteral("HOUR")));
    if (!hour.isValid())
        return BackupSchedule::UnreadableHour;
    const QTime time = now.time();
    // Only the hour and minute are compared. With HOUR "8:30", both 08:30:00 and 08:30:59 give a
    // match, so a caller polling more often than once a minute sees Due several times.
    if (time.hour() != hour.hour() || time.minute() != hour.minute())
        return BackupSchedule::NotDue;
    // AUTOBACKUP is checked before HOUR, so UnreadableHour is reported only when the backup is
    // switched on.
    return ScheduledDay(accountOptions, now.date()) ? BackupSchedule::Due : BackupSchedule::NotDue;
}

QString HintDayText(const QDate &today)
{
    // This is the same form ReminderDue compares against NotHintDay.
    return today.toString(QStringLiteral("yyyyMMdd"));
}

QStringList ReminderQueries(const QString &shopId)
{
    // The shop ID goes through QuotedStr before it is joined into the exec text. The order of the
    // queries matters, because ReminderDue stops at the first one that returns rows.
    return {QStringLiteral("exec PRO_HINT_GETBIRTHDAY"), QStringLiteral("exec PRO_HINT_GETENDDATE"),
            QStringLiteral("exec PRO_JXC_QTYWARN ") + QuotedStr(shopId) + QStringLiteral(",NULL,NULL"),
            QStringLiteral("select * from VIW_T_L_RESERVE_TODAY")};
}

bool ReminderDue(const QString &notHintDay, const QDate &today, const Pkg &accountOptions, const QString &shopId,
                 const std::function<bool(const QString &sql)> &returnsRows)
{
    // The NotHintDay check comes first, so a reminder dismissed for today runs no queries at all.
    if (notHintDay.trimmed() == HintDayText(today) || !Flag(accountOptions, "PopHint"))
        return false;
    for (const QString &sql : ReminderQueries(shopId)) {
        // The first query that returns rows decides the result, and the queries after it are not
        // run.
        if (returnsRows(sql))
            return true;
    }
    return false;
}

QString UpdateNotice(const QString &informationFile, const QString &currentVersion, const QStringList &files)
{
    // A missing Version line reads as empty, which gives a null version and therefore no notice.
    // Versions compare segment by segment, so "1.10" counts as newer than "1.9".
    const QVersionNumber offered = QVersionNumber::fromString(LineValue(informationFile, QStringLiteral("Version")));
    if (offered.isNull() || offered <= QVersionNumber::fromString(currentVersion))
        return QString();
    QString notice = QStringLiteral("发现新版本 ") + offered.toString() + QStringLiteral("，请联系管理员升级。");
    // The file list is added on its own line, and only when there is at least one file.
    if (!files.isEmpty())
        notice += QStringLiteral("\n更新文件：") + files.join(QStringLiteral("，"));
    return notice;
}

bool ReentryGuard::Run(const std::function<void()> &work)
{
    if (busy_)
        return false;
    busy_ = true;
    // The destructor clears busy_ however work() ends, including by an exception. A call made
    // while busy returns false, and that work is dropped, not queued.
    struct Release {
        bool &flag;
        ~Release() { flag = false; }
    } release{busy_};
    work();
    return true;
}
