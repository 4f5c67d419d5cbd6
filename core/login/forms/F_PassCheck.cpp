/*
 * Asks for the password of the shipped administrator's id and accepts the form only when
 * EmployeePasswordMatches confirms it. A wrong password gives a warning and puts the focus back in
 * the box for another try.
 */
#include "core/login/forms/F_PassCheck.h"

#include "core/login/forms/PasswordPrompt.h"
#include "platform/base/SystemRows.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QLineEdit>
#include <QPushButton>

TESSVIK_REGISTER_FORM(TfrmF_PassCheck);

TfrmF_PassCheck::TfrmF_PassCheck(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_PassCheck"), parent)
{
    setWindowTitle(QStringLiteral("管理员密码验证"));
    const PasswordPromptControls controls = MakePasswordPrompt(this, QStringLiteral("请输入管理员密码"),
                                                               QStringLiteral("验证"));
    edtPass = controls.edtPass;
    connect(controls.btnOK, &QPushButton::clicked, this, &TfrmF_PassCheck::btnOKClick);
    ApplyFormLook(this);
    SetDialogBorder(this);
}

void TfrmF_PassCheck::btnOKClick()
{
    const std::optional<bool> matched = EmployeePasswordMatches({kShippedAdministratorId}, edtPass->text());
    // An empty optional means the check gave no answer. The form returns without a message of its
    // own and stays open.
    if (!matched)
        return;
    if (!*matched) {
        ShowWarning(QStringLiteral("管理员密码不正确，请重新输入！"));
        edtPass->setFocus();
        return;
    }
    SetModalResult(mrOk);
}
