#pragma once
#include "platform/ui/BaseForm.h"

class QLineEdit;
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
    void btnOKClick();
    // The refusals of the typed code and password; false after a message.

    QString DBType;
    QLineEdit *edtCODE;
    QLineEdit *edtPassWord;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QToolButton *img1;
};
