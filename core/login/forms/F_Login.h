#pragma once
#include "core/login/forms/LoginLayout.h"
#include "platform/ui/BaseForm.h"

#include <QPoint>

#include <memory>

class CloudDirectoryClient;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The login of cloud mode: the cloud account chosen in the directory names
// the server and database that MainConn then logs in to with the operator's
// code and password. A frameless window around the banner "Login.jpg".
class TfrmF_Login : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_Login(QWidget *parent = nullptr);
    ~TfrmF_Login() override;

    // Reaches the directory at [Login] ServerIP and ServerPort.
    bool LoadYunInfo();
    // Logs the operator in on the account's server and database.
    bool LoadDB();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnOKClick();
    bool CheckInput();
    // Step 5 and 6: the account's directory row into WorkDB, its values kept.
    bool ReadAccountRow();
    void ToggleKeyboard();
    void TypeKey(const QString &key);
    QGroupBox *MakeKeyboard();
    void DragBanner(QEvent *event);

    QString DBType;
    QString ServerIP;
    QString ServerPort;
    QString DBName;
    ServerLogin serverLogin = ServerLogin::Failed;
    std::unique_ptr<CloudDirectoryClient> directory;
    QPoint dragStart;
    QLineEdit *typingTarget = nullptr;

    QLabel *imgLogin;
    QLabel *lblClose;
    QLabel *lblMin;
    QLineEdit *edtAccountID;
    QLineEdit *edtCODE;
    QLineEdit *edtPassword;
    QPushButton *btnOK;
    QToolButton *imgKeyBoard;
    QToolButton *img1;
    QGroupBox *grp1;
};
