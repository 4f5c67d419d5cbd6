/*
 * Declares the count top-up form whose controls, checkout road and change handlers are defined in
 * F_ChargeJC.cpp.
 */
#pragma once
#include "cashier/forms/CountMemberForm.h"
#include "cashier/forms/CountParts.h"

#include <memory>

class MoneyEdit;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class WholeNumberEdit;

// "会员计次充值": counts of one count goods sold to a member by one of its
// rules, paid in the checkout dialog and saved by PRO_SAVECHARGEJC.
class TfrmF_ChargeJC : public TCountMemberForm {
    Q_OBJECT
public:
    explicit TfrmF_ChargeJC(QWidget *parent = nullptr);
    ~TfrmF_ChargeJC() override;

protected:
    // The goods list is filled when the window is first shown, not in the constructor.
    void FirstShown() override { FillGoods(); }
    bool MayClose() const override;

private:
    void MakeControls();
    void FillGoods();
    void cbxGoodsChange();
    void cbxRuleChange();
    void Recompute();
    void ShowBalance();
    void ChangeEndDate();
    void btnOKClick();
    QString CallSql(const QString &id) const;

    QComboBox *cbxGoods = nullptr;
    QComboBox *cbxRule = nullptr;
    // Together with edtCi, holds the chosen rule's amount and count as filled by cbxRuleChange.
    QLineEdit *edtChong = nullptr;
    QLineEdit *edtCi = nullptr;
    // Its upper bound follows the chosen rule.
    WholeNumberEdit *edtQTY = nullptr;
    MoneyEdit *edtYingFu = nullptr;
    WholeNumberEdit *edtCiShu = nullptr;
    // Together with edtDATEQTY and edtCHAREENDDATE, one of the end-date boxes made by
    // MakeEndDateBoxes.
    QComboBox *cbxENDTYPE = nullptr;
    QSpinBox *edtDATEQTY = nullptr;
    QDateEdit *edtCHAREENDDATE = nullptr;
    QLineEdit *edtRemark = nullptr;
    QLabel *lblInfo = nullptr;
    QPushButton *btnOK = nullptr;
    // Built last in the constructor, it carries the OK, checkout and closing flow.
    std::unique_ptr<CountTopUpRoad> road;
};
