#pragma once
#include "services/forms/PayWindow.h"

// The WeChat Pay pay window: a payment by scanned code, or the refund of a row.
class TfrmF_WXPay : public TPayWindow {
    Q_OBJECT
public:
    explicit TfrmF_WXPay(QWidget *parent = nullptr);
};
