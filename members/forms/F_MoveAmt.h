/*
 * Declares the stored-value transfer form, which fills the TfrmCardTransfer hooks: the amount
 * check, its refusal text, the balance line and the save statement.
 */
#pragma once
#include "members/forms/CardTransfer.h"

class MoneyEdit;

// "储值转账": stored value moved to another member's card.
class TfrmF_MoveAmt : public TfrmCardTransfer {
    Q_OBJECT
public:
    explicit TfrmF_MoveAmt(QWidget *parent = nullptr);

protected:
    bool AmountPositive() const override;
    QString AmountRefusal() const override { return QStringLiteral("转入金额不正确！"); }
    QString InfoText() const override;
    QString Statement(const QString &newId) override;

private:
    MoneyEdit *edtINAMT;
};
