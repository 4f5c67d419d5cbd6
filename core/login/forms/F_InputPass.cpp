/*
 * A frameless unlock dialog that stays open until the current operator's password or the shipped
 * administrator's password is typed. done refuses every close while bCanClose is false, and
 * btnOKClick sets it only after a match.
 */
#include "core/login/forms/F_InputPass.h"

#include "core/data/Globals.h"
#include "core/login/forms/PasswordPrompt.h"
#include "platform/base/SystemRows.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QLineEdit>
#include <QPushButton>

TESSVIK_REGISTER_FORM(TfrmF_InputPass);

TfrmF_InputPass::TfrmF_InputPass(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_InputPass"), parent)
{
    setWindowTitle(QStringLiteral("密码验证……"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    const PasswordPromptControls controls = MakePasswordPrompt(this, QStringLiteral("请输入当前用户密码或者管理员密码"),
                                                               QStringLiteral(" 解锁 "));
    edtPass = controls.edtPass;
    connect(controls.btnOK, &QPushButton::clicked, this, &TfrmF_InputPass::btnOKClick);
    ApplyFormLook(this);
}

// Every way of closing a dialog ends here, Esc and the close request included.
void TfrmF_InputPass::done(int result)
{
    if (bCanClose)
        TfrmBaseFormStyle::done(result);
}

void TfrmF_InputPass::btnOKClick()
{
    // An empty answer leaves the dialog open with no warning. A false answer warns and puts focus
    // back in the field.
    const std::optional<bool> matched = EmployeePasswordMatches({CurrentOperatorId(), kShippedAdministratorId},
                                                                edtPass->text());
    if (!matched)
        return;
    if (!*matched) {
        ShowWarning(QStringLiteral("您的密码/管理员密码不正确，请重新输入！"));
        edtPass->setFocus();
        return;
    }
    // This is set before SetModalResult, since done blocks every close while it is false.
    bCanClose = true;
    SetModalResult(mrOk);
}
