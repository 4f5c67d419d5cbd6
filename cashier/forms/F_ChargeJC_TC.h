#pragma once
#include "cashier/forms/CountMemberForm.h"
#include "cashier/forms/CountParts.h"

#include <memory>

class MoneyEdit;
class QComboBox;
class QLineEdit;
class QPushButton;

// "计次套餐充值": one count package sold to a member at its price (the
// amount due may be changed), paid in the checkout dialog and saved by
// PRO_SAVECHARGEJC_TC, which credits every goods of the package.
class TfrmF_ChargeJC_TC : public TCountMemberForm {
    Q_OBJECT
public:
    explicit TfrmF_ChargeJC_TC(QWidget *parent = nullptr);
    ~TfrmF_ChargeJC_TC() override;

protected:
    void FirstShown() override;
    bool MayClose() const override;

private:
    void MakeControls();
    void cbxGoodsChange();
    void btnOKClick();
    QString CallSql(const QString &id) const;

    QComboBox *cbxGoods = nullptr;
    MoneyEdit *edtYingFu = nullptr;
    EndDateBoxes endDate;
    QLineEdit *edtRemark = nullptr;
    QPushButton *btnOK = nullptr;
    std::unique_ptr<CountTopUpRoad> road;
};
