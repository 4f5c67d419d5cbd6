#pragma once
#include "cashier/forms/CostCashDialog.h"

// "结账" with cash, bank card and other only; the member password for a top-up.
class TfrmF_CostCash1 : public TCostCashDialog {
    Q_OBJECT
public:
    explicit TfrmF_CostCash1(QWidget *parent = nullptr);
};
