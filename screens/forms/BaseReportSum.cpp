/*
 * Shows a summary module and its child (detail) module as two tab pages, each with its own find
 * panel, grid, data package and grid printer. The child module's name, its report SQL and its
 * receipt print view all come from the summary module's record. Every toolbar item and page is
 * built twice from a detail flag, and the flag also picks the matching half through Grid, Data,
 * FindBox, Module and Printer. Controls on the detail page get a trailing "D". Cancelling and
 * reprinting act only on the focused detail row. After a cancellation, both pages are read again,
 * detail first.
 */
#include "screens/forms/BaseReportSum.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/shell/ModuleFormHandover.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridPrinter.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBus.h"
#include "report/ReceiptPrint.h"
#include "report/forms/ReportNotices.h"
#include "screens/DictGrid.h"
#include "screens/FindPanel.h"
#include "screens/GridCommands.h"
#include "screens/ReportPanel.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_BaseReportSum);

namespace {

// The object names of a detail page's controls end in "D".
QString Named(const char *name, bool detail)
{
    // For example, Named("grdData", true) gives "grdDataD" and Named("grdData", false) gives
    // "grdData".
    return QString::fromLatin1(name) + (detail ? QStringLiteral("D") : QString());
}

}   // namespace

TfrmF_BaseReportSum::TfrmF_BaseReportSum(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_BaseReportSum"), parent)
{
    ApplyFormLook(this);
    ModName = ModuleRequest::FromParam(Param).module.trimmed();
    ParamSelf.Insert(QStringLiteral("ModName"), ModName);
    const ReportModule summary = ReadReportModule(ModName);
    RptSQL = summary.rptSql;
    setWindowTitle(summary.caption);
    // An empty child name means there is no detail module: RptSQLD and printMod stay empty.
    ModNameD = summary.child;
    QString printMod;
    if (!ModNameD.isEmpty()) {
        const ReportModule detail = ReadReportModule(ModNameD);
        RptSQLD = detail.rptSql;
        printMod = detail.printMod;
    }
    // The grids are created here, so this must precede CreateDictGrid and the GridPrinter
    // constructions.
    BuildControls();
    pData = CreateDictGrid(this, ModName, grdData);
    pDataD = CreateDictGrid(this, ModNameD, grdDataD);
    prnList = std::make_unique<GridPrinter>(*grdData);
    prnListD = std::make_unique<GridPrinter>(*grdDataD);
    printer = std::make_unique<ReceiptPrinter>(*this, printMod);
    ShowBarButton(this, QStringLiteral("btnPrintTicket"), !printer->View().isEmpty());
    // The && stops before HasCancelRoutine is asked about an empty child name.
    ShowBarButton(this, QStringLiteral("btnDelete"), !ModNameD.isEmpty() && HasCancelRoutine(ModNameD));
}

TfrmF_BaseReportSum::~TfrmF_BaseReportSum() = default;

void TfrmF_BaseReportSum::BuildControls()
{
    BuildToolBar();
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    // The summary page is index 0, which FormShow selects after loading.
    pgcMain->addTab(BuildPage(false), QStringLiteral("汇总数据"));
    pgcMain->addTab(BuildPage(true), QStringLiteral(" 明细数据 "));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mngReport);
    layout->addWidget(pgcMain, 1);
}

void TfrmF_BaseReportSum::BuildToolBar()
{
    mngReport = new QToolBar(this);
    mngReport->setObjectName(QStringLiteral("mngReport"));
    AddBarButton(mngReport, QStringLiteral("btnDelete"), QStringLiteral("撤销明细[&C]"), [this] { btnDeleteClick(); });
    AddBarButton(mngReport, QStringLiteral("btnRefresh"), QStringLiteral("刷新[&R]"), [this] { btnRefreshClick(); });
    QMenu *styleMenu = AddBarMenu(mngReport, QStringLiteral("btnStyle"), QStringLiteral("样式[&S]"));
    AddStyleItems(styleMenu, false, QStringLiteral("汇总表"));
    AddStyleItems(styleMenu, true, QStringLiteral("明细表"));
    QMenu *exportMenu = AddBarMenu(mngReport, QStringLiteral("btnExport"), QStringLiteral("导出[&D]"));
    // Adds two items, "btnExportData" and "btnExportDataD"; each closure holds its own flag, and
    // the grid and title are chosen when the item is clicked.
    for (const bool detail : {false, true})
        AddMenuItem(exportMenu, Named("btnExportData", detail),
                    detail ? QStringLiteral("导出明细[&D]") : QStringLiteral("导出汇总[&S]"),
                    [this, detail] { ExportModuleGrid(Grid(detail), ModName, GridTitle(detail)); });
    QMenu *printMenu = AddBarMenu(mngReport, QStringLiteral("btnPrint"), QStringLiteral("打印[&P]"));
    AddPrintItems(printMenu, false, QStringLiteral("汇总表"));
    AddPrintItems(printMenu, true, QStringLiteral("明细表"));
    AddBarButton(mngReport, QStringLiteral("btnPrintTicket"), QStringLiteral("补打小票"),
                 [this] { btnPrintTicketClick(); });
    AddBarButton(mngReport, QStringLiteral("btnExit"), QStringLiteral("退出[&E]"), [this] { close(); });
}

// Every style item of either grid is behind the report module's privilege;
// the styles themselves belong to the grid's own module.
void TfrmF_BaseReportSum::AddStyleItems(QMenu *menu, bool detail, const QString &grid)
{
    // With ModName "X", every style item on both grids checks the privilege "X_STYLE".
    const QString privilege = ModName + QStringLiteral("_STYLE");
    AddMenuItem(menu, Named("btnSaveStyle", detail), QStringLiteral("保存") + grid + QStringLiteral("样式"),
                [this, detail, privilege] {
                    // A refused privilege stops the save before anything is written.
                    if (!AllowedOrWarned(privilege))
                        return;
                    SaveGridStyle(Grid(detail), Module(detail));
                    // After the save, the module's styles are read back again.
                    ReloadGridStyles(Module(detail));
                });
    AddMenuItem(menu, Named("btnSetNowColStyle", detail), QStringLiteral("设置") + grid + QStringLiteral("当前列样式"),
                [this, detail, privilege] {
                    if (AllowedOrWarned(privilege))
                        OpenFocusedColumnStyle(Grid(detail), Module(detail));
                });
    AddMenuItem(menu, Named("btnSetStyleAll", detail), grid + QStringLiteral("样式设计"), [this, detail, privilege] {
        if (AllowedOrWarned(privilege))
            OpenStyleDesigner(Grid(detail), Module(detail));
    });
}

void TfrmF_BaseReportSum::AddPrintItems(QMenu *menu, bool detail, const QString &grid)
{
    // Same closure factory as the single report, but also holding the flag, so Printer(detail) and
    // GridTitle(detail) are resolved at click time.
    const auto print = [this, detail](GridPrintAction action) {
        return [this, detail, action] { PrintModuleGrid(Printer(detail), this, ModName, GridTitle(detail), action); };
    };
    AddMenuItem(menu, Named("btnPrintPreview", detail), grid + QStringLiteral("打印预览"),
                print(GridPrintAction::Preview));
    AddMenuItem(menu, Named("btnPrintAll", detail), grid + QStringLiteral("直接打印"), print(GridPrintAction::Print));
    AddMenuItem(menu, Named("btnPrintDesign", detail), grid + QStringLiteral("打印设计"),
                print(GridPrintAction::PageSetup));
}

QWidget *TfrmF_BaseReportSum::BuildPage(bool detail)
{
    auto *page = new QWidget(this);
    page->setObjectName(Named("tabData", detail));
    auto *find = new QGroupBox(page);
    find->setObjectName(Named("grpFind", detail));
    // The find panel names a detail page's controls with a trailing "D".
    find->setProperty("Tag", detail ? 1 : 0);
    auto *btnFind = new QPushButton(QStringLiteral("查询(&F)"), find);
    btnFind->setObjectName(Named("btnFind", detail));
    btnFind->resize(75, 25);
    // Each page's find button queries only its own half.
    connect(btnFind, &QPushButton::clicked, this, [this, detail] { Find(detail); });

    auto *grid = new GridView(page);
    grid->setObjectName(Named("grdData", detail));
    grid->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->Table()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->Table()->verticalHeader()->setFixedWidth(30);
    (detail ? grpFindD : grpFind) = find;
    (detail ? grdDataD : grdData) = grid;

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(find);
    layout->addWidget(grid, 1);
    return page;
}

void TfrmF_BaseReportSum::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    if (!bShow) {
        FormShow();
        bShow = true;
    }
}

void TfrmF_BaseReportSum::FormShow()
{
    // Both panels are built and wired before any query runs.
    for (const bool detail : {false, true}) {
        BuildFindPanel(Module(detail), FindBox(detail), false);
        WireReportFindPanel(FindBox(detail), this);
    }
    // A page is queried at once only when its panel is hidden; the detail page is skipped entirely
    // when there is no child module.
    for (const bool detail : {false, true})
        if (FindBox(detail)->isHidden() && !Module(detail).isEmpty())
            Find(detail);
    // The summary page is selected, whichever page the loop touched last.
    pgcMain->setCurrentIndex(0);
    PresetReportShops(grpFind, {QStringLiteral("edtT_L_SHOP"), QStringLiteral("edtT_L_SHOP_OUT")});
    // The detail panel's shop fields carry the "D" suffix, like every other detail control.
    PresetReportShops(grpFindD, {QStringLiteral("edtT_L_SHOPD"), QStringLiteral("edtT_L_SHOP_OUTD")});
}

bool TfrmF_BaseReportSum::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && ReportFindKey(watched, static_cast<QKeyEvent *>(event)->key()))
        return true;
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

GridPrinter &TfrmF_BaseReportSum::Printer(bool detail) const
{
    // The detail flag picks the detail grid's printer; otherwise the summary grid's printer is
    // used.
    return detail ? *prnListD : *prnList;
}

QString TfrmF_BaseReportSum::GridTitle(bool detail) const
{
    // With the window titled "T", the detail grid gets "T-明细" and the summary grid gets "T-汇总" for
    // exports and printouts.
    return windowTitle() + (detail ? QStringLiteral("-明细") : QStringLiteral("-汇总"));
}

void TfrmF_BaseReportSum::Find(bool detail)
{
    // Each half fills its own report SQL, and the flag tells ReportFindValues that it is reading a
    // detail panel.
    const ReportQuery query = MakeReportQuery(detail ? RptSQLD : RptSQL, ReportFindValues(FindBox(detail), detail));
    OpenReportQuery(Data(detail), query, Module(detail));
}

void TfrmF_BaseReportSum::Refresh(bool detail)
{
    // Same rule as the single report: with a hidden panel and an open data set, the rows are read
    // again; otherwise the query is rebuilt from the panel.
    if (FindBox(detail)->isHidden() && Data(detail)->GetDS()->Active())
        Data(detail)->Refresh();
    else
        Find(detail);
}

// The detail first: a cancelled bill leaves it before the sums are read again.
void TfrmF_BaseReportSum::btnRefreshClick()
{
    Refresh(true);
    Refresh(false);
}

void TfrmF_BaseReportSum::btnDeleteClick()
{
    // The bill comes from the focused detail row and is cancelled with the child module's routine;
    // on success, both pages are refreshed.
    if (CancelFocusedBill(pDataD, ModNameD))
        btnRefreshClick();
}

void TfrmF_BaseReportSum::btnPrintTicketClick()
{
    // Receipts are reprinted from the focused detail row, using the child module's print view.
    ShowReportOutcome(ReprintFocusedRow(pDataD, *printer));
}

void TfrmF_BaseReportSum::closeEvent(QCloseEvent *event)
{
    TfrmBaseFormStyle::closeEvent(event);
    // Asks the main window to close this form's tab once base close handling is done.
    MainBus().post(WM_MAINCOMMAND, MAINCMD_CLOSETAB, 1);
}
