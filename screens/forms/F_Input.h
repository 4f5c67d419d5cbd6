#pragma once
#include "platform/ui/BaseForm.h"

class MoneyEdit;
class QLabel;
class QLineEdit;

// The input box: one text or number as its InputRequest asks
// (screens/InputHandover.h).
class TfrmF_Input : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_Input(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void btnOkClick();

    QLabel *lblInput;
    QLineEdit *edtInput;
    MoneyEdit *edtInput1;
};
