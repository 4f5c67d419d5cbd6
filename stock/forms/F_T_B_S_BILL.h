#pragma once
#include "stock/forms/StockBillEditor.h"

// The editor of a new goods issue.
class TfrmT_B_S_BILL : public TfrmStockBillEditor {
    Q_OBJECT
public:
    explicit TfrmT_B_S_BILL(QWidget *parent = nullptr) : TfrmStockBillEditor(QStringLiteral("T_B_S_BILL"), parent) { }
};
