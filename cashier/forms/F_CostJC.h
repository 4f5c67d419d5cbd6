#pragma once
#include "cashier/forms/CountMemberForm.h"

#include <memory>

class DBPkg;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ReceiptPrinter;
class WholeNumberEdit;

// "计次会员消费": counts of one count goods spent from the member's usable
// balance and saved by PRO_SAVECOSTJC; no money changes hands.
class TfrmF_CostJC : public TCountMemberForm {
    Q_OBJECT
public:
    explicit TfrmF_CostJC(QWidget *parent = nullptr);
    ~TfrmF_CostJC() override;

protected:
    void FirstShown() override { FillGoods(); }

private:
    void MakeControls();
    void FillGoods();
    void ShowBalance();
    void btnPopClick();
    void btnOKClick();
    bool Checked();
    bool ShopRuleAllows();
    bool BalanceSuffices();
    bool PasswordGiven();
    void Save();

    QComboBox *cbxGoods = nullptr;
    QPushButton *btnPop = nullptr;
    WholeNumberEdit *edtQTY = nullptr;
    QLineEdit *edtRemark = nullptr;
    QLabel *lblInfo = nullptr;
    QPushButton *btnOK = nullptr;
    std::unique_ptr<ReceiptPrinter> printer;
};
