/*
 * Edits a count goods on a hand-built layout. The tab bar is hidden, and two buttons switch
 * between the base page and the shop page. The top-up rules are lines in pData1, read from
 * T_L_GOODS_JC_DETAIL by the record's ID. The shop rows live in cdsShop. On the first show,
 * FormShow loads the rules and then the shops, and hides the shop button along with the shop tab
 * when the see right is missing. CheckSaveSelf stops a save whose rules CountRuleRefusal rejects.
 * An accepted save sends the record, its rules and the shop batch together.
 */
#include "stock/forms/F_T_L_GOODS_JC.h"

#include "core/data/ChangeSave.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/Privileges.h"
#include "core/data/RecordIds.h"
#include "core/data/Utils.h"
#include "platform/dataset/DataSetModel.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "screens/Binding.h"
#include "stock/CountGoods.h"
#include "stock/forms/EditorParts.h"
#include "stock/forms/ShopPage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_T_L_GOODS_JC);

namespace {

// Columns of the top-up rule lines with widths 160, 100 and 100; the lines are rebuilt from
// pData1's dataset on each LoadRules.
GridLayout RuleGridLayout()
{
    return ColumnsOf({ShownColumn(QStringLiteral("NAME"), QStringLiteral("规则名称"), false),
                      ShownColumn(QStringLiteral("AMT"), QStringLiteral("充值金额"), false),
                      ShownColumn(QStringLiteral("NUMBER"), QStringLiteral("充值次数"), false)},
                     {160, 100, 100});
}

// Unlike the goods item's shop grid, the SHOW checkbox comes first here, and the last column holds
// points instead of a shop price.
GridLayout CountGoodsShopLayout()
{
    return ColumnsOf({ShownColumn(QStringLiteral("SHOW"), QStringLiteral("此门店显示"), false, ColumnEditor::CheckBox),
                      ShownColumn(QStringLiteral("CODE"), QStringLiteral("门店编号"), true),
                      ShownColumn(QStringLiteral("NAME"), QStringLiteral("门店名称"), true),
                      ShownColumn(QStringLiteral("JF"), QStringLiteral("获得积分"), false)},
                     {80, 100, 150, 80});
}

}   // namespace

TfrmF_T_L_GOODS_JC::TfrmF_T_L_GOODS_JC(QWidget *parent) : TfrmLinesEdit(parent), cdsShop(std::make_unique<DataSet>())
{
    setObjectName(QStringLiteral("frmF_T_L_GOODS_JC"));
    // pData1 must exist, with its connection set, before dsRule wraps its dataset on the next
    // line.
    pData1 = new DBPkg(this);
    pData1->SetConn(MainConn);
    dsRule = std::make_unique<DataSetModel>(*pData1->GetDS());
    dsShop = std::make_unique<DataSetModel>(*cdsShop);
    // Controls are only created here; TfrmFixedEdit binds them to the record on the first show.
    MakeFixedLayout();
    resize(620, 480);
}

TfrmF_T_L_GOODS_JC::~TfrmF_T_L_GOODS_JC() = default;

void TfrmF_T_L_GOODS_JC::MakeFixedLayout()
{
    btnBase = DialogButton(pnlClient, QStringLiteral("btnBase"), QStringLiteral("基本信息"));
    btnShop = DialogButton(pnlClient, QStringLiteral("btnShop"), QStringLiteral("特殊设置"));
    auto *pages = new QHBoxLayout;
    pages->addWidget(btnBase);
    pages->addWidget(btnShop);
    pages->addStretch();
    pgcMain = Named<QTabWidget>(pnlClient, QStringLiteral("pgcMain"));
    // With the tab bar hidden, pages change only through btnBase and btnShop.
    pgcMain->tabBar()->hide();
    tabBase = MakeBasePage();
    shop = MakeShopPage(cdsShop.get(), dsShop.get());
    // ApplyShopRights finds the shop tab with indexOf, so it does not depend on this tab order.
    pgcMain->addTab(tabBase, QStringLiteral("基本信息"));
    pgcMain->addTab(shop.page, QStringLiteral("特殊设置"));
    auto *layout = new QVBoxLayout(pnlClient);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(pages);
    layout->addWidget(pgcMain, 1);
    connect(btnBase, &QPushButton::clicked, this, [this] { pgcMain->setCurrentWidget(tabBase); });
    connect(btnShop, &QPushButton::clicked, this, [this] { pgcMain->setCurrentWidget(shop.page); });
}

QWidget *TfrmF_T_L_GOODS_JC::MakeBasePage()
{
    // The page is created without a parent; addTab in MakeFixedLayout gives it one.
    auto *page = Named<QWidget>(nullptr, QStringLiteral("tabBase"));
    // Row 0 holds the number and name, row 1 the description, and row 2 the rules group, which
    // takes the spare height.
    QGridLayout *form = CodeAndNameGrid(page);
    form->addWidget(Caption(page, QStringLiteral("说明：")), 1, 0);
    form->addWidget(Named<DbLineEdit>(page, QStringLiteral("edtREMARK")), 1, 1, 1, 3);
    auto *grpRule = new QGroupBox(QStringLiteral("充值规则"), page);
    grpRule->setObjectName(QStringLiteral("grpRule"));
    auto *addRule = DialogButton(grpRule, QStringLiteral("btnAddRule"), QStringLiteral("增加规则"));
    auto *delRule = DialogButton(grpRule, QStringLiteral("btnDelRule"), QStringLiteral("删除规则"));
    grdRule = Named<GridView>(grpRule, QStringLiteral("grdRule"));
    grdRule->SetModel(dsRule.get());
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(addRule);
    buttons->addWidget(delRule);
    buttons->addStretch();
    auto *rules = new QVBoxLayout(grpRule);
    rules->addLayout(buttons);
    rules->addWidget(grdRule, 1);
    form->addWidget(grpRule, 2, 0, 1, 4);
    form->setRowStretch(2, 1);
    connect(addRule, &QPushButton::clicked, this, &TfrmF_T_L_GOODS_JC::btnAddRuleClick);
    // Delete removes the current rule line and does nothing when there are no lines.
    connect(delRule, &QPushButton::clicked, this, &TfrmF_T_L_GOODS_JC::DeleteLine);
    return page;
}

void TfrmF_T_L_GOODS_JC::FormShow()
{
    LoadRules();
    LoadShops();
    pgcMain->setCurrentWidget(tabBase);
    // The button follows the tab: without the see right, both are hidden.
    btnShop->setVisible(ApplyShopRights(shop, pgcMain, QStringLiteral("T_L_GOODS_JC")));
    if (auto *code = findChild<QWidget *>(QStringLiteral("edtCODE")))
        code->setFocus();
}

void TfrmF_T_L_GOODS_JC::LoadRules()
{
    // A new record reads lines with MID '-1'. A failed read disables the whole client panel.
    LoadLines(QStringLiteral("T_L_GOODS_JC_DETAIL"));
    grdRule->SetLayout(RuleGridLayout());
}

void TfrmF_T_L_GOODS_JC::LoadShops()
{
    QString error;
    // When the shop table does not exist, LoadCountGoodsShops is not called at all. shopsRead_
    // stays false, and no shop batch is sent.
    shopsRead_ = ObjectExists(QStringLiteral("T_L_GOODS_JC_SHOP"))
                 && LoadCountGoodsShops(*cdsShop, RecordId(pData), !bEdit, error);
    // The layout is set even when the read failed, so the grid keeps its columns.
    shop.grdShop->SetLayout(CountGoodsShopLayout());
}

void TfrmF_T_L_GOODS_JC::btnAddRuleClick()
{
    // The new line already carries its own ID and the record's ID as MID, and stays in insert
    // state for the grid to fill.
    AppendLine();
}

bool TfrmF_T_L_GOODS_JC::CheckSaveSelf()
{
    // An empty refusal means the rules are accepted.
    const QString refusal = CountRuleRefusal(*pData1->GetDS());
    if (!refusal.isEmpty())
        LastErrMsg = refusal;   // the base editor's save shows it from there
    return refusal.isEmpty();
}

// A shop grid that could not be read sends no batch, so the stored shop rows stay.
QString TfrmF_T_L_GOODS_JC::SaveBatch()
{
    return shopsRead_ ? CountGoodsShopBatch(RecordId(pData), *cdsShop) : QString();
}
