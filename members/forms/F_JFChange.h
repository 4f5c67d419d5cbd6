#pragma once
#include "members/forms/CardOperation.h"

class WholeNumberEdit;

// "会员积分调整": the member's points corrected by a signed number, with a
// receipt and the WeChat notice of members bound to an account.
class TfrmF_JFChange : public TfrmCardOperation {
    Q_OBJECT
public:
    explicit TfrmF_JFChange(QWidget *parent = nullptr);

protected:
    void TakePresets() override;
    QString Statement(const QString &newId) override;
    void AfterSave(const QString &newId) override;

private:
    WholeNumberEdit *edtNOWJF;
    WholeNumberEdit *edtCHANGEJF;
    WholeNumberEdit *edtLASTJF;
    QLineEdit *edtREMARK;
};
