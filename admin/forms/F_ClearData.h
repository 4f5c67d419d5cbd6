#pragma once
#include "admin/forms/ChoiceForm.h"

// "数据初始化": empties the shop's data by PRO_CLEARDATA and ends the program.
class TfrmF_ClearData : public TfrmChoiceForm {
    Q_OBJECT
public:
    explicit TfrmF_ClearData(QWidget *parent = nullptr);

private:
    void btnOKClick() override;
};
