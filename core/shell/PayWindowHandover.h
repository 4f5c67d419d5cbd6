#pragma once
#include "platform/dataset/Currency.h"

#include <QString>

#include <optional>

class Pkg;

// The pay windows of the three services (TfrmF_Alipay, TfrmF_WXPay,
// TfrmF_PavlenPay) and the pay query TfrmF_PayQuery, opened by the
// checkouts and the payment reports.

// One payment or one refund (bAlipayReturn).
struct PayWindowRequest {
    bool refund = false;   // bAlipayReturn
    QString tradeNo;   // TradeNo
    Currency amt;   // Amt, handed as text
    std::optional<QString> title;   // Title, left as it is when not given
    QString userKey;   // UserKey, the customer's pay code; a payment's only
    QString lastTradeNo;   // LastTradeNo, the opener's earlier attempt, settled first; a payment's only
    void ToParam(Pkg &param) const;
    static PayWindowRequest FromParam(const Pkg &param);
};

// The window's writes as it ends: a payment's trade number in use goes back
// in TradeNo, paid or not, and bAlipayReturn is cleared on closing.
void HandBackTradeNo(Pkg &param, const QString &tradeNo);
void ClearPayRefund(Pkg &param);

struct PayWindowOutcome {
    bool done = false;   // paid or refunded
    QString tradeNo;   // the number the payment went out under
};

// Opens the pay window with the request; whether it went through and the
// trade number it used.
PayWindowOutcome OpenPayWindow(const QString &formClass, const PayWindowRequest &request);

// The manual query of a payment: the service's journal name (PayService),
// TradeNo and Amt.
struct PayQueryRequest {
    QString service;
    QString tradeNo;
    Currency amt;
    void ToParam(Pkg &param) const;
    static PayQueryRequest FromParam(const Pkg &param);
};

// Opens TfrmF_PayQuery; whether the payment was found paid.
bool OpenPayQuery(const PayQueryRequest &request);
