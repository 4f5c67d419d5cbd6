// The schedule of the mailed backup, the reminder rule, the update notice
// and the guard that keeps a timer's work from running twice at once.
#include "core/shell/MainTimers.h"

#include <gtest/gtest.h>

namespace {

// Builds a Pkg from key/value pairs. Values are read as UTF-8 so Chinese text and quotes arrive
// intact.
Pkg Options(std::initializer_list<std::pair<const char *, const char *>> values)
{
    Pkg options;
    for (const auto &[key, value] : values)
        options.Insert(QLatin1String(key), QString::fromUtf8(value));
    return options;
}

// 2026-12-13 is a Sunday, 2026-12-14 a Monday.
QDateTime At(const char *text)
{
    // Every argument here has the full date-and-time form, so none parses to an invalid QDateTime.
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// One row per schedule check: the options, the clock reading and the expected result.
struct ScheduleCase {
    const char *name;
    Pkg options;
    const char *now;
    BackupSchedule expected;
};

}

TEST(MailBackupSchedule, DueOnlyAtTheHourOfAScheduledDay)
{
    // Week with SEVEN ticks the day the comment above At names as Sunday.
    const Pkg sundays = Options({{"AUTOBACKUP", "1"}, {"HOUR", "08:30"}, {"Week", "1"}, {"SEVEN", "1"}});
    // HOUR is read as "8:30", "08:30", or a full date-time whose time part alone counts. The
    // backup is due throughout its minute: due at second 59, not due at the next minute. Week with
    // only ONE ticked is not due while Week is 0, and no frequency at all is never due. Empty,
    // unreadable or out-of-range hours give UnreadableHour, which differs from NotDue, and no
    // options give Off.
    const ScheduleCase cases[] = {
        {"switched off", Options({{"AUTOBACKUP", "0"}, {"HOUR", "08:30"}, {"Day", "1"}}), "2026-12-14 08:30:10",
         BackupSchedule::Off},
        {"no options at all", Pkg(), "2026-12-14 08:30:10", BackupSchedule::Off},
        {"daily at the minute", Options({{"AUTOBACKUP", "1"}, {"HOUR", "8:30"}, {"Day", "1"}}), "2026-12-14 08:30:59",
         BackupSchedule::Due},
        {"daily a minute late", Options({{"AUTOBACKUP", "1"}, {"HOUR", "8:30"}, {"Day", "1"}}), "2026-12-14 08:31:00",
         BackupSchedule::NotDue},
        {"daily, other hour", Options({{"AUTOBACKUP", "1"}, {"HOUR", "8:30"}, {"Day", "1"}}), "2026-12-14 20:30:00",
         BackupSchedule::NotDue},
        {"weekly on Sunday", sundays, "2026-12-13 08:30:00", BackupSchedule::Due},
        {"weekly on Monday", sundays, "2026-12-14 08:30:00", BackupSchedule::NotDue},
        {"weekday ticked, week off", Options({{"AUTOBACKUP", "1"}, {"HOUR", "08:30"}, {"Week", "0"}, {"ONE", "1"}}),
         "2026-12-14 08:30:00", BackupSchedule::NotDue},
        {"monthly on its day",
         Options({{"AUTOBACKUP", "1"}, {"HOUR", "1899-12-30 23:05:00"}, {"Month", "1"}, {"MONTHDAY", "14"}}),
         "2026-12-14 23:05:00", BackupSchedule::Due},
        {"monthly on another day",
         Options({{"AUTOBACKUP", "1"}, {"HOUR", "23:05"}, {"Month", "1"}, {"MONTHDAY", "15"}}), "2026-12-14 23:05:00",
         BackupSchedule::NotDue},
        {"no frequency chosen", Options({{"AUTOBACKUP", "1"}, {"HOUR", "23:05"}}), "2026-12-14 23:05:00",
         BackupSchedule::NotDue},
        {"empty hour", Options({{"AUTOBACKUP", "1"}, {"HOUR", ""}, {"Day", "1"}}), "2026-12-14 23:05:00",
         BackupSchedule::UnreadableHour},
        {"unreadable hour", Options({{"AUTOBACKUP", "1"}, {"HOUR", "半夜'; drop table T_L_LOG"}, {"Day", "1"}}),
         "2026-12-14 23:05:00", BackupSchedule::UnreadableHour},
        {"hour out of range", Options({{"AUTOBACKUP", "1"}, {"HOUR", "25:00"}, {"Day", "1"}}), "2026-12-14 01:00:00",
         BackupSchedule::UnreadableHour},
    };
    for (const ScheduleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is checked on its own, so MailBackupSchedule depends only on its two
        // arguments.
        EXPECT_EQ(MailBackupSchedule(c.options, At(c.now)), c.expected);
    }
}

TEST(ReminderRule, NotHintDayOfTodaySuppressesIt)
{
    const QDate today(2026, 12, 14);
    const Pkg popHint = Options({{"PopHint", "1"}});
    QStringList asked;
    // Returns rows only for the reservation query and records every query asked, so the count
    // shows how far the checks went.
    const auto onlyReservations = [&](const QString &sql) {
        asked << sql;
        return sql.contains(QStringLiteral("VIW_T_L_RESERVE_TODAY"));
    };
    // The saved no-hint day equals HintDayText(today), so no query runs at all.
    EXPECT_FALSE(ReminderDue(QStringLiteral("20261214"), today, popHint, QStringLiteral("-1"), onlyReservations));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_TRUE(ReminderDue(QStringLiteral("20261213"), today, popHint, QStringLiteral("-1"), onlyReservations));
    // With another day saved, the checks run in order until the reservation query returns rows,
    // which is the fourth.
    EXPECT_EQ(asked.size(), 4);
    // PopHint 0 turns the reminder off. The last check shows that queries returning no rows give
    // false.
    EXPECT_FALSE(ReminderDue(QString(), today, Options({{"PopHint", "0"}}), QStringLiteral("-1"), onlyReservations));
    EXPECT_FALSE(ReminderDue(QString(), today, popHint, QStringLiteral("-1"), [](const QString &) { return false; }));
    EXPECT_EQ(HintDayText(today), QStringLiteral("20261214"));
}

TEST(ReminderRule, StopsAtTheFirstQueryWithRowsAndQuotesTheShop)
{
    QStringList asked;
    EXPECT_TRUE(ReminderDue(QString(), QDate(2026, 12, 14), Options({{"PopHint", "1"}}), QStringLiteral("o'shop"),
                            [&](const QString &sql) {
                                asked << sql;
                                // The third query is the first to return rows, so the checks stop
                                // there. The shop ID is quoted with its apostrophe doubled.
                                return sql.startsWith(QStringLiteral("exec PRO_JXC_QTYWARN"));
                            }));
    EXPECT_EQ(asked, (QStringList{"exec PRO_HINT_GETBIRTHDAY", "exec PRO_HINT_GETENDDATE",
                                  "exec PRO_JXC_QTYWARN 'o''shop',NULL,NULL"}));
}

TEST(UpdateNotice, OnlyANewerVersionIsAnnounced)
{
    // The listed files must appear in the notice text.
    const QStringList files = {QStringLiteral("tessvik"), QStringLiteral("Skins.zip")};
    // An equal version, an older one, empty text or text without a Version line all give an empty
    // notice.
    EXPECT_TRUE(UpdateNotice(QStringLiteral("Version=0.1\n"), QStringLiteral("0.1"), files).isEmpty());
    EXPECT_TRUE(UpdateNotice(QStringLiteral("Version=0.0.9"), QStringLiteral("0.1"), files).isEmpty());
    EXPECT_TRUE(UpdateNotice(QString(), QStringLiteral("0.1"), files).isEmpty());
    EXPECT_TRUE(UpdateNotice(QStringLiteral("<html>not found</html>"), QStringLiteral("0.1"), files).isEmpty());
    // The key matches in any case, with spaces around "=", among other lines ending in CRLF.
    const QString notice = UpdateNotice(QStringLiteral("Name=x\r\nversion = 0.2.1\r\n"), QStringLiteral("0.1"), files);
    EXPECT_TRUE(notice.contains(QStringLiteral("0.2.1")));
    EXPECT_TRUE(notice.contains(QStringLiteral("Skins.zip")));
}

TEST(ReentryGuard, WorkDoesNotStackWhileItRuns)
{
    ReentryGuard guard;
    int runs = 0;
    bool innerRan = true;
    // The inner Run comes while the outer work is still running. It returns false and its work
    // does not run, so runs stays 1.
    EXPECT_TRUE(guard.Run([&] {
        ++runs;
        // A tick that comes while the work waits in a modal form.
        innerRan = guard.Run([&] { ++runs; });
    }));
    EXPECT_FALSE(innerRan);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(guard.Busy());
    // The exception passes out of Run, and the guard is free again afterwards, as the next Run
    // returning true shows.
    EXPECT_THROW(guard.Run([] { throw std::runtime_error("failed"); }), std::runtime_error);
    EXPECT_TRUE(guard.Run([&] { ++runs; }));
    EXPECT_EQ(runs, 2);
}
