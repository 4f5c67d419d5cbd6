#pragma once
#include <QString>

class DataSet;

// The count goods editor's shop rows and checks, and the package editor's.

// The count goods' shop grid, T_L_GOODS_JC_ID, T_L_SHOP_ID, SHOW, CODE,
// NAME, JF, loaded and saved as every shop grid is.
bool LoadCountGoodsShops(DataSet &grid, const QString &goodsId, bool isNew, QString &errorText);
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
