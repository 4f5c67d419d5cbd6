#pragma once
#include "platform/ui/BaseForm.h"

class QLineEdit;

// Switches the logged-in operator without restarting the program.
class TfrmF_ReLogin : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_ReLogin(QWidget *parent = nullptr);

private:
    void btnOKClick();

    QLineEdit *edtCODE;
    QLineEdit *edtPassWord;
};
