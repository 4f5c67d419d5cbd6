/*
 * Member password check before checkout. The member's id, card code and name come from the
 * CheckoutRequest stored in Param, and the password is typed masked. doCheck asks
 * MemberPasswordVerdict whether the password matches. A match closes the dialog with mrOk; a miss
 * shows the verdict's text and leaves the dialog open for another try. Cancel rejects it.
 */
#include "cashier/forms/F_CheckClientPass.h"

#include "cashier/CardCheck.h"
#include "cashier/CheckoutHandover.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_CheckClientPass);

TfrmF_CheckClientPass::TfrmF_CheckClientPass(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_CheckClientPass"), parent)
{
    setWindowTitle(QStringLiteral("会员密码验证"));
    SetDialogBorder(this);
    // The checkout's member, as the checkout was handed it.
    const CheckoutRequest checkout = CheckoutRequest::FromParam(Param);
    // Only the id is kept, because doCheck needs it; the code and name are only shown.
    ClientID = checkout.clientId;
    auto *lblCODE = new QLabel(checkout.clientCode, this);
    lblCODE->setObjectName(QStringLiteral("lblCODE"));
    auto *lblNAME = new QLabel(checkout.clientName, this);
    lblNAME->setObjectName(QStringLiteral("lblNAME"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    auto *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定"));
    auto *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("卡号："), lblCODE);
    fields->addRow(QStringLiteral("姓名："), lblNAME);
    fields->addRow(QStringLiteral("请会员输入密码："), edtPassword);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_CheckClientPass::doCheck);
    // Enter in the password box checks the same way OK does.
    connect(edtPassword, &QLineEdit::returnPressed, this, &TfrmF_CheckClientPass::doCheck);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmF_CheckClientPass::reject);
    ApplyFormLook(this);
    edtPassword->setFocus();
}

void TfrmF_CheckClientPass::doCheck()
{
    // The database verdict is asked for with the stored member id and the typed text.
    const PasswordVerdict verdict = MemberPasswordVerdict(ClientID, edtPassword->text());
    if (verdict.matched)
        return SetModalResult(mrOk);
    // The verdict builds the error text, given this default message; the cursor returns to the
    // password for another try.
    ShowError(verdict.Text(QStringLiteral("会员密码验证失败！")));
    edtPassword->setFocus();
}
