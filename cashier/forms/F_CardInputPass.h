#pragma once
#include "platform/ui/BaseForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;

// "请刷卡" with the member's password (the timed-items desk): the card, then
// the password unless the member still has the initial one.
class TfrmF_CardInputPass : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_CardInputPass(QWidget *parent = nullptr);

private:
    void btnOKClick();
    void btnICClick();
    void Refuse(const QString &message);

    QLineEdit *edtCODE;
    QLineEdit *edtPassword;
    QLabel *lblInfo;
    QCheckBox *chkSK;
    QString memberName;
};
