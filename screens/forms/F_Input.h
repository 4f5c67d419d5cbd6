#pragma once
#include "platform/ui/BaseForm.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;

// The input box: one text or number by Param Caption, Lbl, bNumber,
// bInteger, MustInput and Text; the value comes back in Param Text.
class TfrmF_Input : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_Input(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void btnOkClick();
    bool IsNumber() const;

    QLabel *lblInput;
    QLineEdit *edtInput;
    QDoubleSpinBox *edtInput1;
};
