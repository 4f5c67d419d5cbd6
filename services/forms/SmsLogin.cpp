/*
 * Asks for the SMS account's user name and password in the option form's inherited panel. On OK
 * the account is first checked by CheckSmsAccount. Only then is it saved with SaveOptions, and a
 * reload message goes out before the form closes with OK.
 */
#include "services/forms/SmsLogin.h"

#include "admin/forms/SmsAccountCheck.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBus.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

TESSVIK_REGISTER_FORM(TfrmF_SmsLogin);

TfrmF_SmsLogin::TfrmF_SmsLogin(QWidget *parent) : TfrmF_OPT(QStringLiteral("frmF_SmsLogin"), parent)
{
    setWindowTitle(QStringLiteral("短信帐号配置"));
    auto *user = new QLineEdit(pnl1);
    user->setObjectName(QStringLiteral("edtSmsUserName"));
    auto *password = new QLineEdit(pnl1);
    password->setObjectName(QStringLiteral("edtSmsPassWord"));
    password->setEchoMode(QLineEdit::Password);
    // The password is kept as its MD5 digest rather than as typed.
    MarkSecret(password, SecretForm::Md5Digest);
    auto *grid = new QGridLayout(pnl1);
    grid->addWidget(new QLabel(QStringLiteral("用户名："), pnl1), 0, 0);
    grid->addWidget(user, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("密  码："), pnl1), 1, 0);
    grid->addWidget(password, 1, 1);
    user->setMinimumWidth(220);
    user->setFocus();
}

void TfrmF_SmsLogin::btnOKClick()
{
    if (!CheckSmsAccount(this))
        return;
    // The next message goes out with this account, as after the system settings.
    if (!SaveOptions())
        return;
    // Sent only after a successful save, so listeners reload options that are really stored.
    MainBus().send(WM_RELOADOPTIONS);
    SetModalResult(mrOk);
}
