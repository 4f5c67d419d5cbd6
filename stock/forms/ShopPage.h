#pragma once
#include <QString>

class DataSet;
class DataSetModel;
class DbCheckBox;
class GridView;
class QGroupBox;
class QTabWidget;
class QWidget;

// The "特殊设置" page of a goods editor: the check box chkSHOPPRI, "全选"
// and "全不选" setting SHOW of every shop row, and the per-shop grid.
struct ShopPage {
    QWidget *page = nullptr;
    QGroupBox *grpShop = nullptr;
    DbCheckBox *chkSHOPPRI = nullptr;
    GridView *grdShop = nullptr;
};

ShopPage MakeShopPage(DataSet *shops, DataSetModel *model);

// Shows the page on its tab by the module's right SEESHOPPRI and lets it be
// changed by CONTROLSHOPPRI; whether it is shown.
bool ApplyShopRights(const ShopPage &shop, QTabWidget *pages, const QString &module);
