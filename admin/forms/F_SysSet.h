#pragma once
#include "admin/forms/F_OPT.h"

class QTabWidget;

// "系统设置": the account options of T_F_ACCOPT in nine tabs. OK saves,
// has the main window reload AccOpt and makes the member dictionary follow
// the repeated-mobile option.
class TfrmF_SysSet : public TfrmF_OPT {
    Q_OBJECT
public:
    explicit TfrmF_SysSet(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void btnOKClick() override;

private:
    void BuildOptionsTab();
    void BuildPhoneTab();
    void BuildSmsTab();
    void BuildPasswordTab();
    void BuildPrintTab();
    void BuildSimpleTabs();
    void BuildPaymentTab();
    void FormShow();
    void ApplyShopKind();
    void UpdateMobileRepeat();
    void btnSMSAMTClick();

    QTabWidget *pgc1;
    bool shown_ = false;
};
