/*
 * Carries the picked IDs between a picker and its caller through the global Param under the
 * GoodsString key; PickCommissionItems reads them only after the modal picker was accepted.
 */
#include "commission/SelGoodsHandover.h"

#include "commission/Commission.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/Pkg.h"

namespace {

const QString kPickedItems = QStringLiteral("GoodsString");

}   // namespace

void PickedItems::ToParam(Pkg &param) const
{
    param.Insert(kPickedItems, JoinGoodsString(ids));
}

PickedItems PickedItems::FromParam(const Pkg &param)
{
    return {SplitGoodsString(param.GetString(kPickedItems))};
}

std::optional<QStringList> PickCommissionItems(const QString &pickerClass)
{
    ShowFormModal(pickerClass);
    if (!ModalAccepted())
        return std::nullopt;
    return PickedItems::FromParam(Param).ids;
}
