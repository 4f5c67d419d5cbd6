#pragma once
#include "platform/ui/BaseForm.h"

class QLineEdit;

// "会员密码验证": the password of the checkout's member (its CheckoutRequest), checked by
// the database; ModalResult 1 when it matched.
class TfrmF_CheckClientPass : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_CheckClientPass(QWidget *parent = nullptr);

private:
    void doCheck();

    QString ClientID;
    QLineEdit *edtPassword;
};
