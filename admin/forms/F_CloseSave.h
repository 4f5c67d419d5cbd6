#pragma once
#include "admin/forms/ChoiceForm.h"

// "退出保存提示": the exit dialog of standalone mode; ModalResult 1 lets the
// program close, 2 keeps it running.
class TfrmF_CloseSave : public TfrmChoiceForm {
    Q_OBJECT
public:
    explicit TfrmF_CloseSave(QWidget *parent = nullptr);

private:
    void btnOKClick() override;
    void BackupAndClose();
};
