#pragma once
#include "platform/ui/BaseForm.h"

class DBPkg;
class GridView;
class QLineEdit;

// "选择计次商品": the member's count balances (Param T_L_CLIENT_ID_JC)
// found by number and name; OK gives the chosen goods in Param
// T_L_GOODS_JC_ID.
class TfrmF_SelGoods_JC : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_SelGoods_JC(QWidget *parent = nullptr);

private:
    void btnFindClick();
    void btnOKClick();

    QLineEdit *edtCODE = nullptr;
    QLineEdit *edtNAME = nullptr;
    GridView *grdData = nullptr;
    DBPkg *pData = nullptr;
};
