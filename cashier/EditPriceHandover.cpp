/*
 * Hands a sale line's three prices to the price dialog through the global Param under fixed keys,
 * and reads them back after an accepted modal run.
 */
#include "cashier/EditPriceHandover.h"

#include "cashier/CheckoutModel.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/Pkg.h"

namespace {

const QString kEditPriceOriginal = QStringLiteral("SCRPRICE");
const QString kEditPriceRate = QStringLiteral("DISCRATE");
const QString kEditPricePrice = QStringLiteral("PRICE");

}

void EditPriceValues::ToParam(Pkg &param) const
{
    // The prices are stored as Currency variants. FromParam reads them back through PkgCurrency,
    // which also accepts exact text or a double.
    param.Insert(kEditPriceOriginal, QVariant::fromValue(scrPrice));
    param.Insert(kEditPriceRate, QVariant::fromValue(discRate));
    param.Insert(kEditPricePrice, QVariant::fromValue(price));
}

EditPriceValues EditPriceValues::FromParam(const Pkg &param)
{
    return {PkgCurrency(param, kEditPriceOriginal), PkgCurrency(param, kEditPriceRate),
            PkgCurrency(param, kEditPricePrice)};
}

std::optional<EditPriceValues> EditPrices(const EditPriceValues &line)
{
    // Param is filled before ShowFormModal. When the dialog is not accepted, nothing is returned
    // and Param still holds the prices written here.
    line.ToParam(Param);
    ShowFormModal(QStringLiteral("TfrmF_EditPrice"));
    if (!ModalAccepted())
        return std::nullopt;
    return EditPriceValues::FromParam(Param);
}
