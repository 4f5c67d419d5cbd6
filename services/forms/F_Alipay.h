#pragma once
#include "services/forms/PayWindow.h"

// The Alipay pay window: a payment by scanned code, or the refund of a row.
class TfrmF_Alipay : public TPayWindow {
    Q_OBJECT
public:
    explicit TfrmF_Alipay(QWidget *parent = nullptr);
};
