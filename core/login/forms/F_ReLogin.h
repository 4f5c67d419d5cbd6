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
    // The new operator's own session on the application server; shows a
    // refusal or failure and gives false.
    bool SwitchSession();

    QLineEdit *edtCODE;
    QLineEdit *edtPassWord;
};
