/*
 * Loads and saves shop grids, with one row for each shop in T_L_SHOP merged with the rows an owner
 * already has in the shape's table. LoadShopGrid resets the grid to the shape's fields and queries
 * all shops and, for an existing owner, the stored rows. FillShopGrid then builds one record per
 * shop. ShopGridBatch turns the grid back into one SQL text that deletes the owner's rows and
 * inserts one row per grid row.
 */
#include "stock/GoodsMaster.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/Currency.h"
#include "platform/dataset/DataSet.h"

#include <QHash>

namespace {

const QString kShopId = QStringLiteral("T_L_SHOP_ID");

bool FromShop(const QString &field)
{
    // CODE and NAME are taken from the shop row; every other extra column comes from the stored
    // row.
    return field == QLatin1String("CODE") || field == QLatin1String("NAME");
}

// The stored rows by upper-cased shop ID.
QHash<QString, int> StoredRowByShop(DataSet *stored)
{
    QHash<QString, int> byShop;
    if (!stored || !stored->Active())
        return byShop;
    const int shop = stored->FindField(kShopId);
    for (int row = 0; row < stored->RecordCount(); ++row)
        byShop.insert(stored->ValueAt(row, shop).toString().toUpper(), row);
    return byShop;
}

Record ShopRow(const ShopGrid &shape, const QString &ownerId, DataSet &shops, int shopRow, DataSet *stored,
               const QHash<QString, int> &storedByShop)
{
    const QString shopId = shops.ValueAt(shopRow, shops.FindField(QStringLiteral("ID"))).toString();
    // Yields -1 for a shop with no stored row, and that shop's extra columns are then null.
    const int storedRow = storedByShop.value(shopId.toUpper(), -1);
    // Owner and shop fill the first two fields, so the loop starts at index 2, and every shape
    // must list those two columns first.
    Record row{ownerId, shopId};
    for (auto field = shape.fields.begin() + 2; field != shape.fields.end(); ++field) {
        if (FromShop(field->name))
            row.push_back(shops.ValueAt(shopRow, shops.FindField(field->name)));
        else
            row.push_back(storedRow < 0 ? QVariant() : stored->ValueAt(storedRow, stored->FindField(field->name)));
    }
    return row;
}

void FillShopGrid(DataSet &grid, const ShopGrid &shape, const QString &ownerId, DataSet &shops, DataSet *stored)
{
    const QHash<QString, int> byShop = StoredRowByShop(stored);
    std::vector<Record> rows;
    for (int row = 0; row < shops.RecordCount(); ++row)
        rows.push_back(ShopRow(shape, ownerId, shops, row, stored, byShop));
    QString error;
    grid.Load(shape.fields, std::move(rows), error);
}

QString ValueText(const Field &field)
{
    switch (field.DataType()) {
    // Integers go in unquoted, currency as its text from fen, and every other type quoted through
    // QuotedStr.
    case FieldType::Integer:
        return QString::number(field.AsInteger());
    case FieldType::Currency:
        return Currency::FromFen(field.AsCurrency().ToFen()).ToText();
    default:
        return QuotedStr(field.AsString());
    }
}

}   // namespace

bool LoadShopGrid(DataSet &grid, const ShopGrid &shape, const QString &ownerId, bool isNew, QString &errorText)
{
    QString error;
    grid.SetModule(shape.table);
    // Reset first, so a failed query still leaves an empty grid with the right columns.
    grid.Load(shape.fields, {}, error);
    DBPkg shops;
    DBPkg stored;
    shops.SetConn(WorkDB->Conn);
    stored.SetConn(WorkDB->Conn);
    const QString storedQuery = QStringLiteral("select * from %1 where %2=").arg(shape.table, shape.OwnerColumn())
                                + QuotedStr(ownerId);
    // For a new owner the stored query is skipped and stored is passed as null, so every extra
    // column starts null.
    if (!shops.DBSQL(QStringLiteral("select * from T_L_SHOP"), errorText)
        || (!isNew && !stored.DBSQL(storedQuery, errorText)))
        return false;
    FillShopGrid(grid, shape, ownerId, *shops.GetDS(), isNew ? nullptr : stored.GetDS());
    return true;
}

QString ShopGridBatch(const ShopGrid &shape, const QString &ownerId, DataSet &grid, const QStringList &columns)
{
    // The delete runs first, then one insert per row, all in a single text.
    QString batch = QStringLiteral("delete from %1 where %2=").arg(shape.table, shape.OwnerColumn())
                    + QuotedStr(ownerId);
    grid.CheckBrowseMode();
    for (grid.First(); !grid.Eof(); grid.Next()) {
        QStringList values;
        for (const QString &column : columns)
            values << ValueText(grid.FieldByName(column));
        // For owner G1 with two grid rows this appends two inserts, each with a new ID from
        // newid() followed by G1, the shop ID and the remaining column values.
        batch += QStringLiteral(" insert into %1(ID, %2) values(newid(),%3)")
                     .arg(shape.table, columns.join(QStringLiteral(", ")), values.join(QLatin1Char(',')));
    }
    return batch;
}

const ShopGrid &GoodsShopGrid()
{
    static const ShopGrid grid{QStringLiteral("T_L_GOODS_SHOP"),
                               {{QStringLiteral("T_L_GOODS_ID"), FieldType::String, 50},
                                {kShopId, FieldType::String, 50},
                                {QStringLiteral("SHOW"), FieldType::Integer},
                                {QStringLiteral("SHOWSPRICE"), FieldType::Integer},
                                {QStringLiteral("CODE"), FieldType::String, 50},
                                {QStringLiteral("NAME"), FieldType::String, 100},
                                {QStringLiteral("SPRICE"), FieldType::Currency}}};
    return grid;
}

FieldDefs GoodsShopFields()
{
    return GoodsShopGrid().fields;
}

bool LoadGoodsShops(DataSet &grid, const QString &goodsId, bool isNew, QString &errorText)
{
    return LoadShopGrid(grid, GoodsShopGrid(), goodsId, isNew, errorText);
}

QString GoodsShopBatch(const QString &goodsId, DataSet &grid)
{
    return ShopGridBatch(GoodsShopGrid(), goodsId, grid,
                         {GoodsShopGrid().OwnerColumn(), kShopId, QStringLiteral("SHOW"), QStringLiteral("SPRICE"),
                          QStringLiteral("SHOWSPRICE")});
}

QSize GoodsFormSize(int right, int bottom, int buttonPanelHeight, int captionHeight)
{
    // For right 500, bottom 300, panel height 40 and caption height 30, this gives 540 by 430.
    return {right + 40, buttonPanelHeight + bottom + captionHeight + 60};
}
