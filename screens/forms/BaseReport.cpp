/*
 * Shows one report module as a read-only grid, with a find panel that fills in the module's report
 * SQL. The constructor reads the module name from Param, builds the toolbar, find box and grid,
 * and binds a dictionary-driven data package (pData) to the grid. It also takes the module's
 * caption, report SQL and receipt print view. The find panel itself is built only on first show.
 * Searching combines RptSQL with the panel's values and opens the result in pData. Cancel and
 * reprint both act on the focused row of pData, and closing the window asks the main window to
 * close its tab.
 */
#include "screens/forms/BaseReport.h"

#include "core/data/DBPkg.h"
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
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmBaseReport);

TfrmBaseReport::TfrmBaseReport(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmBaseReport"), parent)
{
    ApplyFormLook(this);
    // Every later step (the dictionary grid, the report record, the cancel routine check) looks
    // things up by ModName, so it is set first.
    ModName = ModuleRequest::FromParam(Param).module.trimmed();
    ParamSelf.Insert(QStringLiteral("ModName"), ModName);
    // Must run before CreateDictGrid and the GridPrinter, which both need grdData to exist.
    BuildControls();
    pData = CreateDictGrid(this, ModName, grdData);
    prnList = std::make_unique<GridPrinter>(*grdData);
    const ReportModule module = ReadReportModule(ModName);
    RptSQL = module.rptSql;
    setWindowTitle(module.caption);
    printer = std::make_unique<ReceiptPrinter>(*this, module.printMod);
    // The reprint button stays hidden when the module names no print view; the cancel button below
    // is shown only when the database has the module's cancel routine.
    ShowBarButton(this, QStringLiteral("btnPrintTicket"), !printer->View().isEmpty());
    ShowBarButton(this, QStringLiteral("btnDelete"), HasCancelRoutine(ModName));
}

TfrmBaseReport::~TfrmBaseReport() = default;

void TfrmBaseReport::BuildControls()
{
    mngReport = new QToolBar(this);
    mngReport->setObjectName(QStringLiteral("mngReport"));
    AddBarButton(mngReport, QStringLiteral("btnDelete"), QStringLiteral("撤销[&C]"), [this] { btnDeleteClick(); });
    AddBarButton(mngReport, QStringLiteral("btnRefresh"), QStringLiteral("刷新[&R]"), [this] { btnRefreshClick(); });
    QMenu *styleMenu = AddBarMenu(mngReport, QStringLiteral("btnStyle"), QStringLiteral("样式[&S]"));
    AddMenuItem(styleMenu, QStringLiteral("btnSaveStyle"), QStringLiteral("保存当前样式"),
                [this] { SaveModuleGridStyle(grdData, ModName); });
    AddMenuItem(styleMenu, QStringLiteral("btnSetNowColStyle"), QStringLiteral("设置当前列样式"),
                [this] { EditFocusedColumnStyle(grdData, ModName); });
    AddMenuItem(styleMenu, QStringLiteral("btnSetStyleAll"), QStringLiteral("样式设计"),
                [this] { DesignGridStyles(grdData, ModName); });
    AddBarButton(mngReport, QStringLiteral("btnExport"), QStringLiteral("导出[&D]"),
                 [this] { ExportModuleGrid(grdData, ModName, windowTitle()); });
    QMenu *printMenu = AddBarMenu(mngReport, QStringLiteral("btnPrint"), QStringLiteral("打印[&P]"));
    // Builds one closure per menu item, each holding its own print action; windowTitle() is read
    // at click time, so the caption set later in the constructor is the one used.
    const auto print = [this](GridPrintAction action) {
        return [this, action] { PrintModuleGrid(*prnList, this, ModName, windowTitle(), action); };
    };
    AddMenuItem(printMenu, QStringLiteral("btnPrintPreview"), QStringLiteral("打印预览[&Y]"),
                print(GridPrintAction::Preview));
    AddMenuItem(printMenu, QStringLiteral("btnPrintAll"), QStringLiteral("直接打印[&P]"),
                print(GridPrintAction::Print));
    AddMenuItem(printMenu, QStringLiteral("btnPrintDesign"), QStringLiteral("打印设计[&D]"),
                print(GridPrintAction::PageSetup));
    AddBarButton(mngReport, QStringLiteral("btnPrintTicket"), QStringLiteral("补打小票"),
                 [this] { btnPrintTicketClick(); });
    AddBarButton(mngReport, QStringLiteral("btnExit"), QStringLiteral("退出[&E]"), [this] { close(); });

    grpFind = new QGroupBox(this);
    grpFind->setObjectName(QStringLiteral("grpFind"));
    auto *btnFind = new QPushButton(QStringLiteral("查询(&F)"), grpFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->resize(75, 25);
    connect(btnFind, &QPushButton::clicked, this, &TfrmBaseReport::btnFindClick);

    grdData = new GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    // Rows can't be edited in place, and several rows can be selected at once for export or
    // printing.
    grdData->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdData->Table()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grdData->Table()->verticalHeader()->setFixedWidth(30);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mngReport);
    layout->addWidget(grpFind);
    layout->addWidget(grdData, 1);
}

void TfrmBaseReport::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // FormShow runs only on the first show; later shows, such as returning to the tab, keep the
    // panel and the data already loaded.
    if (!bShow) {
        FormShow();
        bShow = true;
    }
}

void TfrmBaseReport::FormShow()
{
    BuildFindPanel(ModName, grpFind, false);
    WireReportFindPanel(grpFind, this);
    // The find button lives inside grpFind, so a hidden panel leaves no way to start the query; it
    // is run at once instead.
    if (grpFind->isHidden())
        btnFindClick();
    PresetReportShops(grpFind, {QStringLiteral("edtT_L_SHOP"), QStringLiteral("edtT_L_SHOP_OUT")});
}

bool TfrmBaseReport::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses that ReportFindKey handles are consumed here; all others go on to the base form.
    if (event->type() == QEvent::KeyPress && ReportFindKey(watched, static_cast<QKeyEvent *>(event)->key()))
        return true;
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

ReportQuery TfrmBaseReport::MakeQueryString()
{
    return MakeReportQuery(RptSQL, ReportFindValues(grpFind, false));
}

void TfrmBaseReport::btnFindClick()
{
    OpenReportQuery(pData, MakeQueryString(), ModName);
}

void TfrmBaseReport::btnRefreshClick()
{
    // With no visible panel and rows already open, the same query is read again; otherwise the
    // query is rebuilt from the panel's current values, which also covers a data set that was
    // never opened.
    if (grpFind->isHidden() && pData->GetDS()->Active())
        pData->Refresh();
    else
        btnFindClick();
}

void TfrmBaseReport::btnDeleteClick()
{
    // The list is refreshed only when the cancellation succeeded.
    if (CancelFocusedBill(pData, ModName))
        btnRefreshClick();
}

QString TfrmBaseReport::FocusedText(const QString &field) const
{
    return FocusedReportText(pData, field);
}

void TfrmBaseReport::btnPrintTicketClick()
{
    ShowReportOutcome(ReprintFocusedRow(pData, *printer));
}

void TfrmBaseReport::closeEvent(QCloseEvent *event)
{
    TfrmBaseFormStyle::closeEvent(event);
    // Base close handling runs first; the posted command then tells the main window to close the
    // tab that holds this form.
    MainBus().post(WM_MAINCOMMAND, MAINCMD_CLOSETAB, 1);
}
