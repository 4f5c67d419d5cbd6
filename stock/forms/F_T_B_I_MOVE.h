#pragma once
#include "stock/forms/StockBillEditor.h"

// The editor of a new transfer between shops.
class TfrmT_B_I_MOVE : public TfrmStockBillEditor {
    Q_OBJECT
public:
    explicit TfrmT_B_I_MOVE(QWidget *parent = nullptr) : TfrmStockBillEditor(QStringLiteral("T_B_I_MOVE"), parent) { }
};
