#pragma once
#include "platform/ui/BaseForm.h"

class QLineEdit;

// "IC写卡程序": writes a member card number onto the IC card on the reader
// and reads it back.
class TfrmF_WriteCard : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_WriteCard(QWidget *parent = nullptr);

private:
    void btnReadClick();
    void btnWriteClick();

    QLineEdit *edtCardNo;
};
