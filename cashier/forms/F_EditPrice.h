#pragma once
#include "platform/dataset/Currency.h"
#include "platform/ui/BaseForm.h"

class MoneyEdit;
class QLineEdit;

// "修改价格信息": the undiscounted price and the rate of one goods line,
// with the unit price they give; in and out through Param SCRPRICE,
// DISCRATE and PRICE.
class TfrmF_EditPrice : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_EditPrice(QWidget *parent = nullptr);

private:
    Currency Rate() const;
    void ShowPrice();
    void btnOKClick();

    MoneyEdit *edtSCRPRICE;
    QLineEdit *edtDISCRATE;
    QLineEdit *edtPRICE;
};
