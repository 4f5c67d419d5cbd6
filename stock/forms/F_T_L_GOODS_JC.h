#pragma once
#include "stock/forms/FixedEdit.h"
#include "stock/forms/ShopPage.h"

#include <memory>

class DataSetModel;
class GridView;
class QPushButton;
class QTabWidget;

// The count goods' editor, a fixed layout: number, name, description and
// the top-up rules on "基本信息", the per-shop settings on "特殊设置"; the
// two pages are switched by two buttons named like them. The goods, its
// rules and its shop rows are saved together or not at all.
class TfrmF_T_L_GOODS_JC : public TfrmLinesEdit {
    Q_OBJECT
public:
    explicit TfrmF_T_L_GOODS_JC(QWidget *parent = nullptr);
    ~TfrmF_T_L_GOODS_JC() override;

protected:
    bool CheckSaveSelf() override;
    QString SaveBatch() override;
    void FormShow() override;

private:
    void MakeFixedLayout();
    QWidget *MakeBasePage();
    void LoadRules();
    void LoadShops();
    void btnAddRuleClick();

    QTabWidget *pgcMain = nullptr;
    QWidget *tabBase = nullptr;
    QPushButton *btnBase = nullptr;
    QPushButton *btnShop = nullptr;
    GridView *grdRule = nullptr;
    ShopPage shop;
    std::unique_ptr<DataSetModel> dsRule;
    std::unique_ptr<DataSet> cdsShop;
    std::unique_ptr<DataSetModel> dsShop;
    bool shopsRead_ = false;
};
