#pragma once
#include "admin/forms/F_OPT.h"

// "短信帐号配置": the SMS account, saved only once the gateway's balance
// request has accepted it. The password box is write-only and keeps the
// digest the gateway reads.
class TfrmF_SmsLogin : public TfrmF_OPT {
    Q_OBJECT
public:
    explicit TfrmF_SmsLogin(QWidget *parent = nullptr);

protected:
    void btnOKClick() override;
};
