/*
 * Builds the SQL fragment that limits a goods query to the goods a shop may see. Both entry points
 * share GoodsShopClause, which takes the text that completes "T_L_SHOP_ID".
 */
#include "core/data/GoodsVisibility.h"

#include "platform/base/SqlLiteral.h"
#include "platform/base/SystemRows.h"

namespace {

QString GoodsShopClause(const QString &shopCondition)
{
    return QStringLiteral(" and (ISNULL(SHOPPRI,0)=0 OR (ISNULL(SHOPPRI,0)=1 AND ID IN(SELECT T_L_GOODS_ID FROM "
                          "T_L_GOODS_SHOP WHERE T_L_SHOP_ID")
           + shopCondition + QStringLiteral(" AND ISNULL(SHOW,0)=1))) ");
}

}   // namespace

QString GoodsVisibleInShop(const QString &shopId)
{
    // An empty ID or the head shop's ID adds no condition, so the query sees every good.
    if (shopId.isEmpty() || shopId == kHeadShopId)
        return {};
    return GoodsShopClause(QLatin1Char('=') + QuotedStr(shopId));
}

QString GoodsVisibleInShops(const QStringList &shopIds)
{
    if (shopIds.isEmpty())
        return {};
    QStringList quoted;
    for (const QString &id : shopIds)
        quoted << QuotedStr(id);
    // The IDs are quoted one by one and joined, so that a goods row passes when any listed shop
    // shows it.
    return GoodsShopClause(QStringLiteral(" in (") + quoted.join(QLatin1Char(',')) + QLatin1Char(')'));
}
