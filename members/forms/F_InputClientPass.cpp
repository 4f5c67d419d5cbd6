/*
 * Asks for a member card's password. The constructor reads the member id and card from the
 * InputClientPassRequest in Param and shows the card code and name read-only beside a masked
 * password box. OK and Return both run btnOKClick, which asks MemberPasswordVerdict. A match
 * closes with mrOk; otherwise it warns and returns focus to the box. done clears the member from
 * Param whenever the dialog ends.
 */
#include "members/forms/F_InputClientPass.h"

#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "core/shell/InputClientPassHandover.h"
#include "members/MemberPassword.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_InputClientPass);

namespace {

QLineEdit *ShownBox(QWidget *owner, const QString &name, const QString &text)
{
    auto *box = new QLineEdit(text, owner);
    box->setObjectName(name);
    box->setReadOnly(true);
    return box;
}

}   // namespace

TfrmF_InputClientPass::TfrmF_InputClientPass(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_InputClientPass"), parent)
{
    const InputClientPassRequest request = InputClientPassRequest::FromParam(Param);
    ClientID = request.memberId;
    setWindowTitle(QStringLiteral("请输入会员卡密码"));
    edtPass = new QLineEdit(this);
    edtPass->setObjectName(QStringLiteral("edtPass"));
    edtPass->setEchoMode(QLineEdit::Password);
    edtPass->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
    auto *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定[&O]"));
    auto *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消[&C]"));
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("会员卡卡号："), ShownBox(this, QStringLiteral("edtCARDNO"), request.card->code));
    fields->addRow(QStringLiteral("会员卡姓名："), ShownBox(this, QStringLiteral("edtName"), request.card->name));
    fields->addRow(QStringLiteral("请输入会员卡密码："), edtPass);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_InputClientPass::btnOKClick);
    connect(edtPass, &QLineEdit::returnPressed, this, &TfrmF_InputClientPass::btnOKClick);
    // reject ends in done, so cancelling clears Param as well.
    connect(btnCancel, &QPushButton::clicked, this, &TfrmF_InputClientPass::reject);
    ApplyFormLook(this);
    SetDialogBorder(this);
    edtPass->setFocus();
}

void TfrmF_InputClientPass::done(int result)
{
    // Cleared before the base class ends the dialog, on accept and reject alike.
    ClearPasswordMember(Param);
    TfrmBaseFormStyle::done(result);
}

void TfrmF_InputClientPass::btnOKClick()
{
    const PasswordVerdict verdict = MemberPasswordVerdict(ClientID, edtPass->text());
    if (verdict.matched)
        return SetModalResult(mrOk);
    // The typed text is kept and focus returns to the box for another try.
    ShowWarning(verdict.Text(QStringLiteral("会员密码不正确，请重新输入！")), QStringLiteral("提示"));
    edtPass->setFocus();
}
