#pragma once
#include "platform/ui/BaseForm.h"

class QLineEdit;

// Changes the logged-in operator's own password.
class TfrmSetPass : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmSetPass(QWidget *parent = nullptr);

private:
    void btnOKClick();
    // The refusals of the typed passwords; false after a message.
    bool CheckInput();

    QLineEdit *edtPass;
    QLineEdit *edtNewPass;
    QLineEdit *edtRePass;
};
