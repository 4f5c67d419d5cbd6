#pragma once
#include "services/forms/PaymentReport.h"

// The 微信支付 payments, refunded from the list.
class TfrmF_RPT_WXpay : public TPaymentReport {
    Q_OBJECT
public:
    explicit TfrmF_RPT_WXpay(QWidget *parent = nullptr);
};
