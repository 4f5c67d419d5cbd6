#pragma once
#include "platform/base/Pkg.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

// The decisions behind the main window's timers, apart from the timers.

// The clock the timer rules read; a test sets a fixed one, nullptr goes back
// to the system clock.
void SetTimerClock(std::function<QDateTime()> clock);
QDateTime TimerClockNow();

enum class BackupSchedule { Off, NotDue, Due, UnreadableHour };

// The time of day in AccOpt HOUR: "8:30", "08:30:00" or a date and time;
// an invalid QTime when it cannot be read.
QTime ParseBackupHour(const QString &text);

// Whether the mailed backup is due at this moment by the account options
// AUTOBACKUP, HOUR, Day, Week with ONE..SEVEN, Month with MONTHDAY. An
// empty or unreadable HOUR gives UnreadableHour: the schedule does not run.
BackupSchedule MailBackupSchedule(const Pkg &accountOptions, const QDateTime &now);

// The query that keeps the connection alive.
QString KeepAliveQuery();

// Today as the reminder form writes it into [Version] NotHintDay.
QString HintDayText(const QDate &today);

// The queries of the reminder test, in order.
QStringList ReminderQueries(const QString &shopId);

// Whether the reminder form is to open: not when NotHintDay holds today,
// not unless PopHint is 1, then when one query gives rows (asked in order,
// stopping at the first that does).
bool ReminderDue(const QString &notHintDay, const QDate &today, const Pkg &accountOptions, const QString &shopId,
                 const std::function<bool(const QString &sql)> &returnsRows);

// The operator's notice for an update information file (a "Version=<n>"
// line) naming the files of AppInfo UpdateFile: empty unless the version
// there is newer than ours. The program never downloads or runs an update.
QString UpdateNotice(const QString &informationFile, const QString &currentVersion, const QStringList &files);

// Runs a timer's work unless the same work is still running (a modal form
// it opened keeps the event loop, and the timer, going).
class ReentryGuard {
public:
    bool Run(const std::function<void()> &work);
    bool Busy() const { return busy_; }

private:
    bool busy_ = false;
};
