/*
 * Builds the quick-dial screen: a filter panel, a member-type tree and a member grid loaded from
 * the ModName view. A search reads the filter fields, adds the tree's ticked type ids and reloads
 * the grid into pData through FindMembers. The search runs from the find button, or from ticking
 * in the tree when the tree loaded. Clicking a row's DAIL cell requests a dial of that row's
 * mobile and ID. Clicking its SMS cell opens the SMS window, but only for an 11-character mobile.
 */
#include "services/forms/FastDail.h"

#include "core/data/DBPkg.h"
#include "core/shell/PhoneHandover.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "screens/DictGrid.h"
#include "screens/TreeSelPanel.h"
#include "services/CallQueries.h"
#include "services/forms/CallLists.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_FastDail);

TfrmF_FastDail::TfrmF_FastDail(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_FastDail"), parent)
{
    setWindowTitle(QStringLiteral("快速拨号"));
    resize(1000, 600);
    BuildControls();
    // The grid's data package is made after BuildControls because it is bound to grdData, which
    // must already exist.
    pData = CreateDictGrid(this, ModName, grdData);
    // Both icon columns ignore the cell's text and show one fixed standard icon, so every row
    // offers a dial and an SMS button.
    ShowIconColumn(grdData, QStringLiteral("DAIL"),
                   [this](const QString &) { return style()->standardIcon(QStyle::SP_DialogYesButton); });
    ShowIconColumn(grdData, QStringLiteral("SMS"),
                   [this](const QString &) { return style()->standardIcon(QStyle::SP_FileDialogDetailedView); });
    MakeTreeData();
    ApplyFormLook(this);
}

void TfrmF_FastDail::BuildControls()
{
    auto *pnlFind = new QGroupBox(this);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    FilterGrid find(pnlFind, 4);
    pnlFind->setLayout(find.Layout());
    find.Picker("T_L_CLIENTTYPE", "会员类别：");
    find.Picker("T_L_CLIENTLEVEL", "会员级别：");
    find.Picker("T_L_SHOP", "门店：");
    find.Line("edtCode", "卡号：");
    find.Line("edtName", "姓名：");
    find.Line("edtMOBILE", "手机：");
    find.Line("edtBirthday", "天内生日的会员");
    find.Line("edtEndDate", "天内到期的会员");
    find.FindButton(2, 7, [this] { btnFindClick(); });

    auto *splTree = new QSplitter(this);
    splTree->setObjectName(QStringLiteral("splTree"));
    pnlTree = new TreeSelPanel(
        splTree, {{"CODE", QStringLiteral("编号")}, {"NAME", QStringLiteral("名称")}, {"SEL", QStringLiteral("选中")}});
    grdData = new GridView(splTree);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(grdData->Table(), &QTableView::clicked, this, &TfrmF_FastDail::grdDataClick);
    splTree->setSizes({220, 780});
    splTree->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlFind);
    layout->addWidget(splTree, 1);
}

void TfrmF_FastDail::MakeTreeData()
{
    QString treeModule, treeField;
    // Ticking a node reruns the search only when the tree loaded; treeModule and treeField are
    // filled by Load but not used here.
    if (pnlTree->Load(ModName, treeModule, treeField))
        connect(pnlTree, &TreeSelPanel::Ticked, this, &TfrmF_FastDail::btnFindClick);
}

void TfrmF_FastDail::btnFindClick()
{
    MemberFilter filter = ReadMemberFilter(this);
    filter.tickedTypeIds = pnlTree->TickedIds();
    FindMembers(pData, ModName, filter);
}

void TfrmF_FastDail::grdDataClick(const QModelIndex &index)
{
    // The clicked field name is upper-cased so the DAIL and SMS tests below don't depend on the
    // field name's case.
    const QString field = ClickedField(grdData, index).toUpper();
    const QString mobile = RowValue(grdData, index.row(), QStringLiteral("MOBILE"));
    if (field == QStringLiteral("DAIL")) {
        RequestDial({mobile, RowValue(grdData, index.row(), QStringLiteral("ID"))});
    } else if (field == QStringLiteral("SMS") && mobile.size() == 11) {
        OpenSmsWindow(mobile);
    }
}
