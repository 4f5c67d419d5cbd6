/*
 * Declares the balance form; its three money boxes are set by AdjustmentRows in the constructor,
 * before Start can call TakePresets on them.
 */
#pragma once
#include "members/forms/CardOperation.h"

class MoneyEdit;

// "会员余额调整": the member's balance corrected by a signed amount.
class TfrmF_AmtChange : public TfrmCardOperation {
    Q_OBJECT
public:
    explicit TfrmF_AmtChange(QWidget *parent = nullptr);

protected:
    void TakePresets() override;
    QString MemberRefusal() override;
    QString Statement(const QString &newId) override;

private:
    MoneyEdit *edtNOWAMT;
    MoneyEdit *edtCHANGEAMT;
    MoneyEdit *edtLASTAMT;
    QLineEdit *edtREMARK;
};
