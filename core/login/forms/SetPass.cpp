/*
 * A dialog where the logged-in operator changes his own password by typing the old one and the new
 * one twice. OK runs CheckInput, which asks the database whether the old password is right and
 * refuses new passwords that differ, are blank or cannot be stored. It then saves through WorkDB
 * with PasswordChangeSql. On the application server the new password is also put into MainConn's
 * parameters.
 */
#include "core/login/forms/SetPass.h"

#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "core/data/ServerProtocol.h"
#include "core/data/Utils.h"
#include "core/login/OperatorSql.h"
#include "core/login/forms/LoginLayout.h"
#include "core/login/forms/PasswordPrompt.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmSetPass);

namespace {

// A labelled edit from AddLabelledEdit with its text hidden.
QLineEdit *AddPasswordEdit(QGridLayout *grid, QWidget *form, const QString &label, const QString &name)
{
    QLineEdit *edit = AddLabelledEdit(grid, form, label, name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QPushButton *AddPassButton(QHBoxLayout *row, QWidget *form, const QString &text, const QString &name)
{
    auto *button = new QPushButton(text, form);
    button->setObjectName(name);
    row->addWidget(button);
    return button;
}

}

TfrmSetPass::TfrmSetPass(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmSetPass"), parent)
{
    setWindowTitle(QStringLiteral("修改密码"));
    auto *grid = new QGridLayout;
    edtPass = AddPasswordEdit(grid, this, QStringLiteral("旧密码："), QStringLiteral("edtPass"));
    edtNewPass = AddPasswordEdit(grid, this, QStringLiteral("新密码："), QStringLiteral("edtNewPass"));
    edtRePass = AddPasswordEdit(grid, this, QStringLiteral("重复密码："), QStringLiteral("edtRePass"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton *btnOK = AddPassButton(buttons, this, QStringLiteral("确定(&0)"), QStringLiteral("btnOK"));
    QPushButton *btnCancel = AddPassButton(buttons, this, QStringLiteral("取消(&C)"), QStringLiteral("btnCancel"));
    // Enter anywhere clicks OK.
    btnOK->setDefault(true);
    // Without this, Cancel holding the focus could take Enter as an auto-default button.
    btnCancel->setAutoDefault(false);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmSetPass::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
    ApplyFormLook(this);
    SetDialogBorder(this);
}

bool TfrmSetPass::CheckInput()
{
    // The old password is trimmed before the check; a query failure or refusal has already shown
    // its message, so this returns false without another one.
    const std::optional<bool> oldMatches = EmployeePasswordMatches({CurrentOperatorId()}, edtPass->text().trimmed());
    if (!oldMatches)
        return false;
    if (!*oldMatches) {
        ShowWarning(QStringLiteral("旧密码不正确，请重新输入！"));
        edtPass->setFocus();
        return false;
    }
    // Both new boxes are compared untrimmed, so "abc" and "abc " are refused as different.
    if (edtNewPass->text() != edtRePass->text()) {
        ShowWarning(QStringLiteral("新密码和重复密码不一致，请重新输入！"));
        edtRePass->setFocus();
        return false;
    }
    // An empty password could never log in again.
    if (edtRePass->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("新密码不能为空，请输入！"));
        edtNewPass->setFocus();
        return false;
    }
    // Only edtRePass is tested and saved, since after the comparison above it equals edtNewPass.
    if (!IsStorablePassword(edtRePass->text())) {
        ShowWarning(QStringLiteral("新密码中含由非法字符！"));
        return false;
    }
    return true;
}

void TfrmSetPass::btnOKClick()
{
    if (!CheckInput())
        return;
    QString error;
    // The new password is passed untrimmed and the old one trimmed, the same way CheckInput tested
    // them.
    if (!WorkDB->doSQL(PasswordChangeSql(CurrentOperatorId(), edtRePass->text(), edtPass->text().trimmed()), error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("密码修改失败，请联系管理员！"), error));
        return;
    }
    // A link made again (the server restarted, the network dropped) logs in with the new one.
    if (MainConn->Tag == 0)
        MainConn->SetParam(QStringLiteral("OperatorPassword"), edtRePass->text());
    ShowInfo(QStringLiteral("密码修改成功，下次登录生效！"));
    // mrOk tells the opener that the password was changed; every failure above returns without
    // setting it.
    SetModalResult(mrOk);
}
