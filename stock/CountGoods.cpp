#include "stock/CountGoods.h"

#include "core/data/Globals.h"
#include "core/data/Utils.h"
#include "platform/dataset/DataSet.h"
#include "stock/GoodsMaster.h"

#include <QHash>

namespace {

// SHOW and JF of the stored rows by upper-cased shop ID.
QHash<QString, QPair<QVariant, QVariant>> StoredByShop(DataSet *stored)
{
    QHash<QString, QPair<QVariant, QVariant>> byShop;
    if (!stored || !stored->Active())
        return byShop;
    const int shop = stored->FindField(QStringLiteral("T_L_SHOP_ID"));
    const int show = stored->FindField(QStringLiteral("SHOW"));
    const int points = stored->FindField(QStringLiteral("JF"));
    for (int row = 0; row < stored->RecordCount(); ++row)
        byShop.insert(stored->ValueAt(row, shop).toString().toUpper(),
                      {stored->ValueAt(row, show), stored->ValueAt(row, points)});
    return byShop;
}

QString WholeText(DataSet &grid, const QString &field)
{
    return QString::number(grid.FieldByName(field).AsInteger());
}

// Walks the rows until check gives a refusal.
template <typename Check> QString FirstRefusal(DataSet &rows, Check check)
{
    rows.CheckBrowseMode();
    for (rows.First(); !rows.Eof(); rows.Next()) {
        const QString refusal = check(rows);
        if (!refusal.isEmpty())
            return refusal;
    }
    return {};
}

}   // namespace

FieldDefs CountGoodsShopFields()
{
    return {{QStringLiteral("T_L_GOODS_JC_ID"), FieldType::String, 50},
            {QStringLiteral("T_L_SHOP_ID"), FieldType::String, 50},
            {QStringLiteral("SHOW"), FieldType::Integer},
            {QStringLiteral("CODE"), FieldType::String, 50},
            {QStringLiteral("NAME"), FieldType::String, 100},
            {QStringLiteral("JF"), FieldType::Integer}};
}

void FillCountGoodsShops(DataSet &grid, const QString &goodsId, DataSet &shops, DataSet *stored)
{
    const auto byShop = StoredByShop(stored);
    const int id = shops.FindField(QStringLiteral("ID"));
    const int code = shops.FindField(QStringLiteral("CODE"));
    const int name = shops.FindField(QStringLiteral("NAME"));
    std::vector<Record> rows;
    for (int row = 0; row < shops.RecordCount(); ++row) {
        const QString shopId = shops.ValueAt(row, id).toString();
        const auto values = byShop.value(shopId.toUpper());
        rows.push_back(
            {goodsId, shopId, values.first, shops.ValueAt(row, code), shops.ValueAt(row, name), values.second});
    }
    QString error;
    grid.Load(CountGoodsShopFields(), std::move(rows), error);
}

bool LoadCountGoodsShops(DataSet &grid, const QString &goodsId, bool isNew, QString &errorText)
{
    return LoadShopGrid(
        grid, CountGoodsShopFields(),
        QStringLiteral("select * from T_L_GOODS_JC_SHOP where T_L_GOODS_JC_ID=") + QuotedStr(goodsId), isNew,
        [&](DataSet &shops, DataSet *stored) { FillCountGoodsShops(grid, goodsId, shops, stored); }, errorText);
}

QString CountGoodsShopBatch(const QString &goodsId, DataSet &grid)
{
    QString batch = QStringLiteral("delete from T_L_GOODS_JC_SHOP where T_L_GOODS_JC_ID=") + QuotedStr(goodsId);
    grid.CheckBrowseMode();
    for (grid.First(); !grid.Eof(); grid.Next())
        batch += QStringLiteral(" insert into T_L_GOODS_JC_SHOP(ID, T_L_GOODS_JC_ID, T_L_SHOP_ID, SHOW, JF) "
                                "values(newid(),")
                 + QuotedStr(grid.FieldByName(QStringLiteral("T_L_GOODS_JC_ID")).AsString()) + QLatin1Char(',')
                 + QuotedStr(grid.FieldByName(QStringLiteral("T_L_SHOP_ID")).AsString()) + QLatin1Char(',')
                 + WholeText(grid, QStringLiteral("SHOW")) + QLatin1Char(',') + WholeText(grid, QStringLiteral("JF"))
                 + QLatin1Char(')');
    return batch;
}

QString CountRuleRefusal(DataSet &rules)
{
    return FirstRefusal(rules, [](DataSet &rule) {
        if (rule.FieldByName(QStringLiteral("NAME")).AsString().trimmed().isEmpty())
            return QStringLiteral("计次规则名称不能为空！");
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
    const int field = lines.FindField(QStringLiteral("T_L_GOODS_JC_ID"));
    for (int row = 0; row < lines.RecordCount(); ++row)
        if (lines.ValueAt(row, field).toString().compare(goodsId, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void StampMasterId(DataSet &lines, const QString &masterId)
{
    const int field = lines.FindField(QStringLiteral("MID"));
    for (lines.First(); !lines.Eof(); lines.Next()) {
        lines.Edit();
        lines.FieldAt(field).SetValue(masterId);
        lines.Post();
    }
}
