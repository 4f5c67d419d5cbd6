#pragma once
#include "core/login/forms/LoginLayout.h"
#include "platform/ui/BaseForm.h"

class QLineEdit;
class QPushButton;
class QToolButton;

// The login of network mode: connects MainConn to the application server
// named in the server box, logging in there with the operator's code and
// password, checks the operator, fills the operator's AppInfo keys and
// remembers the server in Config.ini.
class TfrmF_LoginM : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_LoginM(QWidget *parent = nullptr);

    // Opens a session on the server for the typed operator. A connection
    // made by an earlier attempt keeps its server.
    bool LoadDB();

private:
    void btnOKClick();
    // The refusals of the typed texts; false after a message.
    bool CheckInput();

    QString DBType;
    ServerLogin serverLogin = ServerLogin::Failed;
    bool cloudOnly = false;   // the server takes cloud accounts only
    QLineEdit *edtServerIP;
    QLineEdit *edtCODE;
    QLineEdit *edtPassWord;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QToolButton *img1;
};
