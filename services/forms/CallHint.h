#pragma once
#include "platform/ui/BaseForm.h"

#include <QHash>

class QLineEdit;
class QPushButton;

// The call toast: the member whose mobile or phone number is calling or
// being called, at the bottom right of the screen, on top.
class TfrmF_CallHint : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_CallHint(QWidget *parent = nullptr);

    // The driver's messages: 1024 disables the hidden accept button.
    Q_INVOKABLE void PhoneMessage(int msg, int wParam, int lParam);

private:
    void LoadMember();
    void btnSeeDetailClick();
    void btnHangUpClick();

    QHash<QString, QLineEdit *> boxes;
    QPushButton *btnSeeDetail;
    QPushButton *btnHangUp;
    QPushButton *btnAccept;
};
