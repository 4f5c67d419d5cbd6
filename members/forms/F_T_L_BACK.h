#pragma once
#include "members/forms/CardOperation.h"

class GridView;
class MoneyEdit;
class QCheckBox;
class WholeNumberEdit;

// "会员退卡": the card closed, the refund and, when ticked, the deposit
// paid back; the member's count balances shown for reference.
class TfrmF_T_L_BACK : public TfrmCardOperation {
    Q_OBJECT
public:
    explicit TfrmF_T_L_BACK(QWidget *parent = nullptr);

    DBPkg *pDataJC = nullptr;

protected:
    void TakePresets() override;
    bool InputAccepted() override;
    QString Statement(const QString &newId) override;

private:
    void FollowTick();
    Currency DepositPaidBack() const;

    GridView *grdData;
    MoneyEdit *edtBACK;
    QCheckBox *chkYAJIN;
    WholeNumberEdit *edtYAJIN;
    QLineEdit *edtREMARK;
    Currency heldDeposit_;   // the card's deposit as stored
    qint64 deposit_ = 0;   // its whole yuan, which the box offers
};
