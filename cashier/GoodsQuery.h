#pragma once
#include "cashier/GoodsPricing.h"

#include <QString>

// The goods picker's list query: the price source of the sale, the search
// text over code, name, bar code and the name's pinyin initials, the shop's
// visibility clause and the points filter.
struct GoodsQueryInput {
    QString text;   // blank lists every goods
    QString memberId;   // the picker request's member; empty for none
    QString shopId;   // AppInfo T_L_SHOP_ID
    bool pointsOnly = false;   // the picker request's points filter
    bool goodsHaveShopSwitch = false;   // the column dictionary of T_L_GOODS has SHOPPRI
    PriceFunctions functions;
};

QString GoodsPickerSql(const GoodsQueryInput &input);
// The input of the picker from its request in Param, AppInfo and the
// database's probes.
GoodsQueryInput PickerInputFromParam();
// Whether a shop operator's goods lists honour SHOPPRI (its column is in the
// dictionary of T_L_GOODS); never for the head office "-1".
bool GoodsHaveShopSwitch(const QString &shopId);

// What the goods consumption asks the database once as its window opens, not
// on every scan: the price functions and the shop switch of its shop.
struct GoodsSaleProbes {
    PriceFunctions functions;
    bool goodsHaveShopSwitch = false;
};
GoodsSaleProbes ProbeGoodsSale(const QString &shopId);

// The goods consumption's search: the IDs of the goods whose code, name, bar
// code or name's pinyin initials contain the text, visible in the shop when
// its goods have the shop switch.
QString GoodsSearchSql(const QString &text, const QString &shopId, bool goodsHaveShopSwitch);
