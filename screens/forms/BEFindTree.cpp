/*
 * Lets the user pick one node of a module's tree. The module's rows are queried, or the caller's
 * AddSQL is run in place of the built query. The cursor is placed on the caller's selectedId, and
 * CODE and NAME are shown in a fully expanded tree with that row focused. On OK the current row
 * and the IDs of its subtree are handed back through Param, unless the clear box is ticked. Every
 * close, accepted or not, resets the request in Param.
 */
#include "screens/forms/BEFindTree.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "platform/base/LogFile.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/TreeList.h"
#include "screens/Binding.h"
#include "screens/LookupHandover.h"
#include "screens/LookupQueries.h"
#include "screens/forms/LookupFrame.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSizeGrip>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmBEFindTree);

namespace {

// Returns an empty string when the module cannot be located or the dictionary has no ORDERBY
// column. Otherwise it returns ORDERBY from the dictionary row that LocateModule settled on.
QString OrderOfModule(const QString &module)
{
    if (!LocateModule(module) || ModDictDB->GetDS()->FindField(QStringLiteral("ORDERBY")) < 0)
        return {};
    return ModDictDB->GetDS()->FieldByName(QStringLiteral("ORDERBY")).AsString();
}

}   // namespace

TfrmBEFindTree::TfrmBEFindTree(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmBEFindTree"), parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    lstTree = new TreeList(this);
    lstTree->setObjectName(QStringLiteral("lstTree"));
    lstTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    chkClear = new QCheckBox(QStringLiteral("清空现有数据"), pnl1);
    chkClear->setObjectName(QStringLiteral("chkClear"));
    QPushButton *btnOK = DialogButton(pnl1, QStringLiteral("btnOK"), QStringLiteral("确定(&O)"));
    QPushButton *btnCancel = DialogButton(pnl1, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    auto *bottom = new QHBoxLayout(pnl1);
    bottom->setContentsMargins(8, 6, 0, 0);
    bottom->addWidget(chkClear);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    bottom->addWidget(new QSizeGrip(pnl1), 0, Qt::AlignBottom);
    layout->addWidget(lstTree, 1);
    layout->addWidget(pnl1);
    (new PanelDrag(this, false))->Watch(pnl1);
    connect(btnOK, &QPushButton::clicked, this, &TfrmBEFindTree::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmBEFindTree::reject);
    // A double-click in the tree acts as OK.
    connect(lstTree, &QAbstractItemView::doubleClicked, this, &TfrmBEFindTree::btnOKClick);
    // Runs after lstTree and chkClear exist, because it fills the tree.
    FormCreate();
}

void TfrmBEFindTree::FormCreate()
{
    SetupLookupWindow(this, QSize(392, 266));
    const LookupRequest request = LookupRequest::FromParam(Param);
    const QString module = request.module;
    // ParamSelf keeps the module and AddSQL. A request without AddSQL is stored as an empty
    // string, which is read back below.
    ParamSelf.Insert(QStringLiteral("ModName"), module);
    ParamSelf.Insert(QStringLiteral("AddSQL"), request.addSql.value_or(QString()));
    pData = new DBPkg(this);
    connect(this, &QObject::destroyed, [data = pData] { delete data; });
    pData->SetConn(MainConn);
    const QString addSql = ParamSelf.GetString(QStringLiteral("AddSQL"));
    QString reason;
    LookupSource source;
    source.module = source.view = module;
    source.viewColumns = CatalogueColumns(module);
    source.orderBy = OrderOfModule(module);
    // AddSQL that HasAddSql accepts replaces the built query. If TreeLookupQuery refuses, it fills
    // reason, which is logged, and no query runs.
    const auto sql = HasAddSql(addSql) ? std::optional<QString>(addSql) : TreeLookupQuery(source, reason);
    if (!sql)
        LogDataError(QStringLiteral("选择窗口不查询：") + reason);
    DataSet *rows = pData->GetDS();
    // The cursor moves to the caller's selectedId only after a successful query that returned an
    // ID column.
    if (sql && pData->DBSQL(*sql, LastErrMsg) && rows->FindField(QStringLiteral("ID")) >= 0)
        rows->Locate(QStringLiteral("ID"), {LookupRequest::FromParam(Param).selectedId});
    // RecNo counts from 1, and the tree row counts from 0, so a cursor on the third record focuses
    // row 2. The value is -1 when no data is open.
    const int current = rows->Active() ? rows->RecNo() - 1 : -1;
    lstTree->SetDataSet(
        rows, {{QStringLiteral("CODE"), QStringLiteral("编号")}, {QStringLiteral("NAME"), QStringLiteral("名称")}});
    lstTree->expandAll();
    if (current >= 0)
        lstTree->FocusRow(current);
}

void TfrmBEFindTree::btnOKClick()
{
    // The cleared flag is handed back on every OK. When it is ticked, the dialog accepts without
    // reading any row.
    HandBackCleared(Param, chkClear->isChecked());
    if (chkClear->isChecked())
        return SetModalResult(mrOk);
    DataSet *rows = pData->GetDS();
    // With no rows the warning is shown and the dialog stays open.
    if (!rows->Active() || rows->IsEmpty())
        return ShowWarning(QStringLiteral("没有数据可供选择！"));
    // Hands back the data set's current row and then the IDs gathered from the tree's subtree.
    HandBackRow(Param, rows->FieldByName(QStringLiteral("ID")).AsString(), PickedName(*rows));
    HandBackSubtree(Param, GetSubtreeIds(lstTree));
    SetModalResult(mrOk);
}

void TfrmBEFindTree::done(int result)
{
    // The request is reset after the base close, on accept and on reject alike.
    TfrmBaseFormStyle::done(result);
    ResetLookupRequest(Param);
}
