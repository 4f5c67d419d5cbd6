#pragma once
#include "cashier/MemberIdentification.h"
#include "platform/ui/BaseForm.h"

class QCheckBox;
class QLineEdit;

// "请刷卡": identifies the member of an operation by card number, mobile or
// card face number, by IC card, or (goods and quick consumption) as the
// walk-in customer; answers in Param T_L_CLIENT_ID and bSanKe.
class TfrmF_CardInput : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_CardInput(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void btnOKClick();
    void btnICClick();
    void CheckCard();
    void CheckCardID(const QString &id);
    void Answer(const CheckAnswer &answer, const QString &id);
    void Accept(const QString &id);
    void Refuse(const QString &message);

    QLineEdit *edtCODE;
    QCheckBox *chkSK;
    qint64 tt = 0;
};
