#pragma once
#include "stock/forms/StockBillEditor.h"

// The editor of a new stock adjustment.
class TfrmT_B_I_CHANGE : public TfrmStockBillEditor {
    Q_OBJECT
public:
    explicit TfrmT_B_I_CHANGE(QWidget *parent = nullptr) : TfrmStockBillEditor(QStringLiteral("T_B_I_CHANGE"), parent)
    {
    }
};
