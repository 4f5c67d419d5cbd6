#pragma once
#include <QString>

#include <optional>

class Pkg;

// The pickers of the count and timed goods, TfrmF_SelGoods_JC and
// TfrmF_SelGoods_JS.

// TfrmF_SelGoods_JC lists the count goods of the member (T_L_CLIENT_ID_JC).
struct CountGoodsRequest {
    QString memberId;
    void ToParam(Pkg &param) const;
    static CountGoodsRequest FromParam(const Pkg &param);
};

// The count goods picked (T_L_GOODS_JC_ID).
struct CountGoodsPick {
    QString goodsId;
    void ToParam(Pkg &param) const;
    static CountGoodsPick FromParam(const Pkg &param);
};

// The timed item picked in TfrmF_SelGoods_JS (T_L_GOODS_JS_ID).
struct TimedItemPick {
    QString itemId;
    void ToParam(Pkg &param) const;
    static TimedItemPick FromParam(const Pkg &param);
};

// Open the pickers; the pick once it was accepted.
std::optional<QString> PickCountGoods(const QString &memberId);
std::optional<QString> PickTimedItem();
