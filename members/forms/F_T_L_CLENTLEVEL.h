#pragma once
#include "screens/forms/BaseEdit.h"

class ButtonEdit;
class DBPkg;
class GridView;
class QLineEdit;
class QTabWidget;

// The member level's editor: a fixed layout bound by name on "基本设置",
// the per-shop overrides on "门店特殊设置" and the per-goods-type ones on
// "商品类别设置". The overrides are kept in memory and saved with the level
// row in one transaction.
class TfrmF_T_L_CLENTLEVEL : public TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmF_T_L_CLENTLEVEL(QWidget *parent = nullptr);

    DBPkg *pSet = nullptr;
    DBPkg *pSetGoodsType = nullptr;

protected:
    void MakeControl() override;
    void MakeLabel() override { }
    void SetPosition() override { }
    void SetPageChangeNotify() override;
    bool SaveRecordData(QString &errorText, ErrorKind &kind) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *MakeBasePage();
    QWidget *MakeShopPage();
    QWidget *MakeGoodsTypePage();
    void FormShow();
    void SetStatues();
    void CreateNotCharge();
    void btnAddClick();
    void btnAdd_GClick();
    void RemoveOverride(DBPkg *list, GridView *grid, int row, int column);
    QString LevelId();

    QTabWidget *pgcMain = nullptr;
    GridView *grdData = nullptr;
    GridView *grdGoodsType = nullptr;
    ButtonEdit *edtT_L_SHOP = nullptr;
    ButtonEdit *edtT_L_GOODSTYPE = nullptr;
    QLineEdit *edtDISCRATES = nullptr;
    QLineEdit *edtJFCOSTS = nullptr;
    QLineEdit *edtJFGETS = nullptr;
    QLineEdit *edtDISCRATES_G = nullptr;
    bool hasShops_ = false;
    bool hasGoodsTypes_ = false;
    bool shown_ = false;
};
