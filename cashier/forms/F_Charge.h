#pragma once
#include "cashier/ChargeAmounts.h"
#include "cashier/forms/MemberMoneyForm.h"

class MoneyEdit;
class QLineEdit;

// "会员储值充值": credits the paid amount plus the gift that the top-up
// rules grant for exactly that amount; one PRO_SAVECHARGEAMT call saves it.
class TfrmF_Charge : public TMemberMoneyForm {
    Q_OBJECT
public:
    explicit TfrmF_Charge(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void FocusAfterReadCard() override;

private:
    QWidget *BuildAmounts();
    MoneyEdit *AmountBox(QWidget *owner, const QString &name);
    void ShowAmounts();
    void edtActualAmtChange();
    void edtGiftAMTChange();
    void edtChargeAMTChange();
    bool LevelRefusesCharge() const;
    QString Sale() const;
    void btnOKClick();

    ChargeAmounts amounts;
    MoneyEdit *edtActualAmt;
    MoneyEdit *edtGiftAMT;
    MoneyEdit *edtChargeAMT;
    QLineEdit *edtRemark;
};
