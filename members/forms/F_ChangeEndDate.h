#pragma once
#include "members/forms/CardOperation.h"

#include <QDate>

class NullableDateEdit;
class QComboBox;
class WholeNumberEdit;

// "会员卡延期": the card's end date set from today by a period, to a chosen
// date, or cleared ("永久").
class TfrmF_ChangeEndDate : public TfrmCardOperation {
    Q_OBJECT
public:
    explicit TfrmF_ChangeEndDate(QWidget *parent = nullptr);

protected:
    QString Statement(const QString &newId) override;

private:
    void Recompute();

    QComboBox *cbxENDTYPE;
    WholeNumberEdit *edtENDQTY;
    NullableDateEdit *edtENDDATE1;
    QLineEdit *edtNewENDDATE;
    QDate newEndDate_;
};
