#pragma once
#include "platform/ui/BaseForm.h"

class QLineEdit;

// Asks for the database sa password after a failed standalone connect; the
// accepted text goes to Param InputDBPass.
class TfrmF_DBPass : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_DBPass(QWidget *parent = nullptr);

private:
    void btnOKClick();

    QLineEdit *edtPass;
};
