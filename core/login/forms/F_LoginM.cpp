/*
 * Logs an operator in on the application server typed in the server box. btnOKClick checks the
 * boxes, LoadDB opens a server session with the code and password, and CheckOperator checks the
 * operator through WorkDB. The server is then kept in AppInfo and in [Login] ServerIP of
 * Config.ini. The constructor fills the server box from that same key, so the last server that
 * accepted a login is offered next time. A failed LoadDB is reported one of three ways: a server
 * that takes only cloud accounts, a session that could not be opened, or a refusal of the
 * operator.
 */
#include "core/login/forms/F_LoginM.h"

#include "core/data/Config.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "core/data/ServerProtocol.h"
#include "core/data/StandaloneConnect.h"
#include "core/data/Utils.h"
#include "core/login/forms/LoginLayout.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TESSVIK_REGISTER_FORM(TfrmF_LoginM);

namespace {

const QString kServerConfig = QStringLiteral("Config.ini");
const QString kServerSection = QStringLiteral("Login");

// Inserts the labelled server row at index 0 of the form's layout, above the rows that
// MakeOperatorLoginControls made. The layout must already exist and be a box layout, because
// qobject_cast gives null otherwise.
QLineEdit *AddServerRow(QWidget *form)
{
    auto *edit = new QLineEdit(form);
    edit->setObjectName(QStringLiteral("edtServerIP"));
    auto *caption = new QLabel(QStringLiteral("服务器："), form);
    caption->setBuddy(edit);
    auto *row = new QHBoxLayout;
    row->addWidget(caption);
    row->addWidget(edit);
    qobject_cast<QBoxLayout *>(form->layout())->insertLayout(0, row);
    return edit;
}

}

TfrmF_LoginM::TfrmF_LoginM(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_LoginM"), parent)
{
    setWindowTitle(QStringLiteral("用户登录"));
    const OperatorLoginControls controls = MakeOperatorLoginControls(this);
    edtCODE = controls.edtCODE;
    edtPassWord = controls.edtPassWord;
    btnOK = controls.btnOK;
    btnCancel = controls.btnCancel;
    edtServerIP = AddServerRow(this);
    img1 = AddInitialAccountPicture(this, controls);
    // The server row and the picture come after the boxes: the chain is set whole.
    setTabOrder(edtServerIP, edtCODE);
    setTabOrder(edtCODE, edtPassWord);
    setTabOrder(edtPassWord, btnOK);
    setTabOrder(btnOK, btnCancel);

    connect(edtServerIP, &QLineEdit::returnPressed, edtCODE, [this] { edtCODE->setFocus(); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_LoginM::btnOKClick);
    ApplyFormLook(this);
    SetDialogBorder(this);
    DBType = kDatabaseName;
    edtServerIP->setText(
        ReadIniString(kServerConfig, kServerSection, QStringLiteral("ServerIP"), QStringLiteral("127.0.0.1")));
    edtCODE->setFocus();
}

bool TfrmF_LoginM::LoadDB()
{
    // A connection made earlier keeps its server; the operator is logged in anew.
    if (!MainConn->Connected() || MainConn->Tag != 0) {
        MainConn->Close();
        MainConn->Tag = 0;
        // Only the connection uses the trimmed text. AppInfo and Config.ini get the box's text as
        // typed.
        MainConn->SetParam(QStringLiteral("HostName"), edtServerIP->text().trimmed());
        // Port and ServerCA come only from Config.ini, with no box on the form. DBType serves as
        // both user name and database.
        MainConn->SetParam(QStringLiteral("Port"), ReadIniString(kServerConfig, kServerSection,
                                                                 QStringLiteral("ServerPort"), QStringLiteral("210")));
        MainConn->SetParam(QStringLiteral("ServerCA"),
                           ReadIniString(kServerConfig, kServerSection, QStringLiteral("ServerCA"), QString()));
        MainConn->SetParam(QStringLiteral("User_Name"), DBType);
        MainConn->SetParam(QStringLiteral("Database"), DBType);
    }
    QString refusal;
    serverLogin = OpenServerSession(edtCODE->text(), edtPassWord->text(), &refusal);
    // OpenServerSession fills refusal. Only an exact match with ServerProtocol::kCloudAccountsOnly
    // sets cloudOnly, which btnOKClick checks before looking at serverLogin.
    cloudOnly = refusal == ServerProtocol::kCloudAccountsOnly;
    return serverLogin == ServerLogin::Open;
}

bool TfrmF_LoginM::CheckInput()
{
    // The server box is checked first; CheckLoginInput then covers the code and password boxes.
    return !RefuseBlank(edtServerIP, QStringLiteral("服务器不能为空，请输入！"))
           && CheckLoginInput(edtCODE, edtPassWord);
}

void TfrmF_LoginM::btnOKClick()
{
    if (!CheckInput())
        return;
    RemoveQuotes(edtCODE);
    RemoveQuotes(edtPassWord);
    if (!LoadDB()) {
        if (cloudOnly) {
            // The code and password were never checked: the server only takes cloud accounts.
            ShowError(
                QStringLiteral("数据库连接失败，请联系管理员！\n该服务器只接受云端账号登录（Config.ini 中 [Version] "
                               "bYun=1 时用云端账号登录）。"));
        } else if (serverLogin == ServerLogin::Failed) {
            ShowError(QStringLiteral("数据库连接失败，请联系管理员！"));
        } else {
            ShowRefusedLogin(serverLogin, edtPassWord);
        }
        return;
    }
    WorkDB->SetConn(MainConn);
    LoadUpdateSource();
    if (!CheckOperator(edtCODE, edtPassWord))
        return;
    AppInfo.Insert(QStringLiteral("ServerIP"), edtServerIP->text());
    SetLoggedInOperator(edtCODE->text());
    WriteOperLog(1, QStringLiteral("登陆系统"));
    // The server is saved only after the operator has passed, so a server that refused or failed
    // leaves the earlier entry in place.
    WriteIniString(kServerConfig, kServerSection, QStringLiteral("ServerIP"), edtServerIP->text());
    SetModalResult(mrOk);
}
