/*
 * Password reset dialog for one member. The member ID is read from Param at construction, and the
 * key is emptied whenever the dialog closes. OK checks that the new password is not blank and that
 * both entries match, then asks for confirmation before calling ResetClientPassword. Only a
 * successful reset shows the success message and closes with mrOk; any refusal, cancelled question
 * or failed reset leaves the dialog open.
 */
#include "members/forms/F_ChangeClientPass.h"

#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "members/MemberPassword.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_ChangeClientPass);

namespace {

const QString kClientKey = QStringLiteral("ChangePasswordClientID");

QLineEdit *PasswordBox(QWidget *owner, const QString &name)
{
    auto *box = new QLineEdit(owner);
    box->setObjectName(name);
    box->setEchoMode(QLineEdit::Password);
    box->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));   // "*"
    return box;
}

}   // namespace

TfrmF_ChangeClientPass::TfrmF_ChangeClientPass(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_ChangeClientPass"), parent), ClientID(Param.GetString(kClientKey))
{
    setWindowTitle(QStringLiteral("重置会员密码"));
    edt1 = PasswordBox(this, QStringLiteral("edt1"));
    edt2 = PasswordBox(this, QStringLiteral("edt2"));
    auto *btn2 = DialogButton(this, QStringLiteral("btn2"), QStringLiteral("确定[&O]"));
    auto *btn1 = DialogButton(this, QStringLiteral("btn1"), QStringLiteral("取消[&C]"));
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("新密码："), edt1);
    fields->addRow(QStringLiteral("重复新密码："), edt2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ButtonRow({btn2, btn1}));
    connect(btn2, &QPushButton::clicked, this, &TfrmF_ChangeClientPass::btn2Click);
    connect(btn1, &QPushButton::clicked, this, &TfrmF_ChangeClientPass::reject);
    ApplyFormLook(this);
    SetDialogBorder(this);
    edt1->setFocus();
}

void TfrmF_ChangeClientPass::done(int result)
{
    // The key is emptied before the base close, on OK and cancel alike.
    Param.Insert(kClientKey, QString());
    TfrmBaseFormStyle::done(result);
}

void TfrmF_ChangeClientPass::btn2Click()
{
    // Blankness is judged after trimming, so "   " is refused, but the password sent is the
    // untrimmed text.
    if (edt1->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("密码不能为空！"), QStringLiteral("提示"));
        edt1->setFocus();
        return;
    }
    // The two entries must match exactly, spaces and case included.
    if (edt1->text() != edt2->text()) {
        ShowWarning(QStringLiteral("两次密码不一致！"), QStringLiteral("提示"));
        edt2->setFocus();
        return;
    }
    if (!AskOkCancel(QStringLiteral("确定执行重置密码操作？"), QStringLiteral("提示"), BoxIcon::Warning))
        return;
    QString error;
    if (!ResetClientPassword(ClientID, edt1->text(), error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("重置密码失败，请联系管理员！"), error),
                  QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("恭喜，重置密码成功！"), QStringLiteral("提示"));
    SetModalResult(mrOk);
}
