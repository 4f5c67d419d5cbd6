#pragma once
#include "platform/ui/BaseForm.h"

class QLineEdit;

// "撤销单据备注": the reason for cancelling a bill, in Param CancelRemark.
// Opening empties CancelRemark, so a cancelled dialog never hands on the
// remark of an earlier bill.
class TfrmF_CancelBillRemark : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_CancelBillRemark(QWidget *parent = nullptr);

private:
    void btnOKClick();

    QLineEdit *edtRemark;
};
