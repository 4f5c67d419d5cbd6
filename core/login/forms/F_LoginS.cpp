#include "core/login/forms/F_LoginS.h"

#include "core/data/Config.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "core/data/StandaloneConnect.h"
#include "core/data/Utils.h"
#include "core/login/forms/LoginLayout.h"
#include "core/shell/Forms.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

TESSVIK_REGISTER_FORM(TfrmF_LoginS);

TfrmF_LoginS::TfrmF_LoginS(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_LoginS"), parent)
{
    setWindowTitle(QStringLiteral("用户登录"));
    const OperatorLoginControls controls = MakeOperatorLoginControls(this);
    edtCODE = controls.edtCODE;
    edtPassWord = controls.edtPassWord;
    btnOK = controls.btnOK;
    btnCancel = controls.btnCancel;
    img1 = AddInitialAccountPicture(this, controls);
    AddWaitingRow();

    connect(btnOK, &QPushButton::clicked, this, &TfrmF_LoginS::btnOKClick);
    ApplyFormLook(this);
    SetDialogBorder(this);
    DBType = kDatabaseName;
    AppInfo.Insert(QStringLiteral("DBPassword"), ReadIniString(QStringLiteral("Config.ini"), QStringLiteral("DBLogin"),
                                                               QStringLiteral("Password"), kDefaultDBPassword));
}

void TfrmF_LoginS::AddWaitingRow()
{
    lblWait = new QLabel(this);
    lblWait->setObjectName(QStringLiteral("lblWait"));
    barWait = new QProgressBar(this);
    barWait->setObjectName(QStringLiteral("barWait"));
    barWait->setRange(0, 0);   // busy: the check tells no share done
    barWait->setTextVisible(false);
    layout()->addWidget(lblWait);
    layout()->addWidget(barWait);
    ShowWaiting(QString());
}

void TfrmF_LoginS::ShowWaiting(const QString &text)
{
    lblWait->setText(text);
    lblWait->setVisible(!text.isEmpty());
    barWait->setVisible(!text.isEmpty());
    // The dialog's size is fixed: it grows by the waiting row, which would
    // otherwise squeeze the code and password boxes.
    if (isVisible())
        setFixedHeight(sizeHint().height());
}

bool TfrmF_LoginS::LoadDB()
{
    return ConnectStandalone(DBType, [this](const QString &text) { ShowWaiting(text); });
}

void TfrmF_LoginS::btnOKClick()
{
    if (!CheckLoginInput(edtCODE, edtPassWord))
        return;
    // 权限.bat of the Windows program (folder permissions) has no use here and is not run.
    RemoveQuotes(edtCODE);
    RemoveQuotes(edtPassWord);
    // The embedded engine has no password to ask for: the connect has shown the cause.
    if (!LoadDB())
        return;
    WorkDB->SetConn(MainConn);
    LoadUpdateSource();
    if (!CheckOperator(edtCODE, edtPassWord))
        return;
    SetLoggedInOperator(edtCODE->text());
    WriteOperLog(1, QStringLiteral("登陆系统"));
    SetModalResult(mrOk);
}
