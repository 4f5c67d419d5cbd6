#pragma once
#include "commission/CommissionPickers.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/BaseForm.h"

#include <memory>

class DBPkg;
class DataSetModel;
class GridView;
class QLineEdit;
class SelectionOrder;
class TreeList;

// "选择商品": goods picked by type, code, name (or its initials) and
// 规格 into a basket; "插入商品(&I)" hands the basket's IDs to
// Param GoodsString.
class TfrmF_SelGoods : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_SelGoods(QWidget *parent = nullptr);
    ~TfrmF_SelGoods() override;

    void LoadGoods();
    void btnAddAllClick();
    void btnAddSelClick();
    void btnAddCountClick();
    void btnDeleteClick();
    void btnDeleteAllClick();
    void btnOKClick();

private:
    QWidget *MakeFindRow();
    QWidget *MakeMoveButtons();
    void MakeTree();
    void TickChanged(int row);
    void ShowBasket();

    DataSet dxmTree;
    QList<int> ticks_;   // the SEL values the candidates were last loaded with
    TreeList *lstTree;
    DBPkg *pData;
    GridView *grdGoods;
    SelectionOrder *picked_;
    GoodsBasket basket_;
    DataSet dxmSel;
    std::unique_ptr<DataSetModel> dsSel;
    GridView *grdSel;
    QLineEdit *edtCODE = nullptr;
    QLineEdit *edtNAME = nullptr;
    QLineEdit *edtGUIGE = nullptr;
    QLineEdit *edtCount = nullptr;
};
