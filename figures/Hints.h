#pragma once
#include <QDate>
#include <QList>
#include <QString>

// The reminders' rules, without widgets.

// A tab: caption, the grid's dictionary module, and its query (the stock
// warning's for the operator's shop).
struct HintTab {
    const char *caption;
    const char *module;
    const char *query;
};
const QList<HintTab> &HintTabs();
QString HintQuery(const HintTab &tab, const QString &shopId);

// A click on a member reminder's cell: the dial column dials, the SMS
// column texts a mobile of exactly 11 characters; nothing else.
enum class HintAction { None, Dial, Text };
HintAction ActionOfCell(const QString &column, const QString &mobile);

// Config.ini [Version] NotHintDay: today as "yyyyMMdd" while the reminders
// should stay quiet today, else empty.
QString NotHintDayValue(bool quietToday, const QDate &today);
bool QuietToday(const QString &notHintDay, const QDate &today);
