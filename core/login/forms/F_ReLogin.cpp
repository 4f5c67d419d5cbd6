#include "core/login/forms/F_ReLogin.h"

#include "core/data/DataUtils.h"
#include "core/data/OperatorLogin.h"
#include "core/login/forms/LoginLayout.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MessageBus.h"

#include <QLineEdit>
#include <QPushButton>

TESSVIK_REGISTER_FORM(TfrmF_ReLogin);

TfrmF_ReLogin::TfrmF_ReLogin(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_ReLogin"), parent)
{
    setWindowTitle(QStringLiteral("切换用户"));
    const OperatorLoginControls controls = MakeOperatorLoginControls(this);
    edtCODE = controls.edtCODE;
    edtPassWord = controls.edtPassWord;
    connect(controls.btnOK, &QPushButton::clicked, this, &TfrmF_ReLogin::btnOKClick);
    ApplyFormLook(this);
    SetDialogBorder(this);
}

void TfrmF_ReLogin::btnOKClick()
{
    RemoveQuotes(edtCODE);
    RemoveQuotes(edtPassWord);
    // A link the server no longer serves is not made again as the operator
    // leaving (his password may have changed since): the new one logs in afresh.
    const bool linkGone = !ServerSessionServed();
    if (linkGone && !SwitchSession())
        return;
    if (!CheckOperator(edtCODE, edtPassWord))
        return;
    if (!linkGone) {
        WriteOperLog(1, QStringLiteral("退出系统"));
        if (!SwitchSession())
            return;
    }
    SetLoggedInOperator(edtCODE->text());
    WriteOperLog(1, QStringLiteral("登陆系统"));
    MainBus().send(WM_MAINCOMMAND, MAINCMD_REFRESHSTATUS);
    SetModalResult(mrOk);
}

bool TfrmF_ReLogin::SwitchSession()
{
    // The server's session is the operator: the new one logs in on his own.
    const ServerLogin login = SwitchServerSession(edtCODE->text(), edtPassWord->text());
    if (login == ServerLogin::Refused || login == ServerLogin::TooManyAttempts) {
        ShowRefusedLogin(login, edtPassWord);
        return false;
    }
    if (login == ServerLogin::Failed) {
        ShowError(QStringLiteral("读取用户数据失败，请联系管理员！"));
        return false;
    }
    return true;
}
