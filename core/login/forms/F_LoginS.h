#pragma once
#include "platform/ui/BaseForm.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

// The login of standalone mode: connects to the embedded engine (attaching
// the shipped database when missing), checks the operator's code and
// password and fills the operator's AppInfo keys.
class TfrmF_LoginS : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_LoginS(QWidget *parent = nullptr);

    bool LoadDB();

private:
    void AddWaitingRow();
    void btnOKClick();
    // Shows what the start waits on with a busy bar; an empty text hides both.
    void ShowWaiting(const QString &text);

    QString DBType;
    QLineEdit *edtCODE;
    QLineEdit *edtPassWord;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QToolButton *img1;
    QLabel *lblWait;
    QProgressBar *barWait;
};
