/*
 * Builds the SQL for a member level's shop and goods-type overrides and holds the level form's
 * small checks. LevelOverridesBatch deletes the level's rows in each existing table and inserts
 * the in-memory lists, so saving replaces rather than merges. The other helpers validate a new
 * override, round points values and choose which end boxes are enabled.
 */
#include "members/MemberLevel.h"

#include "platform/base/SqlLiteral.h"

#include <cmath>

namespace {

QString Number(double value)
{
    // Rates are written with up to 15 significant digits, so 0.85 stays 0.85.
    return QString::number(value, 'g', 15);
}

}   // namespace

QString LevelOverridesBatch(const QString &levelId, const LevelOverrideTables &tables, const QList<ShopOverride> &shops,
                            const QList<GoodsTypeOverride> &goodsTypes)
{
    const QString level = QuotedStr(levelId);
    QString batch;
    if (tables.shops) {
        // An empty list still runs the delete, clearing all of the level's overrides in that
        // table.
        batch += QStringLiteral("delete from T_L_CLIENTLEVEL_DETAIL where T_L_CLIENTLEVEL_ID=") + level;
        for (const ShopOverride &shop : shops)
            batch += QStringLiteral(
                         " insert into T_L_CLIENTLEVEL_DETAIL(T_L_CLIENTLEVEL_ID, T_L_SHOP_ID, DISCRATE, JFCOST, "
                         "JFGET) values(")
                     + level + QLatin1Char(',') + QuotedStr(shop.shopId) + QLatin1Char(',') + Number(shop.discRate)
                     + QLatin1Char(',') + QString::number(shop.jfCost) + QLatin1Char(',') + QString::number(shop.jfGet)
                     + QLatin1Char(')');
    }
    if (tables.goodsTypes) {
        batch += QStringLiteral(" delete from T_L_CLIENTLEVEL_GOODSTYPE where T_L_CLIENTLEVEL_ID=") + level;
        for (const GoodsTypeOverride &type : goodsTypes)
            batch += QStringLiteral(
                         " insert into T_L_CLIENTLEVEL_GOODSTYPE(T_L_CLIENTLEVEL_ID, T_L_GOODSTYPE_ID, DISCRATE ) "
                         "values(")
                     + level + QLatin1Char(',') + QuotedStr(type.goodsTypeId) + QLatin1Char(',') + Number(type.discRate)
                     + QLatin1Char(')');
    }
    return batch;
}

QString ShopOverridesSql(const QString &levelId)
{
    return QStringLiteral("SELECT * FROM VIW_T_L_CLIENTLEVEL_DETAIL WHERE T_L_CLIENTLEVEL_ID=") + QuotedStr(levelId);
}

QString GoodsTypeOverridesSql(const QString &levelId)
{
    return QStringLiteral("SELECT * FROM VIW_T_L_CLIENTLEVEL_GOODSTYPE WHERE T_L_CLIENTLEVEL_ID=") + QuotedStr(levelId);
}

OverrideRefusal CheckOverride(const QString &pickedId, double rate, const QStringList &listedIds)
{
    if (pickedId.isEmpty())
        return OverrideRefusal::NoPick;
    // The negated test also refuses NaN.
    if (!(rate > 0))
        return OverrideRefusal::BadRate;
    // Duplicates are found ignoring case.
    if (listedIds.contains(pickedId, Qt::CaseInsensitive))
        return OverrideRefusal::Listed;
    return OverrideRefusal::None;
}

qint64 RoundUpWhole(double value)
{
    // Ceiling: 2.1 gives 3, and -2.5 gives -2.
    return qint64(std::ceil(value));
}

EndBoxes EndBoxesFor(const QString &endType)
{
    const bool fixed = endType == QStringLiteral("指定时间");
    const bool none = endType.isEmpty() || endType == QStringLiteral("永久");
    // "指定时间" enables only the date box, empty or "永久" enables neither, and any other type enables
    // only the quantity box.
    return {!fixed && !none, fixed};
}
