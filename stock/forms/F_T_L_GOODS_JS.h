#pragma once
#include "stock/forms/FixedEdit.h"

// The timed item's editor, a fixed layout.
class TfrmF_T_L_GOODS_JS : public TfrmFixedEdit {
    Q_OBJECT
public:
    explicit TfrmF_T_L_GOODS_JS(QWidget *parent = nullptr);

private:
    void MakeFixedLayout();
};
