#pragma once
#include "platform/dataset/FieldDef.h"

#include <QSize>
#include <QString>
#include <QStringList>

class DataSet;

// A per-shop grid of an owner (a goods item, a count goods): the owner's ID
// in the first field, T_L_SHOP_ID, the shop's CODE and NAME, and every other
// field as the owner's stored row of that shop in `table` holds it.
struct ShopGrid {
    QString table;
    FieldDefs fields;

    const QString &OwnerColumn() const { return fields.front().name; }
};

// Empties the grid with its fields, reads every shop and, unless isNew, the
// owner's stored rows through WorkDB's connection, and fills one row per
// shop (rows of T_L_SHOP, in their order), the stored values matched by shop
// ID without regard to case, blank without a stored row; stored rows of
// removed shops are left out, so the next save drops them. False with the
// reason when a read fails; the grid is then empty and must not replace the
// stored rows.
bool LoadShopGrid(DataSet &grid, const ShopGrid &shape, const QString &ownerId, bool isNew, QString &errorText);

// The batch that replaces the owner's shop rows: the delete, then one insert
// of the columns per grid row in grid order; text quoted, whole numbers with
// blank as 0, money to the fen.
QString ShopGridBatch(const ShopGrid &shape, const QString &ownerId, DataSet &grid, const QStringList &columns);

// The goods item's shop grid: T_L_GOODS_ID, T_L_SHOP_ID, SHOW, SHOWSPRICE,
// CODE, NAME, SPRICE.
const ShopGrid &GoodsShopGrid();
FieldDefs GoodsShopFields();

bool LoadGoodsShops(DataSet &grid, const QString &goodsId, bool isNew, QString &errorText);
QString GoodsShopBatch(const QString &goodsId, DataSet &grid);

// The goods form's size from the extent of its generated controls: the
// edit form's size with room for the tab headers.
QSize GoodsFormSize(int right, int bottom, int buttonPanelHeight, int captionHeight);
