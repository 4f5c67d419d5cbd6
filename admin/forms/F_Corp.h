#pragma once
#include "admin/forms/F_OPT.h"

// "公司资料设置": the company values of T_F_CORP, which receipts and SMS
// texts use; thirteen text boxes, nothing beyond the option form.
class TfrmF_Corp : public TfrmF_OPT {
    Q_OBJECT
public:
    explicit TfrmF_Corp(QWidget *parent = nullptr);
};
