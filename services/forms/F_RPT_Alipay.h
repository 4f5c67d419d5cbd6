#pragma once
#include "services/forms/PaymentReport.h"

// The 支付宝 payments, refunded from the list.
class TfrmF_RPT_Alipay : public TPaymentReport {
    Q_OBJECT
public:
    explicit TfrmF_RPT_Alipay(QWidget *parent = nullptr);
};
