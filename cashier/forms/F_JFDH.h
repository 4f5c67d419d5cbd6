#pragma once
#include "cashier/forms/MemberMoneyForm.h"

class DBPkg;
class GridView;
class QLineEdit;
class WholeNumberEdit;

// "积分兑换商品": goods exchangeable for points, a fixed number of points a
// unit, for one member; one PRO_SAVEJFDH call saves the exchange.
class TfrmF_JFDH : public TMemberMoneyForm {
    Q_OBJECT
public:
    explicit TfrmF_JFDH(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void FocusAfterReadCard() override;

private:
    QWidget *BuildEntry();
    void btnQueryClick();
    void PickGoods(const QString &text);
    void AddGoods(const QString &goodsId);
    void btnQtyClick();
    void btnDeleteClick();
    void QtyEdited(int field);
    void RefreshTotal();
    void btnOKClick();
    bool PasswordAccepted();
    void Saved(const QString &id);

    DBPkg *pDataD = nullptr;
    GridView *grdData = nullptr;
    QLineEdit *edtGoods = nullptr;
    WholeNumberEdit *edtQty = nullptr;
    QLineEdit *edtDHJF = nullptr;
    QLineEdit *edtCREATEDATE = nullptr;
    QLineEdit *edtREMARK = nullptr;
    bool editingLines_ = false;
};
