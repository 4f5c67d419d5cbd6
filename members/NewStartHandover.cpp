/*
 * Carries an opening editor's start-up values through a Pkg. ToParam always writes bEdit. The
 * member, the value and the names follow only when editing, and the goods keys only for a
 * per-goods table. FromParam reads every key whatever bEdit says, so a new opening's request comes
 * back with edit false and the other fields as Pkg returns absent keys.
 */
#include "members/NewStartHandover.h"

#include "platform/base/Pkg.h"

namespace {

const QString kOpeningEdit = QStringLiteral("bEdit");
const QString kOpeningMemberId = QStringLiteral("T_L_CLIENT_ID");
const QString kOpeningMemberName = QStringLiteral("T_L_CLIENT_NAME");
const QString kOpeningGoodsId = QStringLiteral("T_L_GOODS_JC_ID");
const QString kOpeningGoodsName = QStringLiteral("T_L_GOODS_JC_NAME");

}   // namespace

void OpeningRequest::ToParam(Pkg &param, const OpeningTable &table) const
{
    // Written as 1 or 0 so that FromParam's comparison with 1 gives back the flag.
    param.Insert(kOpeningEdit, edit ? 1 : 0);
    if (!edit)
        return;
    param.Insert(kOpeningMemberId, memberId);
    param.Insert(table.ParamKey, value);
    param.Insert(kOpeningMemberName, memberName);
    // Only the count table is per goods, so amount and points stop here without goods keys.
    if (!table.PerGoods)
        return;
    param.Insert(kOpeningGoodsId, goodsId);
    param.Insert(kOpeningGoodsName, goodsName);
}

OpeningRequest OpeningRequest::FromParam(const Pkg &param, const OpeningTable &table)
{
    // The braces follow the struct's field order: edit, memberId, memberName, value (under the
    // table's own key), goodsId, goodsName.
    return {param.GetInteger(kOpeningEdit) == 1, param.GetString(kOpeningMemberId), param.GetString(kOpeningMemberName),
            param.GetString(table.ParamKey),     param.GetString(kOpeningGoodsId),  param.GetString(kOpeningGoodsName)};
}
