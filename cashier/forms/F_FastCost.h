#pragma once
#include "cashier/forms/MemberMoneyForm.h"

class MoneyEdit;
class QLabel;
class QPlainTextEdit;

// "快速消费": a consumption by amount only, for a member or the walk-in
// customer; with FastZK the member's rate applies to what is checked out.
// One PRO_SAVECOSTAMT call saves it.
class TfrmF_FastCost : public TMemberMoneyForm {
    Q_OBJECT
public:
    explicit TfrmF_FastCost(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void MemberLoaded() override;
    void FocusAfterReadCard() override;

private:
    QWidget *BuildEntry();
    Currency MemberRate() const;
    QString Sale() const;
    void btnOKClick();

    Currency rate = Currency::FromUnits(Currency::UnitsPerWhole);
    MoneyEdit *edtCOSTAMT;
    QPlainTextEdit *mmoCOSTREMARK;
    QLabel *lblInfo;
};
