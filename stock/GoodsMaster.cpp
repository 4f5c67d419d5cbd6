#include "stock/GoodsMaster.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/Utils.h"
#include "platform/dataset/Currency.h"
#include "platform/dataset/DataSet.h"

#include <QHash>

namespace {

struct StoredValues {
    QVariant show;
    QVariant showSPrice;
    QVariant sPrice;
};

QHash<QString, StoredValues> StoredByShop(DataSet *stored)
{
    QHash<QString, StoredValues> byShop;
    if (!stored || !stored->Active())
        return byShop;
    const int shop = stored->FindField(QStringLiteral("T_L_SHOP_ID"));
    const int show = stored->FindField(QStringLiteral("SHOW"));
    const int showSPrice = stored->FindField(QStringLiteral("SHOWSPRICE"));
    const int sPrice = stored->FindField(QStringLiteral("SPRICE"));
    for (int row = 0; row < stored->RecordCount(); ++row)
        byShop.insert(stored->ValueAt(row, shop).toString().toUpper(),
                      {stored->ValueAt(row, show), stored->ValueAt(row, showSPrice), stored->ValueAt(row, sPrice)});
    return byShop;
}

QString IntegerText(DataSet &grid, const QString &field)
{
    return QString::number(grid.FieldByName(field).AsInteger());
}

QString FenText(DataSet &grid)
{
    return Currency::FromFen(grid.FieldByName(QStringLiteral("SPRICE")).AsCurrency().ToFen()).ToText();
}

}  // namespace

FieldDefs GoodsShopFields()
{
    return {{QStringLiteral("T_L_GOODS_ID"), FieldType::String, 50},
            {QStringLiteral("T_L_SHOP_ID"), FieldType::String, 50},
            {QStringLiteral("SHOW"), FieldType::Integer},
            {QStringLiteral("SHOWSPRICE"), FieldType::Integer},
            {QStringLiteral("CODE"), FieldType::String, 50},
            {QStringLiteral("NAME"), FieldType::String, 100},
            {QStringLiteral("SPRICE"), FieldType::Currency}};
}

void FillGoodsShops(DataSet &grid, const QString &goodsId, DataSet &shops, DataSet *stored)
{
    const QHash<QString, StoredValues> byShop = StoredByShop(stored);
    const int id = shops.FindField(QStringLiteral("ID"));
    const int code = shops.FindField(QStringLiteral("CODE"));
    const int name = shops.FindField(QStringLiteral("NAME"));
    std::vector<Record> rows;
    for (int row = 0; row < shops.RecordCount(); ++row) {
        const QString shopId = shops.ValueAt(row, id).toString();
        const StoredValues values = byShop.value(shopId.toUpper());
        rows.push_back({goodsId, shopId, values.show, values.showSPrice, shops.ValueAt(row, code),
                        shops.ValueAt(row, name), values.sPrice});
    }
    QString error;
    grid.Load(GoodsShopFields(), std::move(rows), error);
}

bool LoadShopGrid(DataSet &grid, const FieldDefs &fields, const QString &storedQuery, bool isNew,
                  const std::function<void(DataSet &shops, DataSet *stored)> &fill, QString &errorText)
{
    QString error;
    grid.Load(fields, {}, error);
    DBPkg shops;
    DBPkg stored;
    shops.SetConn(WorkDB->Conn);
    stored.SetConn(WorkDB->Conn);
    if (!shops.DBSQL(QStringLiteral("select * from T_L_SHOP"), errorText)
        || (!isNew && !stored.DBSQL(storedQuery, errorText)))
        return false;
    fill(*shops.GetDS(), isNew ? nullptr : stored.GetDS());
    return true;
}

bool LoadGoodsShops(DataSet &grid, const QString &goodsId, bool isNew, QString &errorText)
{
    return LoadShopGrid(
        grid, GoodsShopFields(), QStringLiteral("select * from T_L_GOODS_SHOP where T_L_GOODS_ID=") + QuotedStr(goodsId),
        isNew, [&](DataSet &shops, DataSet *stored) { FillGoodsShops(grid, goodsId, shops, stored); }, errorText);
}

QString GoodsShopBatch(const QString &goodsId, DataSet &grid)
{
    QString batch = QStringLiteral("delete from T_L_GOODS_SHOP where T_L_GOODS_ID=") + QuotedStr(goodsId);
    grid.CheckBrowseMode();
    for (grid.First(); !grid.Eof(); grid.Next())
        batch += QStringLiteral(" insert into T_L_GOODS_SHOP(ID, T_L_GOODS_ID, T_L_SHOP_ID, SHOW, SPRICE, SHOWSPRICE) "
                                "values(newid(),")
                 + QuotedStr(grid.FieldByName(QStringLiteral("T_L_GOODS_ID")).AsString()) + QLatin1Char(',')
                 + QuotedStr(grid.FieldByName(QStringLiteral("T_L_SHOP_ID")).AsString()) + QLatin1Char(',')
                 + IntegerText(grid, QStringLiteral("SHOW")) + QLatin1Char(',') + FenText(grid) + QLatin1Char(',')
                 + IntegerText(grid, QStringLiteral("SHOWSPRICE")) + QLatin1Char(')');
    return batch;
}

QSize GoodsFormSize(int right, int bottom, int buttonPanelHeight, int captionHeight)
{
    return {right + 40, buttonPanelHeight + bottom + captionHeight + 60};
}
