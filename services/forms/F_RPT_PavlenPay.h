#pragma once
#include "services/forms/PaymentReport.h"

// The 移动支付 payments, refunded from the list.
class TfrmF_RPT_PavlenPay : public TPaymentReport {
    Q_OBJECT
public:
    explicit TfrmF_RPT_PavlenPay(QWidget *parent = nullptr);
};
