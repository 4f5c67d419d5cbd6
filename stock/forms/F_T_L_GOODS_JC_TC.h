#pragma once
#include "stock/forms/FixedEdit.h"

class ButtonEdit;
class GridView;
class QSpinBox;

// The count package's editor, a fixed layout: number, name and price, and
// the package's lines (a count goods once, with its counts) entered below.
// The package and its lines are saved together or not at all.
class TfrmF_T_L_GOODS_JC_TC : public TfrmLinesEdit {
    Q_OBJECT
public:
    explicit TfrmF_T_L_GOODS_JC_TC(QWidget *parent = nullptr);

protected:
    bool CheckSaveSelf() override;
    void FormShow() override;

private:
    void MakeFixedLayout();
    void btnAddClick();

    ButtonEdit *edtT_L_GOODS_JC = nullptr;
    QSpinBox *edtTIMES = nullptr;
    GridView *grdDetail = nullptr;
};
