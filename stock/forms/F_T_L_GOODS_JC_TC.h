#pragma once
#include "screens/forms/BaseEdit.h"

class ButtonEdit;
class GridView;
class QSpinBox;

// The count package's editor, a fixed layout: number, name and price, and
// the package's lines (a count goods once, with its counts) entered below.
// The package and its lines are saved together or not at all.
class TfrmF_T_L_GOODS_JC_TC : public TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmF_T_L_GOODS_JC_TC(QWidget *parent = nullptr);

protected:
    void MakeControl() override { }
    void SetPosition() override { }
    void MakeLabel() override { }
    bool CheckSaveSelf() override;
    void SetValueSelf() override;
    bool SaveRecordData(QString &errorText) override;
    void btnOKClick() override;
    void showEvent(QShowEvent *event) override;

private:
    void MakeFixedLayout();
    void FormShow();
    void btnAddClick();
    void mnuDeleteClick();

    ButtonEdit *edtT_L_GOODS_JC = nullptr;
    QSpinBox *edtTIMES = nullptr;
    GridView *grdDetail = nullptr;
    DBPkg *pData1 = nullptr;
    bool shown_ = false;
};
