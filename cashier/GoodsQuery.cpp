/*
 * Builds the goods search and picker SQL. A shared condition matches the text against code, name,
 * bar code and FUN_F_GETHZPY of the name. The picker selects from the price source chosen for its
 * member and shop, while the sale's own search returns only IDs from T_L_GOODS. Both append the
 * shop visibility clause when GoodsHaveShopSwitch says the shop's goods use SHOPPRI.
 */
#include "cashier/GoodsQuery.h"

#include "cashier/QueryGoodsHandover.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/GoodsVisibility.h"
#include "platform/base/SqlLiteral.h"
#include "platform/base/SystemRows.h"
#include "platform/dataset/DataSet.h"
#include "screens/ListQuery.h"

namespace {

QString SearchCondition(const QString &text)
{
    // The always-true condition lets the visibility and points clauses append with " and".
    if (text.trimmed().isEmpty())
        return QStringLiteral(" where 1=1");
    // The same quoted pattern is reused for all four LIKE tests, with backslash declared as the
    // LIKE escape character.
    const QString pattern = QuotedStr(ContainsPattern(text)) + QStringLiteral(" escape '\\'");
    return QStringLiteral(" where (CODE LIKE ") + pattern + QStringLiteral(" or NAME LIKE ") + pattern
           + QStringLiteral(" OR BARCODE LIKE ") + pattern + QStringLiteral(" or (dbo.FUN_F_GETHZPY(NAME) like ")
           + pattern + QStringLiteral("))");
}

}   // namespace

QString GoodsPickerSql(const GoodsQueryInput &input)
{
    const PriceSource source = ChoosePriceSource(input.functions, !input.memberId.isEmpty());
    QString sql = QStringLiteral("select * from ") + PriceSourceTable(source, input.memberId, input.shopId)
                  + SearchCondition(input.text);
    if (input.goodsHaveShopSwitch)
        sql += GoodsVisibleInShop(input.shopId);
    // A null CANJF counts as 0, so such goods are filtered out.
    if (input.pointsOnly)
        sql += QStringLiteral(" and ISNULL(CANJF,0)=1");
    return sql;
}

GoodsQueryInput PickerInputFromParam()
{
    const QueryGoodsRequest request = QueryGoodsRequest::FromParam(Param);
    GoodsQueryInput input;
    input.text = request.text;
    // A request without a member gives an empty ID, so ChoosePriceSource sees no member.
    input.memberId = request.memberId.value_or(QString());
    input.shopId = AppInfo.GetString(QStringLiteral("T_L_SHOP_ID"));
    input.pointsOnly = request.pointsOnly;
    input.functions = ProbePriceFunctions();
    input.goodsHaveShopSwitch = GoodsHaveShopSwitch(input.shopId);
    return input;
}

bool GoodsHaveShopSwitch(const QString &shopId)
{
    QString error;
    // The head shop short-circuits before any query. A failed dictionary query also gives false.
    return shopId != kHeadShopId
           && WorkDB->DBSQL(QStringLiteral("select COL from T_DD_COL_TABLE where MOD='T_L_GOODS' and COL='SHOPPRI'"),
                            error)
           && WorkDB->GetDS()->RecordCount() > 0;
}

GoodsSaleProbes ProbeGoodsSale(const QString &shopId)
{
    return {ProbePriceFunctions(), GoodsHaveShopSwitch(shopId)};
}

QString GoodsSearchSql(const QString &text, const QString &shopId, bool goodsHaveShopSwitch)
{
    QString sql = QStringLiteral("select ID from T_L_GOODS") + SearchCondition(text);
    if (goodsHaveShopSwitch)
        sql += GoodsVisibleInShop(shopId);
    return sql;
}
