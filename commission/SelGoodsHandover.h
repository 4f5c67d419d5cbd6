#pragma once
#include <QStringList>

#include <optional>

class Pkg;

// What the commission template's item pickers (TfrmF_SelGoods and the
// ItemPicker windows) hand back in GoodsString: the picked IDs, joined as
// JoinGoodsString joins them.
struct PickedItems {
    QStringList ids;
    void ToParam(Pkg &param) const;
    static PickedItems FromParam(const Pkg &param);
};

// Opens the picker; the picked IDs once it was accepted.
std::optional<QStringList> PickCommissionItems(const QString &pickerClass);
