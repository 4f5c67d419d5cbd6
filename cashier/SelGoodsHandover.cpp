/*
 * Passes data between the cashier and the count and timed goods pickers through the global Param,
 * one fixed key per value. PickCountGoods writes the member before showing TfrmF_SelGoods_JC,
 * while PickTimedItem sends nothing. Both read the pick only when the modal form was accepted, and
 * otherwise give nullopt.
 */
#include "cashier/SelGoodsHandover.h"

#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/Pkg.h"

namespace {

const QString kCountGoodsMember = QStringLiteral("T_L_CLIENT_ID_JC");
const QString kCountGoodsPicked = QStringLiteral("T_L_GOODS_JC_ID");
const QString kTimedItemPicked = QStringLiteral("T_L_GOODS_JS_ID");

}

void CountGoodsRequest::ToParam(Pkg &param) const
{
    param.Insert(kCountGoodsMember, memberId);
}

CountGoodsRequest CountGoodsRequest::FromParam(const Pkg &param)
{
    return {param.GetString(kCountGoodsMember)};
}

void CountGoodsPick::ToParam(Pkg &param) const
{
    param.Insert(kCountGoodsPicked, goodsId);
}

CountGoodsPick CountGoodsPick::FromParam(const Pkg &param)
{
    return {param.GetString(kCountGoodsPicked)};
}

void TimedItemPick::ToParam(Pkg &param) const
{
    param.Insert(kTimedItemPicked, itemId);
}

TimedItemPick TimedItemPick::FromParam(const Pkg &param)
{
    return {param.GetString(kTimedItemPicked)};
}

std::optional<QString> PickCountGoods(const QString &memberId)
{
    CountGoodsRequest{memberId}.ToParam(Param);
    ShowFormModal(QStringLiteral("TfrmF_SelGoods_JC"));
    // A cancelled picker gives nullopt without reading T_L_GOODS_JC_ID.
    if (!ModalAccepted())
        return std::nullopt;
    return CountGoodsPick::FromParam(Param).goodsId;
}

std::optional<QString> PickTimedItem()
{
    // No request is written before TfrmF_SelGoods_JS opens, so this picker gets no member from
    // here.
    ShowFormModal(QStringLiteral("TfrmF_SelGoods_JS"));
    if (!ModalAccepted())
        return std::nullopt;
    return TimedItemPick::FromParam(Param).itemId;
}
