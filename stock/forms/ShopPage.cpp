/*
 * Builds the shop page shared by the goods editors and applies the per-module shop rights to it.
 * MakeShopPage returns a page with no parent, holding an options group (the SHOPPRI checkbox and
 * select-all and select-none buttons) above a grid on the given model. The caller adds the page to
 * its tab widget. ApplyShopRights then hides the tab when the _SEESHOPPRI right is missing, and
 * disables the group and the grid when the _CONTROLSHOPPRI right is missing.
 */
#include "stock/forms/ShopPage.h"

#include "platform/dataset/DataSet.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/GridView.h"
#include "screens/Binding.h"
#include "stock/forms/EditorParts.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

ShopPage MakeShopPage(DataSet *shops, DataSetModel *model)
{
    ShopPage shop;
    // The page starts without a parent; the caller's addTab gives it one.
    shop.page = Named<QWidget>(nullptr, QStringLiteral("tabShop"));
    shop.grpShop = Named<QGroupBox>(shop.page, QStringLiteral("grpShop"));
    shop.chkSHOPPRI = Named<DbCheckBox>(shop.grpShop, QStringLiteral("chkSHOPPRI"));
    shop.chkSHOPPRI->setText(QStringLiteral("对此商品做单独门店设置（勾选后以下设置才生效）"));
    auto *selAll = DialogButton(shop.grpShop, QStringLiteral("btnSelAll"), QStringLiteral("全选"));
    auto *unSel = DialogButton(shop.grpShop, QStringLiteral("btnUnSel"), QStringLiteral("全不选"));
    auto *options = new QHBoxLayout(shop.grpShop);
    options->addWidget(shop.chkSHOPPRI);
    options->addStretch();
    options->addWidget(selAll);
    options->addWidget(unSel);
    shop.grdShop = Named<GridView>(shop.page, QStringLiteral("grdShop"));
    shop.grdShop->SetModel(model);
    auto *layout = new QVBoxLayout(shop.page);
    layout->addWidget(shop.grpShop);
    layout->addWidget(shop.grdShop, 1);
    // The lambdas hold the raw dataset pointer and use the page as their context, so the dataset
    // must live as long as the page.
    QObject::connect(selAll, &QPushButton::clicked, shop.page,
                     [shops] { SetAllFieldValue(shops, QStringLiteral("SHOW"), 1); });
    QObject::connect(unSel, &QPushButton::clicked, shop.page,
                     [shops] { SetAllFieldValue(shops, QStringLiteral("SHOW"), 0); });
    return shop;
}

bool ApplyShopRights(const ShopPage &shop, QTabWidget *pages, const QString &module)
{
    const bool seeShops = MayDo(module + QStringLiteral("_SEESHOPPRI"));
    // indexOf locates the page wherever the caller put it among the tabs.
    pages->setTabVisible(pages->indexOf(shop.page), seeShops);
    const bool mayChange = MayDo(module + QStringLiteral("_CONTROLSHOPPRI"));
    // Without the change right, the group is disabled as well, and with it the SHOPPRI checkbox
    // and both select buttons.
    shop.grdShop->setEnabled(mayChange);
    shop.grpShop->setEnabled(mayChange);
    return seeShops;
}
