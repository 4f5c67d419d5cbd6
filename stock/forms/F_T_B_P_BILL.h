#pragma once
#include "stock/forms/StockBillEditor.h"

// The editor of a new goods receipt.
class TfrmT_B_P_BILL : public TfrmStockBillEditor {
    Q_OBJECT
public:
    explicit TfrmT_B_P_BILL(QWidget *parent = nullptr) : TfrmStockBillEditor(QStringLiteral("T_B_P_BILL"), parent) { }
};
