#pragma once
#include <QString>

class QBoxLayout;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// A labelled text box on a new row of the grid.
QLineEdit *AddLabelledEdit(QGridLayout *grid, QWidget *form, const QString &label, const QString &name);

// The code and password boxes with OK and Cancel that the standalone login
// and the operator switch share: Enter in the code moves to the password,
// Enter in the password clicks OK, Cancel closes.
struct OperatorLoginControls {
    QLineEdit *edtCODE;
    QLineEdit *edtPassWord;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QBoxLayout *buttonRow;
};
OperatorLoginControls MakeOperatorLoginControls(QWidget *form);

// The initial account's hint of the login pictures; then the code box has the focus.
void ShowInitialAccountHint(QLineEdit *edtCODE);

// The picture img1 at the start of the button row; a click shows the hint.
QToolButton *AddInitialAccountPicture(QWidget *form, const OperatorLoginControls &controls);

// A warning and the focus when the box is blank after trimming; true then.
bool RefuseBlank(QLineEdit *edit, const QString &warning);

// The checks of a login before it connects: code and password not blank,
// neither holding a word of the deny list. Warns and gives false otherwise.
bool CheckLoginInput(QLineEdit *edtCODE, QLineEdit *edtPassWord);

// Removes every "'" from the box's text.
void RemoveQuotes(QLineEdit *edit);

// Looks the operator up through WorkDB; on success WorkDB holds the row.
// Shows the failure or the refusal (then focuses the password) and gives
// false: a wrong code or password, or the database's refusal to check it
// for now (too many failed checks).
bool CheckOperator(QLineEdit *edtCODE, QLineEdit *edtPassWord);

// Logs the operator in on the application server named by MainConn's
// parameters (a new session) and frees the server-method proxy of the old link.
// TooManyAttempts: refused unchecked, for too many failed logins meanwhile.
// A refusal's reason, as the server gave it, goes to `refusal` when given.
enum class ServerLogin { Open, Refused, TooManyAttempts, Failed };
ServerLogin OpenServerSession(const QString &code, const QString &password, QString *refusal = nullptr);
// The operator switch: on the application server (Tag zero) the operator
// gets a session of his own in place of the old one; a refused or failed
// login leaves the old session and MainConn's parameters as they were.
ServerLogin SwitchServerSession(const QString &code, const QString &password);

// Whether the application server still serves MainConn's session: false
// when the link is gone (the server restarted, the network dropped, the
// operator stopped); a direct connection is always served. Nothing is
// shown and no new login is made.
bool ServerSessionServed();

// The refusal of a wrong code or password: a warning, then the password selected.
void ShowWrongPassword(QLineEdit *edtPassWord);
// A login the server refused (Refused or TooManyAttempts) as the warning
// of its own kind, then the password selected.
void ShowRefusedLogin(ServerLogin login, QLineEdit *edtPassWord);
