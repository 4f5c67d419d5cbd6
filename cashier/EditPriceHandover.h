#pragma once
#include "platform/dataset/Currency.h"

#include <optional>

class Pkg;

// A sale line's prices, handed to the price dialog TfrmF_EditPrice and back
// as the operator left them (SCRPRICE, DISCRATE, PRICE).
struct EditPriceValues {
    Currency scrPrice;
    Currency discRate;
    Currency price;
    void ToParam(Pkg &param) const;
    static EditPriceValues FromParam(const Pkg &param);
};

// Opens the dialog with the line's prices; the new ones once it was accepted.
std::optional<EditPriceValues> EditPrices(const EditPriceValues &line);
