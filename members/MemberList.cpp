/*
 * Builds the member list's queries and small SQL statements. ClientListQuery and the two condition
 * queries pass the operator's shop rights, and sometimes his own shop, to MakeListQuery.
 * ConditionQuery then appends a CriteriaCondition string. FilterButtons keeps the saved filters
 * whose text parses as criteria, and the SMS helpers collect 11-character mobile numbers.
 */
#include "members/MemberList.h"

#include "members/MemberCriteria.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"
#include "platform/base/SystemRows.h"

namespace {

constexpr int kMobileLength = 11;

ListFindValue OwnShop(const QString &shopId)
{
    return {QStringLiteral("T_L_SHOP_ID"), ListFindValue::Lookup, shopId, {}};
}

// The view restricted to the shops the operator sees, and to his own shop
// when asked, then the criteria's condition.
ListQuery ConditionQuery(const QString &view, const QStringList &viewColumns, const MemberListOperator &who,
                         bool ownShop, const QString &condition)
{
    ListQuerySource source;
    source.module = view;
    source.view = view;
    source.viewColumns = viewColumns;
    source.shopPri = who.shopPri;
    if (ownShop)
        source.finds << OwnShop(who.shopId);
    ListQuery query = MakeListQuery(source);
    // The condition is appended only when MakeListQuery succeeded.
    if (query.Ok())
        query.sql += condition;
    return query;
}

}   // namespace

ListQuery ClientListQuery(ListQuerySource source, const MemberListOperator &who)
{
    // property and goodsHaveShopPri are reset, whatever the caller sent.
    source.property.clear();
    source.goodsHaveShopPri = false;
    source.shopPri = who.shopPri;
    // Operators who are neither admin nor hold the shop-privilege function see only their own
    // shop, put first among the finds.
    if (!who.admin && !who.hasShopPriFunction)
        source.finds.prepend(OwnShop(who.shopId));
    return MakeListQuery(source);
}

ListQuery ClientFilterQuery(const QString &view, const QStringList &viewColumns, const MemberListOperator &who,
                            const QString &condition)
{
    // Saved filters are limited to the operator's own shop, except for the head shop.
    return ConditionQuery(view, viewColumns, who, who.shopId != kHeadShopId, condition);
}

ListQuery ClientSearchQuery(const QString &view, const QStringList &viewColumns, const MemberListOperator &who,
                            const QString &condition)
{
    return ConditionQuery(view, viewColumns, who, false, condition);
}

QList<ClientFilterButton> FilterButtons(const QList<QStringList> &rows)
{
    QList<ClientFilterButton> buttons;
    for (const QStringList &row : rows) {
        const QString name = row.value(0);
        const QString criteria = row.value(1);
        // Rows whose text does not parse are left out and logged by name.
        if (CriteriaFromText(criteria))
            buttons.append({name, criteria});
        else
            LogDataError(QStringLiteral("会员过滤条件无效，未列出：") + name);
    }
    return buttons;
}

QString ClientFiltersSql()
{
    return QStringLiteral("select NAME,FILTERRSQL from T_L_CLIENTFILTER order by seq");
}

QString SetClientStopSql(const QString &id, bool stop)
{
    return QStringLiteral("update T_L_CLIENT set ISSTOP=") + (stop ? QStringLiteral("1") : QStringLiteral("0"))
           + QStringLiteral(" where ID=") + QuotedStr(id);
}

QString ClientStopStateSql(const QString &id)
{
    return QStringLiteral("select ISSTOP from T_L_CLIENT where ID=") + QuotedStr(id);
}

QString SmsMobileList(const QStringList &mobiles)
{
    QString list;
    // Each kept number is followed by a comma, the last one included: two valid numbers give
    // "a,b,".
    for (const QString &mobile : mobiles)
        if (IsSmsMobile(mobile))
            list += mobile + QLatin1Char(',');
    return list;
}

bool IsSmsMobile(const QString &mobile)
{
    // Only the length is checked, not the characters.
    return mobile.length() == kMobileLength;
}
