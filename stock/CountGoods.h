#pragma once
#include "platform/dataset/FieldDef.h"

#include <QString>

class DataSet;

// The count goods editor's shop rows and checks, and the package editor's.

// The per-shop grid: T_L_GOODS_JC_ID, T_L_SHOP_ID, SHOW, CODE, NAME, JF.
FieldDefs CountGoodsShopFields();

// One row per shop (rows of T_L_SHOP, in their order) with the goods' stored
// SHOW and JF of that shop (matched without regard to case; blank without a
// stored row).
void FillCountGoodsShops(DataSet &grid, const QString &goodsId, DataSet &shops, DataSet *stored);

// Reads the shops and, for a stored goods, its shop rows through WorkDB and
// fills the grid. False with the reason when a read fails; the grid is then
// empty and must not replace the stored rows.
bool LoadCountGoodsShops(DataSet &grid, const QString &goodsId, bool isNew, QString &errorText);

// The batch that replaces the goods' shop rows: the delete, then one insert
// per grid row in grid order, SHOW and JF as whole numbers (blank is 0).
QString CountGoodsShopBatch(const QString &goodsId, DataSet &grid);

// The first refusal of the rules in their order: a rule without a name, a
// count not above 0; empty when all may be saved.
QString CountRuleRefusal(DataSet &rules);

// The first refusal of a package's lines: a line without goods, counts not
// above 0; empty when all may be saved.
QString PackageLineRefusal(DataSet &lines);
// Whether the package's lines already hold the goods (letter case ignored).
bool PackageHoldsGoods(DataSet &lines, const QString &goodsId);

// Every line's MID := the master's ID.
void StampMasterId(DataSet &lines, const QString &masterId);
