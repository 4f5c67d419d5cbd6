#pragma once
#include "platform/dataset/FieldDef.h"

#include <QSize>
#include <functional>
#include <QString>

class DataSet;

// The per-shop settings of a goods item, as the goods form's shop grid holds
// them: one row per existing shop with T_L_GOODS_ID, T_L_SHOP_ID, SHOW,
// SHOWSPRICE, CODE, NAME and SPRICE.

FieldDefs GoodsShopFields();

// Fills the grid with one row per shop (rows of T_L_SHOP, in their order),
// each with the goods item's stored SHOW, SHOWSPRICE and SPRICE of that
// shop (blank without a stored row); stored rows of removed shops are left
// out, so the next save drops them.
void FillGoodsShops(DataSet &grid, const QString &goodsId, DataSet &shops, DataSet *stored);

// Empties the grid with its fields, reads every shop and, unless isNew, the
// stored shop rows of the query through WorkDB's connection, and lets fill
// make the rows. False with the reason when a read fails; the grid is then
// empty.
bool LoadShopGrid(DataSet &grid, const FieldDefs &fields, const QString &storedQuery, bool isNew,
                  const std::function<void(DataSet &shops, DataSet *stored)> &fill, QString &errorText);

// Reads the shops and, for a stored goods item, its shop rows through
// WorkDB and fills the grid. False with the reason when a read fails; the
// grid is then empty.
bool LoadGoodsShops(DataSet &grid, const QString &goodsId, bool isNew, QString &errorText);

// The batch that replaces the goods item's shop rows: the delete, then one
// insert per grid row in grid order, empty values written as 0, the price
// to the fen.
QString GoodsShopBatch(const QString &goodsId, DataSet &grid);

// The goods form's size from the extent of its generated controls: the
// edit form's size with room for the tab headers.
QSize GoodsFormSize(int right, int bottom, int buttonPanelHeight, int captionHeight);
