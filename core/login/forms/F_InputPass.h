#pragma once
#include "platform/ui/BaseForm.h"

class QLineEdit;

// The screen lock: opens only with the logged-in operator's or the
// administrator's password and cannot be closed otherwise.
class TfrmF_InputPass : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_InputPass(QWidget *parent = nullptr);

    void done(int result) override;

private:
    void btnOKClick();

    bool bCanClose = false;
    QLineEdit *edtPass;
};
