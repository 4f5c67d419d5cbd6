#pragma once
#include "services/forms/PayWindow.h"

// The Pavlen pay window: a payment by scanned code, or the refund of a row.
class TfrmF_PavlenPay : public TPayWindow {
    Q_OBJECT
public:
    explicit TfrmF_PavlenPay(QWidget *parent = nullptr);
};
