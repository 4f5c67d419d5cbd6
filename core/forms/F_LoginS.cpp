/*
 * The standalone login dialog checks the typed code and password, connects to the engine in the
 * program folder and logs the operator in. The constructor fixes the database name and puts the sa
 * password from Config.ini, or the default, into AppInfo DBPassword. When the connect fails, the
 * click asks for a password through TfrmF_DBPass and tries again.
 */
#include "core/forms/F_LoginS.h"

#include "core/Config.h"
#include "core/DBPkg.h"
#include "core/DataUtils.h"
#include "core/Forms.h"
#include "core/Globals.h"
#include "core/OperatorLogin.h"
#include "core/StandaloneConnect.h"
#include "core/Utils.h"
#include "core/forms/LoginLayout.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

TESSVIK_REGISTER_FORM(TfrmF_LoginS);

TfrmF_LoginS::TfrmF_LoginS(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_LoginS"), parent)
{
    setWindowTitle(QStringLiteral("用户登录"));
    const OperatorLoginControls controls = MakeOperatorLoginControls(this);
    edtCODE = controls.edtCODE;
    edtPassWord = controls.edtPassWord;
    btnOK = controls.btnOK;
    btnCancel = controls.btnCancel;
    img1 = new QToolButton(this);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    img1->setAutoRaise(true);
    controls.buttonRow->insertWidget(0, img1);

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_LoginS::btnOKClick);
    connect(img1, &QToolButton::clicked, this, [this] { ShowInitialAccountHint(edtCODE); });
    ApplyFormLook(this);
    SetDialogBorder(this);
    DBType = kDatabaseName;
    AppInfo.Insert(QStringLiteral("DBPassword"),
                   ReadIniString(QStringLiteral("Config.ini"), QStringLiteral("DBLogin"), QStringLiteral("Password"),
                                 kDefaultDBPassword));
}

bool TfrmF_LoginS::LoadDB()
{
    return ConnectStandalone(DBType);
}

void TfrmF_LoginS::btnOKClick()
{
    // Quote removal runs after the input check, so the check sees the text exactly as typed.
    if (!CheckLoginInput(edtCODE, edtPassWord))
        return;
    // 权限.bat of the Windows program (folder permissions) has no use here and is not run.
    RemoveQuotes(edtCODE);
    RemoveQuotes(edtPassWord);
    // On failure the dialog's answer replaces AppInfo DBPassword and the whole click runs again,
    // input checks included. This repeats until a connect succeeds or the dialog ends without
    // mrOk.
    if (!LoadDB()) {
        ShowFormModal(QStringLiteral("TfrmF_DBPass"));
        if (Param.GetInteger(QStringLiteral("ModalResult")) != mrOk)
            return;
        AppInfo.Insert(QStringLiteral("DBPassword"), Param.GetString(QStringLiteral("InputDBPass")));
        btnOKClick();
        return;
    }
    // WorkDB is pointed at the new connection before the update source is loaded and the operator
    // is checked.
    WorkDB->SetConn(MainConn);
    LoadUpdateSource();
    if (!CheckOperator(edtCODE, edtPassWord))
        return;
    SetLoggedInOperator(edtCODE->text());
    WriteOperLog(1, QStringLiteral("登陆系统"));
    SetModalResult(mrOk);
}
