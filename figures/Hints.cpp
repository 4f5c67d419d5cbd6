/*
 * Supplies the reminder tabs and their queries, maps a clicked cell to dialling, texting or
 * nothing, and stores or checks the day on which reminders stay quiet.
 */
#include "figures/Hints.h"

#include "platform/base/SqlLiteral.h"

namespace {

const QList<HintTab> kTabs{
    {"会员生日提醒", "PRO_HINT_GETBIRTHDAY", "exec PRO_HINT_GETBIRTHDAY"},
    {"会员到期提醒", "PRO_HINT_GETBIRTHDAY", "exec PRO_HINT_GETENDDATE"},
    {"库存不足提醒", "RPT_JXC_WARN", "exec PRO_JXC_QTYWARN %1,NULL,NULL"},
    {"预约信息提醒", "T_L_RESERVE", "select * from VIW_T_L_RESERVE_TODAY"},
    {"计次到期提醒", "HINT_T_L_LAST_JC", "EXEC [PRO_HINT_GETJCENDDATE]"},
    {"自定义到期日期", "PRO_HINT_GETSELFDEF4", "EXEC [PRO_HINT_GETSELFDEF4]"},
};

const QString kDayFormat = QStringLiteral("yyyyMMdd");

}   // namespace

const QList<HintTab> &HintTabs()
{
    return kTabs;
}

QString HintQuery(const HintTab &tab, const QString &shopId)
{
    const QString query = QString::fromLatin1(tab.query);
    // Only a query holding the %1 placeholder takes the quoted shop ID, which in this table is the
    // stock warning's; the other queries run unchanged.
    return query.contains(QLatin1String("%1")) ? query.arg(QuotedStr(shopId)) : query;
}

HintAction ActionOfCell(const QString &column, const QString &mobile)
{
    if (column.compare(QLatin1String("DAIL"), Qt::CaseInsensitive) == 0)
        return HintAction::Dial;
    // The 11-character check applies only to the SMS column; the DAIL column dials whatever the
    // mobile holds.
    if (column.compare(QLatin1String("SMS"), Qt::CaseInsensitive) == 0 && mobile.size() == 11)
        return HintAction::Text;
    return HintAction::None;
}

QString NotHintDayValue(bool quietToday, const QDate &today)
{
    return quietToday ? today.toString(kDayFormat) : QString();
}

bool QuietToday(const QString &notHintDay, const QDate &today)
{
    // Quiet only on the stored day: on the next day the formatted date differs, so reminders
    // return without the setting being cleared.
    return notHintDay == today.toString(kDayFormat);
}
