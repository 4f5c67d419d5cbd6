/*
 * Declares the points transfer form, which fills the TfrmCardTransfer hooks: the amount check, its
 * refusal text, the points line and the save statement.
 */
#pragma once
#include "members/forms/CardTransfer.h"

class WholeNumberEdit;

// "积分转账": points moved to another member's card.
class TfrmF_MoveJF : public TfrmCardTransfer {
    Q_OBJECT
public:
    explicit TfrmF_MoveJF(QWidget *parent = nullptr);

protected:
    bool AmountPositive() const override;
    QString AmountRefusal() const override { return QStringLiteral("转入积分不正确！"); }
    QString InfoText() const override;
    QString Statement(const QString &newId) override;

private:
    WholeNumberEdit *edtINJF;
};
