/*
 * Hands a payment or refund to a pay window, and its result back, through the global Param.
 * OpenPayWindow and OpenPayQuery write the request, show the form modally, and read the outcome
 * once it closes. The form reads the request with FromParam and answers through HandBackTradeNo
 * and ClearPayRefund.
 */
#include "core/shell/PayWindowHandover.h"

#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/Pkg.h"

namespace {

const QString kPayRefund = QStringLiteral("bAlipayReturn");
const QString kPayTradeNo = QStringLiteral("TradeNo");
const QString kPayAmount = QStringLiteral("Amt");
const QString kPayTitle = QStringLiteral("Title");
const QString kPayUserKey = QStringLiteral("UserKey");
const QString kPayLastTradeNo = QStringLiteral("LastTradeNo");
const QString kPayService = QStringLiteral("PayService");

// Callers hand the amount as text; a number is read too.
Currency PayAmountOf(const Pkg &param)
{
    Currency amount;
    // The amount is parsed as text first. Only if that fails is it read as a float and converted,
    // which covers a caller that stored a number.
    if (!Currency::Parse(param.GetString(kPayAmount), amount))
        amount = Currency::FromDouble(param.GetFloat(kPayAmount));
    return amount;
}

}   // namespace

void PayWindowRequest::ToParam(Pkg &param) const
{
    param.Insert(kPayRefund, refund);
    param.Insert(kPayTradeNo, tradeNo);
    param.Insert(kPayAmount, amt.ToText());
    // Title is written only when one is given; otherwise whatever Title already holds stays in
    // Param.
    if (title)
        param.Insert(kPayTitle, *title);
    // A refund writes no UserKey or LastTradeNo, so those keys keep their earlier values.
    if (refund)
        return;
    param.Insert(kPayUserKey, userKey);
    param.Insert(kPayLastTradeNo, lastTradeNo);
}

PayWindowRequest PayWindowRequest::FromParam(const Pkg &param)
{
    return {param.GetBool(kPayRefund),  param.GetString(kPayTradeNo), PayAmountOf(param),
            param.GetString(kPayTitle), param.GetString(kPayUserKey), param.GetString(kPayLastTradeNo)};
}

void HandBackTradeNo(Pkg &param, const QString &tradeNo)
{
    param.Insert(kPayTradeNo, tradeNo);
}

void ClearPayRefund(Pkg &param)
{
    param.Insert(kPayRefund, false);
}

PayWindowOutcome OpenPayWindow(const QString &formClass, const PayWindowRequest &request)
{
    request.ToParam(Param);
    ShowFormModal(formClass);
    // TradeNo is read after the modal form has closed. It holds the number the window handed back,
    // or the request's own number if the window wrote none.
    return {ModalAccepted(), Param.GetString(kPayTradeNo)};
}

void PayQueryRequest::ToParam(Pkg &param) const
{
    param.Insert(kPayService, service);
    param.Insert(kPayTradeNo, tradeNo);
    param.Insert(kPayAmount, amt.ToText());
}

PayQueryRequest PayQueryRequest::FromParam(const Pkg &param)
{
    return {param.GetString(kPayService), param.GetString(kPayTradeNo), PayAmountOf(param)};
}

bool OpenPayQuery(const PayQueryRequest &request)
{
    request.ToParam(Param);
    // The request is in Param before the form opens, so the form's FromParam finds it.
    ShowFormModal(QStringLiteral("TfrmF_PayQuery"));
    return ModalAccepted();
}
