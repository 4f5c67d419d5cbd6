#pragma once
#include "platform/ui/BaseForm.h"

class QLineEdit;

// Asks for the administrator's password before dangerous maintenance.
class TfrmF_PassCheck : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_PassCheck(QWidget *parent = nullptr);

private:
    void btnOKClick();

    QLineEdit *edtPass;
};
