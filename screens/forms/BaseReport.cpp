#include "screens/forms/BaseReport.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/Privileges.h"
#include "core/data/ShopAccess.h"
#include "core/shell/Forms.h"
#include "platform/base/LogFile.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridPrinter.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MessageBus.h"
#include "platform/sqlengine/SqlNames.h"
#include "report/QuorvelReportStyle.h"
#include "report/ReceiptPrint.h"
#include "screens/Binding.h"
#include "screens/DictGrid.h"
#include "screens/FindPanel.h"
#include "screens/GridCommands.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmBaseReport);

namespace {

const QString kReadFailed = QStringLiteral("数据读取失败，请联系管理员！");

QString ModuleText(const QString &column)
{
    DataSet *row = ModDictDB->GetDS();
    return row->FindField(column) < 0 ? QString() : row->FieldByName(column).AsString();
}

bool IsAdministrator()
{
    return CurrentOperatorId() == QLatin1String("-1");
}

// A shop lookup may not be cleared where the database restricts shops per
// operator; every other lookup may.
bool MayClear(const ButtonEdit *box)
{
    if (IsAdministrator())
        return true;
    return box->Module().trimmed().toUpper() != QLatin1String("T_L_SHOP") || !ObjectExists(QStringLiteral("FUN_GETSHOPPRI"));
}

void PickFindKey(ButtonEdit *box)
{
    PickForButtonEdit(box, !MayClear(box));
}

}  // namespace

TfrmBaseReport::TfrmBaseReport(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmBaseReport"), parent)
{
    ApplyFormLook(this);
    ModName = Param.GetString(QStringLiteral("ModName")).trimmed();
    ParamSelf.Insert(QStringLiteral("ModName"), ModName);
    BuildControls();
    pData = CreateDictGrid(this, ModName, grdData);
    prnList = std::make_unique<GridPrinter>(*grdData);
    if (LocateModule(ModName)) {
        RptSQL = ModuleText(QStringLiteral("RPTSQL"));
        setWindowTitle(ModuleText(QStringLiteral("LBL")));
        PrintMod = ModuleText(QStringLiteral("PRINTMOD")).trimmed();
    }
    rptPrint = new TQuorvelReportStyle(this);
    SetupPrintSources(*this, pPrint, pPrintD, PrintMod, *rptPrint);
    findChild<QToolButton *>(QStringLiteral("btnPrintTicket"))->property("barAction").value<QAction *>()->setVisible(!PrintMod.isEmpty());
    const bool canCancel = IsPlainName(ModName) && ObjectExists(QStringLiteral("PRO_DELETE_") + ModName);
    findChild<QToolButton *>(QStringLiteral("btnDelete"))->property("barAction").value<QAction *>()->setVisible(canCancel);
}

TfrmBaseReport::~TfrmBaseReport() = default;

QToolButton *TfrmBaseReport::AddButton(const QString &name, const QString &caption, void (TfrmBaseReport::*handler)())
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(QString(caption).remove(QLatin1Char('&')));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A tool bar shows its widgets by their actions.
    button->setProperty("barAction", QVariant::fromValue(mngReport->addWidget(button)));
    if (handler)
        connect(button, &QToolButton::clicked, this, handler);
    return button;
}

void TfrmBaseReport::BuildControls()
{
    mngReport = new QToolBar(this);
    mngReport->setObjectName(QStringLiteral("mngReport"));
    AddButton(QStringLiteral("btnDelete"), QStringLiteral("撤销[&C]"), &TfrmBaseReport::btnDeleteClick);
    AddButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新[&R]"), &TfrmBaseReport::btnRefreshClick);
    const auto item = [this](QMenu *menu, const QString &name, const QString &caption, const std::function<void()> &run) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, run);
    };
    const auto dropDown = [this](QToolButton *button) {
        auto *menu = new QMenu(button);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        return menu;
    };
    QMenu *styleMenu = dropDown(AddButton(QStringLiteral("btnStyle"), QStringLiteral("样式[&S]"), nullptr));
    item(styleMenu, QStringLiteral("btnSaveStyle"), QStringLiteral("保存当前样式"), [this] { SaveModuleGridStyle(grdData, ModName); });
    item(styleMenu, QStringLiteral("btnSetNowColStyle"), QStringLiteral("设置当前列样式"),
         [this] { EditFocusedColumnStyle(grdData, ModName); });
    item(styleMenu, QStringLiteral("btnSetStyleAll"), QStringLiteral("样式设计"), [this] { DesignGridStyles(grdData, ModName); });
    connect(AddButton(QStringLiteral("btnExport"), QStringLiteral("导出[&D]"), nullptr), &QToolButton::clicked, this,
            [this] { ExportModuleGrid(grdData, ModName, windowTitle()); });
    QMenu *printMenu = dropDown(AddButton(QStringLiteral("btnPrint"), QStringLiteral("打印[&P]"), nullptr));
    const auto print = [this](GridPrintAction action) {
        return [this, action] { PrintModuleGrid(*prnList, this, ModName, windowTitle(), action); };
    };
    item(printMenu, QStringLiteral("btnPrintPreview"), QStringLiteral("打印预览[&Y]"), print(GridPrintAction::Preview));
    item(printMenu, QStringLiteral("btnPrintAll"), QStringLiteral("直接打印[&P]"), print(GridPrintAction::Print));
    item(printMenu, QStringLiteral("btnPrintDesign"), QStringLiteral("打印设计[&D]"), print(GridPrintAction::PageSetup));
    AddButton(QStringLiteral("btnPrintTicket"), QStringLiteral("补打小票"), &TfrmBaseReport::btnPrintTicketClick);
    connect(AddButton(QStringLiteral("btnExit"), QStringLiteral("退出[&E]"), nullptr), &QToolButton::clicked, this, &QWidget::close);

    grpFind = new QGroupBox(this);
    grpFind->setObjectName(QStringLiteral("grpFind"));
    auto *btnFind = new QPushButton(QStringLiteral("查询(&F)"), grpFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->resize(75, 25);
    connect(btnFind, &QPushButton::clicked, this, &TfrmBaseReport::btnFindClick);

    grdData = new GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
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
    if (!bShow) {
        FormShow();
        bShow = true;
    }
}

void TfrmBaseReport::FormShow()
{
    BuildFindPanel(ModName, grpFind, false);
    // Controls made after the form was shown are shown by hand.
    for (QWidget *control : grpFind->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        control->show();
    for (ButtonEdit *box : grpFind->findChildren<ButtonEdit *>()) {
        connect(box, &ButtonEdit::ButtonClicked, this, [box] {
            // The transfer's receiving shop may be any shop.
            if (box->objectName() == QLatin1String("edtT_L_SHOP_IN"))
                Param.Insert(QStringLiteral("NotFilter"), 1);
            PickForButtonEdit(box, box->objectName() != QLatin1String("edtT_L_SHOP_IN") && !MayClear(box));
        });
        box->Text()->installEventFilter(this);
    }
    if (grpFind->isHidden())
        btnFindClick();
    CallShopPri();
}

void TfrmBaseReport::CallShopPri()
{
    if (IsAdministrator())
        return;
    const bool fixed = !ObjectExists(QStringLiteral("FUN_GETSHOPPRI"));
    for (const char *name : {"edtT_L_SHOP", "edtT_L_SHOP_OUT"}) {
        auto *box = grpFind->findChild<ButtonEdit *>(QString::fromLatin1(name));
        if (!box)
            continue;
        box->SetPicked(AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")), AppInfo.GetString(QStringLiteral("T_L_SHOP_NAME")));
        if (fixed)
            box->setEnabled(false);
    }
}

bool TfrmBaseReport::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<ButtonEdit *>(watched->parent());
    if (event->type() != QEvent::KeyPress || !box || !box->isEnabled())
        return TfrmBaseFormStyle::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_F2) {
        PickFindKey(box);
        return true;
    }
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && !ObjectExists(QStringLiteral("FUN_GETSHOPPRI"))) {
        box->SetPicked({}, {});
        return true;
    }
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

QList<ReportFindValue> TfrmBaseReport::FindValues() const
{
    QList<ReportFindValue> finds;
    for (QObject *child : grpFind->children()) {
        const QString name = child->objectName().mid(3);
        if (auto *date = qobject_cast<NullableDateEdit *>(child))
            finds << ReportFindValue{name, date->WithTime() ? ReportFindValue::DateTime : ReportFindValue::Date, {}, date->Value()};
        else if (auto *box = qobject_cast<ButtonEdit *>(child))
            finds << ReportFindValue{name, ReportFindValue::Key, box->PickedId(), {}};
        else if (auto *line = qobject_cast<QLineEdit *>(child))
            finds << ReportFindValue{name, ReportFindValue::Text, line->text(), {}};
        else if (auto *combo = qobject_cast<QComboBox *>(child))
            finds << ReportFindValue{name, ReportFindValue::Text, combo->currentText(), {}};
    }
    return finds;
}

ReportQuery TfrmBaseReport::MakeQueryString()
{
    return MakeReportQuery(RptSQL, FindValues());
}

void TfrmBaseReport::btnFindClick()
{
    const ReportQuery query = MakeQueryString();
    QString error = query.error;
    if (query.Ok() && pData->DBSQL(query.sql, error)) {
        ApplyShopFilter(pData, QStringLiteral("T_L_SHOP_ID"));
        return;
    }
    // Old rows must not pass for the answer of a find that failed.
    pData->GetDS()->Close();
    LogDataError(QStringLiteral("报表查询失败：") + ModName + QLatin1Char(' ') + error);
    ShowError(kReadFailed);
}

void TfrmBaseReport::btnRefreshClick()
{
    if (grpFind->isHidden() && pData->GetDS()->Active())
        pData->Refresh();
    else
        btnFindClick();
}

QString TfrmBaseReport::FocusedText(const QString &field) const
{
    DataSet *rows = pData->GetDS();
    return rows->FindField(field) < 0 ? QString() : rows->FieldByName(field).AsString();
}

bool TfrmBaseReport::ShiftIsClosed()
{
    DataSet *rows = pData->GetDS();
    const QDateTime billTime = rows->FindField(QStringLiteral("CREATEDATE")) < 0
                                   ? QDateTime()
                                   : rows->FieldByName(QStringLiteral("CREATEDATE")).Value().toDateTime();
    QString error;
    if (!WorkDB->DBSQL(ShiftClosedQuery(billTime, FocusedText(QStringLiteral("T_L_SHOP_ID"))), error)) {
        LogDataError(QStringLiteral("交班记录查询失败：") + error);
        ShowError(kReadFailed, QStringLiteral("错误"));
        return true;
    }
    if (WorkDB->GetDS()->IsEmpty())
        return false;
    ShowWarning(QStringLiteral("已交班结账，不能撤销单据！"), QStringLiteral("提示"));
    return true;
}

void TfrmBaseReport::btnDeleteClick()
{
    if (!AllowedOrWarned(QStringLiteral("CancelBill")))
        return;
    DataSet *rows = pData->GetDS();
    if (!rows->Active() || rows->IsEmpty() || ShiftIsClosed())
        return;
    if (!AskOkCancel(CancelBillQuestion(), QStringLiteral("提示"), BoxIcon::Warning, true))
        return;
    // The cancellation goes on however the remark dialog was closed.
    try {
        ShowFormModal(QStringLiteral("TfrmF_CancelBillRemark"));
    } catch (const std::exception &e) {
        LogError(QString::fromStdString(e.what()));
    }
    QString error;
    const QString statement = CancelBillStatement(ModName, FocusedText(QStringLiteral("ID")));
    if (statement.isEmpty() || !WorkDB->doSQL(statement, error)) {
        LogDataError(QStringLiteral("单据撤销失败：") + error);
        ShowError(QStringLiteral("单据撤销失败，请联系管理员！"), QStringLiteral("错误"));
        return;
    }
    WriteOperLog(3, CancelBillLogText(FocusedText(QStringLiteral("BILLCODE")), Param.GetString(QStringLiteral("CancelRemark"))));
    ShowInfo(QStringLiteral("单据撤销成功！"), QStringLiteral("提示"));
    btnRefreshClick();
}

void TfrmBaseReport::btnPrintTicketClick()
{
    DataSet *rows = pData->GetDS();
    const QString id = FocusedText(QStringLiteral("ID"));
    if (rows->Active() && !rows->IsEmpty() && !id.isEmpty())
        MakePrint(id);
}

void TfrmBaseReport::MakePrint(const QString &id)
{
    // The print view is pasted into SQL: only a view of the catalogue.
    if (!IsPlainName(PrintMod) || !ObjectExists(PrintMod)) {
        LogError(QStringLiteral("补打小票的打印视图不存在：") + PrintMod.left(100));
        return;
    }
    ReprintReceipt(id, PrintMod, *rptPrint, *pPrint, *pPrintD);
}

void TfrmBaseReport::closeEvent(QCloseEvent *event)
{
    TfrmBaseFormStyle::closeEvent(event);
    MainBus().post(WM_MAINCOMMAND, MAINCMD_CLOSETAB, 1);
}
