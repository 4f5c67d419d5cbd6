/*
 * Lists one module's stock bills, with each bill's lines as an expandable detail level keyed by
 * BILLID. The module comes from Param at construction, and its dictionary row may supply the
 * title, a separate view, the order and whether New is hidden. At the first show the find panel is
 * built, the bills are queried and all lines are loaded. Later finds re-query only the bills,
 * while the lines are reloaded only after a new or cancelled bill. New opens the module's editor
 * modally, Cancel calls the cancelling procedure on WorkDB, and printing goes through the
 * ReceiptPrinter for the focused bill.
 */
#include "stock/forms/F_BillList.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/Privileges.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/Forms.h"
#include "core/shell/ModuleFormHandover.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridDetailLevel.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "report/ReceiptPrint.h"
#include "report/forms/ReportNotices.h"
#include "screens/Binding.h"
#include "screens/DictGrid.h"
#include "screens/FindPanel.h"
#include "screens/GridColumns.h"
#include "screens/GridCommands.h"
#include "screens/ListQuery.h"
#include "stock/StockBill.h"
#include "stock/StockBillHandover.h"
#include "stock/forms/EditorParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_BillList);

namespace {

const QString kBillId = QStringLiteral("BILLID");

// Reads the current row of the module dictionary, so a LocateModule call must come first; a
// missing column gives empty text.
QString ModuleText(const QString &column)
{
    DataSet *modules = ModDictDB->GetDS();
    return modules->FindField(column) >= 0 ? modules->FieldByName(column).AsString() : QString();
}

// The lines' own columns and styles, without a footer.
GridLayout DetailLayout(const QString &module)
{
    // Without a dictionary the layout is empty. Summaries are cleared and every column is
    // read-only, because the lines are only shown.
    DBPkg *dictionary = GetColumnDict(module);
    if (!dictionary)
        return {};
    GridLayout layout = BuildColumnLayout(*dictionary->GetDS(), CachedReferredModules(), false);
    if (DBPkg *styles = GetGridStyles(module))
        ApplyStyleRows(layout, *styles->GetDS(), false, false);
    for (GridColumn &column : layout.columns) {
        column.summary = SummaryKind::None;
        column.readOnly = true;
    }
    return layout;
}

}   // namespace

TfrmF_BillList::TfrmF_BillList(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_BillList"), parent), pData(NewMainPkg(this)), pDetail(NewMainPkg(this))
{
    // Trimmed and upper-cased, so " t_b_p_bill" becomes "T_B_P_BILL", which all table, right and
    // form names below are built from.
    ModName = ModuleRequest::FromParam(Param).module.trimmed().toUpper();
    // The list's print view is "VIW_PRINT_" + the module.
    printer = std::make_unique<ReceiptPrinter>(*this, ModName);
    ParamSelf.Insert(QStringLiteral("ModName"), ModName);
    // The view defaults to the module's own table and is replaced only by a non-blank VIW.
    View = ModName;
    if (LocateModule(ModName)) {
        setWindowTitle(ModuleText(QStringLiteral("LBL")));
        if (!ModuleText(QStringLiteral("VIW")).trimmed().isEmpty())
            View = ModuleText(QStringLiteral("VIW")).trimmed();
    }
    MakeToolBar();
    pnlFind = new QWidget(this);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto *find = new QPushButton(QStringLiteral("查询(&F)"), pnlFind);
    find->setObjectName(QStringLiteral("btnFind"));
    connect(find, &QPushButton::clicked, this, &TfrmF_BillList::btnFindClick);
    grdData = new GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    pData->SetDD(GetColumnDict(ModName));
    BindGridView(pData.get(), grdData);
    BuildGridColumns(pData.get(), grdData, false);
    ApplyGridStyle(grdData, ModName, false, false);
    // Bills and lines are linked by BILLID on both sides.
    grdDetail = new GridDetailLevel(*grdData, kBillId, kBillId);
    // The lines' layout comes from the lines table's dictionary, the module plus "D".
    grdDetail->SetLayout(DetailLayout(ModName + QLatin1Char('D')));
    grdDetail->SetData(pDetail->GetDS());
    mnuGrid = new QMenu(grdData);
    QAction *expand = mnuGrid->addAction(QStringLiteral("全部展开[&C]"));
    expand->setObjectName(QStringLiteral("mnuExpand"));
    QAction *collapse = mnuGrid->addAction(QStringLiteral("全部收缩[&C]"));
    collapse->setObjectName(QStringLiteral("mnuCollaspe"));
    connect(expand, &QAction::triggered, grdDetail, &GridDetailLevel::ExpandAll);
    connect(collapse, &QAction::triggered, grdDetail, &GridDetailLevel::CollapseAll);
    grdData->Table()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdData->Table(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { mnuGrid->popup(grdData->Table()->viewport()->mapToGlobal(at)); });
    // A click on a row's number opens or closes its lines.
    connect(grdData->Table()->verticalHeader(), &QHeaderView::sectionClicked, this,
            [this](int row) { grdDetail->SetExpanded(row, !grdDetail->IsExpanded(row)); });
    // Locates the module again because ModuleText reads whatever row is current; only the exact
    // text "1" hides New.
    if (LocateModule(ModName) && ModuleText(QStringLiteral("ISNOTINSERT")).trimmed() == QLatin1String("1"))
        btnNew->setVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(findChild<QToolBar *>(QStringLiteral("tlbMain")));
    layout->addWidget(pnlFind);
    layout->addWidget(grdData, 1);
    ApplyFormLook(this);
}

TfrmF_BillList::~TfrmF_BillList() = default;

void TfrmF_BillList::MakeToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tlbMain"));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Each action is parented to the given owner; the drop-down items are given the form, the
    // direct bar items the bar.
    const auto action = [this](QWidget *owner, const char *name, const QString &text, void (TfrmF_BillList::*slot)()) {
        auto *item = new QAction(text, owner);
        item->setObjectName(QLatin1String(name));
        connect(item, &QAction::triggered, this, slot);
        return item;
    };
    const auto dropDown = [bar](const QString &text, const char *name, const QList<QAction *> &items) {
        auto *button = new QToolButton(bar);
        button->setObjectName(QLatin1String(name));
        button->setText(text);
        button->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(button);
        menu->addActions(items);
        button->setMenu(menu);
        bar->addWidget(button);
    };
    btnNew = action(bar, "btnNew", QStringLiteral("新增[&A]"), &TfrmF_BillList::btnNewClick);
    bar->addAction(btnNew);
    bar->addAction(action(bar, "btnDelete", QStringLiteral("撤销[&C]"), &TfrmF_BillList::btnDeleteClick));
    bar->addAction(action(bar, "btnRefresh", QStringLiteral("刷新[&R]"), &TfrmF_BillList::btnRefreshClick));
    bar->addAction(action(bar, "btnExport", QStringLiteral("导出[&D]"), &TfrmF_BillList::btnExportClick));
    dropDown(
        QStringLiteral("样式[&S]"), "btnStyle",
        {action(this, "btnSaveStyle", QStringLiteral("保存当前样式"), &TfrmF_BillList::btnSaveStyleClick),
         action(this, "btnSetNowColStyle", QStringLiteral("设置当前列样式"), &TfrmF_BillList::btnSetNowColStyleClick),
         action(this, "btnSetStyleAll", QStringLiteral("样式设计"), &TfrmF_BillList::btnSetStyleAllClick)});
    dropDown(QStringLiteral("打印单据[&P]"), "btnPrint",
             {action(this, "btnPrintPreview", QStringLiteral("打印预览[&Y]"), &TfrmF_BillList::btnPrintPreviewClick),
              action(this, "btnPrintAll", QStringLiteral("直接打印[&P]"), &TfrmF_BillList::btnPrintAllClick)});
    bar->addSeparator();
    QAction *close = bar->addAction(QStringLiteral("退出[&Q]"));
    close->setObjectName(QStringLiteral("btnClose"));
    connect(close, &QAction::triggered, this, &QWidget::close);
}

void TfrmF_BillList::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // The flag makes FormShow run once only, so showing the form again does not rebuild the find
    // panel or re-query.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TfrmF_BillList::FormShow()
{
    // The panel needs the module's find definitions, so it is built at the first show, before the
    // first query.
    BuildFindPanel(ModName, pnlFind, false);
    WireFindPanel(pnlFind, this);
    btnFindClick();
    LoadDetail();
}

// F2 picks and Delete clears a find lookup; Enter in a find text queries.
bool TfrmF_BillList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return TfrmBaseFormStyle::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // Lookup keys are handled first, so F2 or Delete in a lookup never reaches the Enter check.
    if (FindLookupKey(watched, key))
        return true;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        btnFindClick();
        return true;
    }
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

// The operator's shops are restricted in the query itself, every time.
void TfrmF_BillList::btnFindClick()
{
    // The query is rebuilt from the current find values, the operator and AppInfo's ShopPri at
    // every find; an invalid query shows its error and runs nothing.
    ListQuerySource source;
    source.module = ModName;
    source.view = View;
    source.viewColumns = CatalogueColumns(View);
    if (LocateModule(ModName))
        source.orderBy = ModuleText(QStringLiteral("ORDERBY"));
    source.finds = ListFindValues(pnlFind, ModName);
    source.userId = CurrentOperatorId();
    source.shopPri = AppInfo.GetString(QStringLiteral("ShopPri"));
    const ListQuery query = MakeListQuery(source);
    if (!query.Ok())
        return ShowError(query.error);
    QString error;
    pData->DBSQL(query.sql, error);
}

// Every line of the table, loaded at showing and after a new or cancelled
// bill only: the detail level links them to whatever bills a later find lists.
void TfrmF_BillList::LoadDetail()
{
    QString error;
    // Loads every line of the table, unfiltered; the detail level picks each bill's lines by
    // BILLID.
    pDetail->DBSQL(QStringLiteral("select * from ") + ModName + QStringLiteral("D"), error);
}

void TfrmF_BillList::btnRefreshClick()
{
    // Re-reads the bills only, and the lines stay as last loaded.
    pData->Refresh();
}

QString TfrmF_BillList::FocusedBillId() const
{
    DataSet *rows = pData->GetDS();
    // Empty when the list is closed or has no rows, which stops cancel and print.
    return rows->Active() && !rows->IsEmpty() ? rows->FieldByName(kBillId).AsString() : QString();
}

void TfrmF_BillList::btnNewClick()
{
    if (!AllowedOrWarned(ModuleRight::New(ModName)))
        return;
    // The bill ID is empty because the editors only make new bills.
    StockBillRequest{ModName, QString()}.ToParam(Param);
    ShowFormModal(QStringLiteral("Tfrm") + ModName);
    if (!ModalAccepted())
        return;
    // Bills and lines are reloaded only after the editor was accepted.
    pData->Refresh();
    LoadDetail();
}

// Only the focused bill; its stock goes back in the batch that deletes it.
void TfrmF_BillList::btnDeleteClick()
{
    if (!AllowedOrWarned(ModuleRight::Delete(ModName)))
        return;
    const QString billId = FocusedBillId();
    if (billId.isEmpty()
        || !AskYesNo(QStringLiteral("确定要执行单据撤销操作？"), QStringLiteral("提示"), BoxIcon::Warning, true))
        return;
    QString error;
    // On failure nothing is refreshed and the server's error is added to the message.
    if (!WorkDB->doSQL(CancelBillSql(ModName, billId, CurrentOperatorId()), error))
        return ShowError(ServerProtocol::FailureText(QStringLiteral("单据撤销失败，请联系管理员！"), error));
    pData->Refresh();
    LoadDetail();
    ShowInfo(QStringLiteral("单据撤销成功！"));
}

void TfrmF_BillList::btnPrintPreviewClick()
{
    // The print right is the module plus "_PRINT", e.g. T_B_P_BILL_PRINT; without a focused bill
    // nothing happens.
    if (AllowedOrWarned(ModName + QStringLiteral("_PRINT")) && !FocusedBillId().isEmpty())
        ShowReportOutcome(printer->PreviewBill(FocusedBillId()));
}

void TfrmF_BillList::btnPrintAllClick()
{
    if (AllowedOrWarned(ModName + QStringLiteral("_PRINT")) && !FocusedBillId().isEmpty())
        ShowReportOutcome(printer->PrintBillDirect(FocusedBillId()));
}

void TfrmF_BillList::btnExportClick()
{
    // Export and the style commands below hand the grid and module to the shared grid commands.
    ExportModuleGrid(grdData, ModName, windowTitle());
}

void TfrmF_BillList::btnSaveStyleClick()
{
    SaveModuleGridStyle(grdData, ModName);
}

void TfrmF_BillList::btnSetNowColStyleClick()
{
    EditFocusedColumnStyle(grdData, ModName);
}

void TfrmF_BillList::btnSetStyleAllClick()
{
    DesignGridStyles(grdData, ModName);
}
