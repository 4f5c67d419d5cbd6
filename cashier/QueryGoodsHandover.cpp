/*
 * Hands a goods search to the TfrmF_QueryGoods form through keys in the shared Param, shows that
 * form modally and reads back the picked goods IDs. Both the request and the pick go through their
 * ToParam and FromParam pairs, and the picked IDs travel as one comma-joined text.
 */
#include "cashier/QueryGoodsHandover.h"

#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/Pkg.h"

namespace {

const QString kQueryGoodsText = QStringLiteral("Input");
const QString kQueryGoodsLeft = QStringLiteral("SelFormLeft");
const QString kQueryGoodsTop = QStringLiteral("SelFormTop");
const QString kQueryGoodsMember = QStringLiteral("ClientGoods");
const QString kQueryGoodsPointsOnly = QStringLiteral("JFFILTER");
const QString kQueryGoodsPicked = QStringLiteral("GoodsID");

}

void QueryGoodsRequest::ToParam(Pkg &param) const
{
    param.Insert(kQueryGoodsText, text);
    param.Insert(kQueryGoodsTop, at.y());
    param.Insert(kQueryGoodsLeft, at.x());
    // The member key is written only when a member is given.
    if (memberId)
        param.Insert(kQueryGoodsMember, *memberId);
    param.Insert(kQueryGoodsPointsOnly, pointsOnly ? 1 : 0);
}

QueryGoodsRequest QueryGoodsRequest::FromParam(const Pkg &param)
{
    // Points-only is true only for "1" after trimming, and the point is rebuilt from left and top.
    return {param.GetString(kQueryGoodsText),
            QPoint(param.GetInteger(kQueryGoodsLeft), param.GetInteger(kQueryGoodsTop)),
            param.GetString(kQueryGoodsMember), param.GetString(kQueryGoodsPointsOnly).trimmed() == QLatin1String("1")};
}

void QueryGoodsPick::ToParam(Pkg &param) const
{
    param.Insert(kQueryGoodsPicked, goodsIds.join(QLatin1Char(',')));
}

QueryGoodsPick QueryGoodsPick::FromParam(const Pkg &param)
{
    // SkipEmptyParts turns an empty pick into an empty list rather than one empty ID.
    return {param.GetString(kQueryGoodsPicked).split(QLatin1Char(','), Qt::SkipEmptyParts)};
}

std::optional<QStringList> OpenGoodsPicker(const QueryGoodsRequest &request)
{
    request.ToParam(Param);
    ShowFormModal(QStringLiteral("TfrmF_QueryGoods"));
    // JFFILTER goes back to 0 after the form closes, whether it was accepted or not, so the flag
    // does not remain in Param for later readers.
    Param.Insert(kQueryGoodsPointsOnly, 0);
    if (!ModalAccepted())
        return std::nullopt;
    return QueryGoodsPick::FromParam(Param).goodsIds;
}
