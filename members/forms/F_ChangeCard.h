#pragma once
#include "members/forms/CardOperation.h"

class QCheckBox;
class WholeNumberEdit;

// "会员挂失/换卡": the member found by the old card number moves to a new
// number and face number for a fee; the old numbers may be kept out of use.
class TfrmF_ChangeCard : public TfrmCardOperation {
    Q_OBJECT
public:
    explicit TfrmF_ChangeCard(QWidget *parent = nullptr);

protected:
    void FindFirstMember() override;
    void ReadCardClick() override;
    bool InputAccepted() override;
    QString Statement(const QString &newId) override;

private:
    void FindOldCard();
    void ShowMemberRow(bool shown);
    bool NumbersFree();
    bool NotLost(const QString &number, const QString &refusal, QWidget *box);

    QLineEdit *edtO;
    QLineEdit *edtN;
    QLineEdit *edtCARDBACKNO;
    WholeNumberEdit *edtA;
    QLineEdit *edtREMARK;
    QCheckBox *chkLIMIT;
    QList<QLineEdit *> memberBoxes_;
};
