#pragma once
#include "cashier/forms/CountParts.h"
#include "platform/ui/BaseForm.h"

class QLineEdit;

// "会员计次余额延期": gives the count balance in Param SelID a new end date
// or none; ModalResult 1 once a change was saved. It opens for every
// operator of the count-balance report, its only opener.
class TfrmF_AddJCDate : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_AddJCDate(QWidget *parent = nullptr);

private:
    void ShowOldDate();
    void btnOKClick();

    QString SelID;
    QLineEdit *edtOLD;
    EndDateBoxes endDate;
};
