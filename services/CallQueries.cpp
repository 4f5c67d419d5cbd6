/*
 * Builds the SQL text of the phone windows from operator input, appending each condition as an "
 * and ..." clause after a "where 1=1" base so any subset of filters can be joined without tracking
 * which clause came first. Typed text reaches a statement only through QuotedStr, and LIKE
 * patterns escape '%' and '_' with '!' so typed wildcards match literally. Empty filter fields add
 * nothing, and the shop restriction is appended last, as the caller gives it.
 */
#include "services/CallQueries.h"

#include "platform/base/SqlLiteral.h"

#include <algorithm>

namespace {

// The first entry of CallTypes; CallListQuery adds no type condition for it.
const QString kAllCalls = QStringLiteral("所有通话");

// Typed "%" and "_" match themselves.
QString LiteralPattern(QString text)
{
    // The escape character is doubled first, since doubling it afterwards would also double the
    // '!' that the next two replacements insert. Example: "5%_!" becomes "5!%!_!!".
    text.replace(QLatin1Char('!'), QStringLiteral("!!"));
    text.replace(QLatin1Char('%'), QStringLiteral("!%"));
    return text.replace(QLatin1Char('_'), QStringLiteral("!_"));
}

QString Equals(const QString &column, const QString &value)
{
    // An empty value adds no clause, so an unchosen field filters nothing instead of comparing
    // with an empty value.
    return value.isEmpty() ? QString() : QStringLiteral(" and ") + column + QLatin1Char('=') + QuotedStr(value);
}

QString ShopCondition(const QString &shopPri)
{
    // A blank list adds no restriction; otherwise the text follows "in" unchanged, so it has to be
    // a parenthesised SQL list already.
    return shopPri.trimmed().isEmpty() ? QString() : QStringLiteral(" and T_L_SHOP_ID in ") + shopPri;
}

// A typed day count: blank gives no condition, a whole number of 0 or more
// its value, anything else a refusal.
bool ReadDays(const QString &typed, std::optional<int> &days)
{
    // Cleared first, so a blank or refused entry never leaves an earlier count behind.
    days.reset();
    if (typed.trimmed().isEmpty())
        return true;
    bool ok = false;
    // toInt refuses fractions and letters, so "3.5" or "abc" fail; " 7 " gives 7, while "-1"
    // parses but is refused below.
    const int value = typed.trimmed().toInt(&ok);
    if (!ok || value < 0)
        return false;
    days = value;
    return true;
}

// Birthdays from today to the given days on, not past 31 December, as
// month and day: a date made of this month-day in the birth year fails on
// 29 February.
QString BirthdayWindow(const QDate &today, int days)
{
    // The window stops at year end because month*100+day starts again at the new year: from
    // month-day 1220 with 30 days the end would be 119, and "between 1220 and 119" matches
    // nothing; clipped, the window is 1220 to 1231.
    const QDate yearEnd(today.year(), 12, 31);
    const QDate last = std::min(today.addDays(days), yearEnd);
    const auto monthDay = [](const QDate &date) { return QString::number(date.month() * 100 + date.day()); };
    const QString birthday = QStringLiteral("(month(Birthday)*100+day(Birthday))");
    return QStringLiteral(" and ") + birthday + QStringLiteral(" between ") + monthDay(today) + QStringLiteral(" and ")
           + monthDay(last);
}

}

QString LikeCondition(const QString &column, const QString &text)
{
    if (text.trimmed().isEmpty())
        return {};
    return QStringLiteral(" and ") + column + QStringLiteral(" like ")
           + QuotedStr(QLatin1Char('%') + LiteralPattern(text) + QLatin1Char('%')) + QStringLiteral(" escape '!'");
}

QString EngineDate(const QDate &date)
{
    return QuotedStr(date.toString(QStringLiteral("yyyy-MM-dd")));
}

QStringList CallTypes()
{
    return {kAllCalls, QStringLiteral("呼出通话"), QStringLiteral("已接来电"), QStringLiteral("未接来电")};
}

QString CallListQuery(const CallListFilter &filter, const QString &shopPri)
{
    QString sql = QStringLiteral("select * from VIW_T_L_CALLRECORD where 1=1 ");
    // mid(1) drops the first entry, so it, and any text that is not one of the other three types,
    // adds no condition.
    if (CallTypes().mid(1).contains(filter.callType))
        sql += Equals(QStringLiteral("CALLTYPE"), filter.callType);
    if (filter.from.isValid())
        sql += QStringLiteral(" and BEGINDATE>=") + EngineDate(filter.from);
    // Comparing below the day after "to" keeps every call on the to day, whatever its time of day.
    if (filter.to.isValid())
        sql += QStringLiteral(" and BEGINDATE<") + EngineDate(filter.to.addDays(1));
    sql += LikeCondition(QStringLiteral("NUMBER"), filter.number)
           + LikeCondition(QStringLiteral("T_L_SHOP_NAME"), filter.shopName)
           + LikeCondition(QStringLiteral("CREATEUSER"), filter.operatorName)
           + LikeCondition(QStringLiteral("CODE"), filter.code) + LikeCondition(QStringLiteral("NAME"), filter.name)
           + ShopCondition(shopPri);
    return sql + QStringLiteral(" order by BEGINDATE desc");
}

std::optional<QString> MemberFilterQuery(const QString &view, const MemberFilter &filter, const QString &shopPri,
                                         QString &error)
{
    std::optional<int> birthdayDays, endDays;
    // Both counts are read before any SQL is built, so a single bad entry refuses the whole query
    // with one message.
    if (!ReadDays(filter.birthdayDays, birthdayDays) || !ReadDays(filter.endDateDays, endDays)) {
        error = QStringLiteral("请输入正确的数据！");
        return std::nullopt;
    }
    QString sql = QStringLiteral("select * from ") + view + QStringLiteral(" where 1=1 ");
    sql += Equals(QStringLiteral("T_L_YEWUYUAN_ID"), filter.salesmanId)
           + Equals(QStringLiteral("T_L_CLIENTTYPE_ID"), filter.typeId)
           + Equals(QStringLiteral("T_L_CLIENTLEVEL_ID"), filter.levelId)
           + LikeCondition(QStringLiteral("CODE"), filter.code) + LikeCondition(QStringLiteral("NAME"), filter.name);
    if (birthdayDays)
        sql += BirthdayWindow(filter.today.isValid() ? filter.today : QDate::currentDate(), *birthdayDays);
    // Members whose EndDate lies from now up to the given number of day boundaries ahead; the
    // second clause leaves out those already expired.
    if (endDays)
        sql += QStringLiteral(" and datediff(day,getdate(),EndDate)<=") + QString::number(*endDays)
               + QStringLiteral(" and EndDate>=getdate()");
    sql += Equals(QStringLiteral("T_L_SHOP_ID"), filter.shopId)
           + LikeCondition(QStringLiteral("MOBILE"), filter.mobile);
    // Ticked types are ANDed with any single typeId, so a row has to meet both conditions.
    if (!filter.tickedTypeIds.isEmpty()) {
        QStringList quoted;
        for (const QString &id : filter.tickedTypeIds)
            quoted << QuotedStr(id);
        sql += QStringLiteral(" and T_L_CLIENTTYPE_ID in (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return sql + ShopCondition(shopPri);
}

QString CallerMemberQuery(const QString &number)
{
    // An exact match on either column; the same number stored with different formatting is not
    // found.
    return QStringLiteral("select * from VIW_T_L_CLIENT_CALL where mobile=") + QuotedStr(number)
           + QStringLiteral(" or phone=") + QuotedStr(number);
}

QString CallSmsMobiles(const QStringList &numbers)
{
    QString list;
    QStringList taken;
    for (const QString &number : numbers) {
        // Skips every entry that is not exactly 11 characters long, and every repeat, keeping the
        // order of first appearance: {X, X, Y} gives "X,Y,".
        if (number.size() != 11 || taken.contains(number))
            continue;
        taken << number;
        list += number + QLatin1Char(',');
    }
    return list;
}

// Each ID is quoted separately, so the IDs are compared as text.
QString DeleteCallsSql(const QStringList &ids)
{
    QStringList quoted;
    for (const QString &id : ids)
        quoted << QuotedStr(id);
    return QStringLiteral("delete from T_L_CALLRECORD where ID in (") + quoted.join(QLatin1Char(','))
           + QLatin1Char(')');
}
