/*
 * Builds the points clearing list query and the save call for one member. ClearJFQuery fills a
 * list source over the clearing view from the find fields and the types ticked in the tree, and
 * lets MakeListQuery build the base SQL. It then appends the checked points range. SaveClearJFSql
 * derives the change in points from the old and new totals.
 */
#include "members/PointsClearing.h"

#include "core/data/Utils.h"
#include "database/kit/CallText.h"

#include <cmath>

namespace {

const QString kView = QStringLiteral("VIW_T_L_CLIENT_JFCLEAR");

ListFindValue Contains(const QString &column, const QString &text)
{
    return {column, ListFindValue::Text, text, {}};
}

}   // namespace

std::optional<qint64> PointsBound(const QString &text, bool &valid)
{
    // A blank box counts as valid with no bound; text such as "12a" sets valid to false.
    valid = true;
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const qint64 value = text.trimmed().toLongLong(&valid);
    return valid ? std::optional<qint64>(value) : std::nullopt;
}

ListQuery ClearJFQuery(const ClearJFFind &find, const QString &shopPri)
{
    ListQuerySource source;
    source.module = kView;
    source.view = kView;
    source.viewColumns = {QStringLiteral("ID"),
                          QStringLiteral("CODE"),
                          QStringLiteral("NAME"),
                          QStringLiteral("MOBILE"),
                          QStringLiteral("JF"),
                          QStringLiteral("T_L_SHOP_ID"),
                          QStringLiteral("T_L_CLIENTTYPE_ID")};
    source.treeField = QStringLiteral("T_L_CLIENTTYPE_ID");
    source.treeIds = find.typeIds;
    source.finds = {Contains(QStringLiteral("CODE"), find.code), Contains(QStringLiteral("NAME"), find.name),
                    Contains(QStringLiteral("MOBILE"), find.mobile)};
    source.shopPri = shopPri;
    ListQuery query = MakeListQuery(source);
    bool fromValid = false;
    bool toValid = false;
    const std::optional<qint64> from = PointsBound(find.pointsFrom, fromValid);
    const std::optional<qint64> to = PointsBound(find.pointsTo, toValid);
    // Bound errors are checked before the base query's own error, so a bad bound is reported even
    // when ShopPri is broken too.
    if (!fromValid || !toValid)
        return {{}, QStringLiteral("积分范围请输入整数！")};
    if (!query.Ok())
        return query;
    // ISNULL counts missing points as 0, so a member without points matches any range that
    // includes 0.
    if (from)
        query.sql += QStringLiteral(" and ISNULL(JF,0)>=") + QString::number(*from);
    if (to)
        query.sql += QStringLiteral(" and ISNULL(JF,0)<=") + QString::number(*to);
    return query;
}

QString SaveClearJFSql(const ClearJFCall &call)
{
    // Old points are rounded to the nearest whole. For example, 12.6 becomes 13, and with new
    // points 0 the @JF change is -13.
    const qint64 oldPoints = qint64(std::llround(call.oldPoints));
    return Procedure::CallText(Procedure::kSaveClearJf)
        .Head(call.id, call.memberId, call.shopId, call.userId)
        .Whole("@OLDJF", oldPoints)
        .Whole("@NEWJF", call.newPoints)
        .Whole("@JF", call.newPoints - oldPoints)
        .Text("@REMARK", QStringLiteral("积分清零操作"))
        .Sql();
}
