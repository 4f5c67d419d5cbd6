/*
 * Defines the count goods editor's shop grid and the row checks for count rules and package lines.
 * One ShopGrid shape is shared by LoadCountGoodsShops and CountGoodsShopBatch, so loading and
 * saving use the same table and columns. Both refusal checks go through FirstRefusal, which walks
 * the dataset from its first row and stops at the first message.
 */
#include "stock/CountGoods.h"

#include "platform/dataset/DataSet.h"
#include "stock/GoodsMaster.h"

namespace {

// Walks the rows until check gives a refusal.
template <typename Check> QString FirstRefusal(DataSet &rows, Check check)
{
    // Brings the dataset back to browse mode before its cursor is moved.
    rows.CheckBrowseMode();
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString refusal = check(rows);
        // Returning here leaves the cursor on the refused row.
        if (!refusal.isEmpty())
            return refusal;
    }
    return {};
}

const ShopGrid &CountGoodsShopGrid()
{
    // The owner column comes first; the batch writes only owner, shop, SHOW and JF, while CODE and
    // NAME are filled from T_L_SHOP when the grid loads.
    static const ShopGrid grid{QStringLiteral("T_L_GOODS_JC_SHOP"),
                               {{QStringLiteral("T_L_GOODS_JC_ID"), FieldType::String, 50},
                                {QStringLiteral("T_L_SHOP_ID"), FieldType::String, 50},
                                {QStringLiteral("SHOW"), FieldType::Integer},
                                {QStringLiteral("CODE"), FieldType::String, 50},
                                {QStringLiteral("NAME"), FieldType::String, 100},
                                {QStringLiteral("JF"), FieldType::Integer}}};
    return grid;
}

}   // namespace

bool LoadCountGoodsShops(DataSet &grid, const QString &goodsId, bool isNew, QString &errorText)
{
    return LoadShopGrid(grid, CountGoodsShopGrid(), goodsId, isNew, errorText);
}

QString CountGoodsShopBatch(const QString &goodsId, DataSet &grid)
{
    return ShopGridBatch(CountGoodsShopGrid(), goodsId, grid,
                         {CountGoodsShopGrid().OwnerColumn(), QStringLiteral("T_L_SHOP_ID"), QStringLiteral("SHOW"),
                          QStringLiteral("JF")});
}

QString CountRuleRefusal(DataSet &rules)
{
    return FirstRefusal(rules, [](DataSet &rule) {
        if (rule.FieldByName(QStringLiteral("NAME")).AsString().trimmed().isEmpty())
            return QStringLiteral("计次规则名称不能为空！");
        // Zero and negative counts are both refused, -1 as well as 0.
        if (rule.FieldByName(QStringLiteral("NUMBER")).AsInteger() <= 0)
            return QStringLiteral("冲入次数不能为0！");
        return QString();
    });
}

QString PackageLineRefusal(DataSet &lines)
{
    return FirstRefusal(lines, [](DataSet &line) {
        if (line.FieldByName(QStringLiteral("T_L_GOODS_JC_ID")).AsString().trimmed().isEmpty())
            return QStringLiteral("明细商品不能为空！");
        if (line.FieldByName(QStringLiteral("TIMES")).AsInteger() <= 0)
            return QStringLiteral("冲入次数不能为0！");
        return QString();
    });
}

bool PackageHoldsGoods(DataSet &lines, const QString &goodsId)
{
    // Reads by row index without moving the cursor, unlike the refusal checks.
    const int field = lines.FindField(QStringLiteral("T_L_GOODS_JC_ID"));
    for (int row = 0; row < lines.RecordCount(); ++row)
        if (lines.ValueAt(row, field).toString().compare(goodsId, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void StampMasterId(DataSet &lines, const QString &masterId)
{
    const int field = lines.FindField(QStringLiteral("MID"));
    // Each row is edited and posted in turn, and the cursor ends past the last row.
    for (lines.First(); !lines.Eof(); lines.Next()) {
        lines.Edit();
        lines.FieldAt(field).SetValue(masterId);
        lines.Post();
    }
}
