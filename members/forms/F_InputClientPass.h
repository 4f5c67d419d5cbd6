#pragma once
#include "platform/ui/BaseForm.h"

class QLineEdit;

// "请输入会员卡密码": the member of its InputClientPassRequest types the
// password, checked by the database; ModalResult 1 when it matched. The
// member is emptied from Param when the dialog closes.
class TfrmF_InputClientPass : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_InputClientPass(QWidget *parent = nullptr);
    void done(int result) override;

private:
    void btnOKClick();

    QString ClientID;
    QLineEdit *edtPass;
};
