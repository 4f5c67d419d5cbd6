#pragma once
#include "platform/ui/BaseForm.h"

class QLineEdit;

// "重置会员密码": a new password for the member in Param
// ChangePasswordClientID, which is emptied when the dialog closes.
class TfrmF_ChangeClientPass : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_ChangeClientPass(QWidget *parent = nullptr);
    void done(int result) override;

private:
    void btn2Click();

    QString ClientID;
    QLineEdit *edt1;
    QLineEdit *edt2;
};
