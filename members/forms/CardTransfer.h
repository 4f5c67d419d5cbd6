#pragma once
#include "members/forms/CardOperation.h"

class QLabel;

// The frame of the two transfers: the receiving member found by card
// number (its ID in the card box's hint), the amount box of the form and the
// giving member's value beside it.
class TfrmCardTransfer : public TfrmCardOperation {
    Q_OBJECT
protected:
    TfrmCardTransfer(const QString &formClass, QWidget *parent);
    // The rows of the transfer with the form's amount box.
    void BuildRows(QLineEdit *amountBox, const QString &amountLabel);
    QString ReceiverId() const;

    bool InputAccepted() override;
    void TakePresets() override;
    virtual bool AmountPositive() const = 0;
    virtual QString AmountRefusal() const = 0;
    virtual QString InfoText() const = 0;

    QLineEdit *edtIN = nullptr;
    QLineEdit *edtINNAME = nullptr;
    QLineEdit *edtREMARK = nullptr;
    QLabel *lblInfo = nullptr;

private:
    void FindReceiver();
    void ForgetReceiver();

    QLineEdit *amountBox_ = nullptr;
};
