#pragma once
#include "cashier/forms/CostCashDialog.h"

// "结账" with the member tenders (stored value, points, e-coupon) besides cash,
// bank card and other.
class TfrmF_CostCash : public TCostCashDialog {
    Q_OBJECT
public:
    explicit TfrmF_CostCash(QWidget *parent = nullptr);
};
