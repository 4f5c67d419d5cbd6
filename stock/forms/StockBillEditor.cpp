/*
 * Builds and runs the editor of one new stock bill, shaped by the StockBillKind found for the
 * module name. The constructor lays out two panes: the goods search on the left and the header
 * with the line grid on the right. It then calls NewBill, which opens an empty header row and
 * empty lines, binds the controls and connects the change handlers. Double-clicks and workbook
 * import add lines, and a quantity or price change recomputes that line's amount. btnSaveClick
 * posts pending edits and runs the null, stock and number checks in that order. It then saves
 * through SaveStockBillSql, prints the bill and closes with result 1.
 */
#include "stock/forms/StockBillEditor.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "core/data/ServerProtocol.h"
#include "database/kit/Texts.h"
#include "platform/base/SqlLiteral.h"
#include "platform/base/SystemRows.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/FenLineAmount.h"
#include "platform/office/ImportFailure.h"
#include "platform/office/Workbook.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MycxDBLookupEdit.h"
#include "report/ReceiptPrint.h"
#include "report/forms/ReportNotices.h"
#include "screens/Binding.h"
#include "screens/DictGrid.h"
#include "screens/LookupHandover.h"
#include "stock/StockBillHandover.h"
#include "stock/forms/EditorParts.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

const QString kQty = QStringLiteral("QTY");
const QString kPrice = QStringLiteral("PRICE");
const QString kAmount = QStringLiteral("BILLAMT");

// Returns an empty string when the field is missing, the rows are closed or there is no row, so
// callers can read a field before the data is open.
QString FieldText(DataSet *rows, const QString &field)
{
    const int index = rows->FindField(field);
    return index >= 0 && rows->Active() && !rows->IsEmpty() ? rows->Value(index).toString() : QString();
}

// Unlike FieldText this does not check whether the rows are open; a missing field and a null value
// both give nullopt, which callers turn into zero or keep as "no price".
std::optional<Currency> FieldMoney(DataSet *rows, const QString &field)
{
    const int index = rows->FindField(field);
    if (index < 0 || rows->FieldAt(index).IsNull())
        return std::nullopt;
    return rows->FieldAt(index).AsCurrency();
}

// Gives five columns, or six when the kind shows the selling price. The six widths are given in
// column order.
GridLayout GoodsLayout(const StockBillKind &kind)
{
    QList<GridColumn> columns{ShownColumn(QStringLiteral("CODE"), QStringLiteral("编号"), true),
                              ShownColumn(QStringLiteral("NAME"), QStringLiteral("名称"), true),
                              ShownColumn(QStringLiteral("GUIGE"), QStringLiteral("规格"), true),
                              ShownColumn(QStringLiteral("PPRICE"), QStringLiteral("采购价"), true)};
    if (kind.showsSellingPrice)
        columns << ShownColumn(QStringLiteral("SPRICE"), QStringLiteral("销售价"), true);
    columns << ShownColumn(QStringLiteral("SUMQTY"), QStringLiteral("数量"), true);
    return ColumnsOf(columns, {70, 140, 70, 70, 70, 70});
}

}   // namespace

// modName must name a kind that FindStockBillKind finds, since its result is dereferenced. NewBill
// runs last because it binds the header controls and both grids that MakeGoodsSide and MakeLines
// create.
TfrmStockBillEditor::TfrmStockBillEditor(const QString &modName, QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frm") + modName, parent), kind_(*FindStockBillKind(modName)), ModName(modName),
      pMain(NewMainPkg(this)), pDetail(NewMainPkg(this)), pGoods(NewMainPkg(this)), pSave(NewMainPkg(this)),
      printer(std::make_unique<ReceiptPrinter>(*this, QStringLiteral("VIW_PRINT_") + modName))
{
    setWindowTitle(kind_.title);
    resize(1100, 640);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splMain"));
    auto *left = new QWidget(splitter);
    auto *right = new QWidget(splitter);
    MakeGoodsSide(left);
    MakeLines(right);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({400, 700});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);
    ApplyFormLook(this);
    NewBill();
}

TfrmStockBillEditor::~TfrmStockBillEditor() = default;

DataSet *TfrmStockBillEditor::MasterRows() const
{
    return pMain->GetDS();
}

// Pressing Enter in the input and clicking the search button both run the same search. A
// double-click on a goods row adds it to the lines.
void TfrmStockBillEditor::MakeGoodsSide(QWidget *side)
{
    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("编号/名称/简码/条码："), side));
    edtInput = new QLineEdit(side);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    search->addWidget(edtInput, 1);
    btnFind = new QPushButton(QStringLiteral("检索[&F]"), side);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    search->addWidget(btnFind);
    auto *group = new QGroupBox(kind_.goodsGroupTitle, side);
    group->setObjectName(QStringLiteral("grpGoods"));
    grdGoods = new GridView(group);
    grdGoods->setObjectName(QStringLiteral("grdGoods"));
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(2, 2, 2, 2);
    groupLayout->addWidget(grdGoods);
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(search);
    layout->addWidget(group, 1);
    BindGridView(pGoods.get(), grdGoods);
    grdGoods->SetLayout(GoodsLayout(kind_));
    connect(btnFind, &QPushButton::clicked, this, &TfrmStockBillEditor::btnFindClick);
    connect(edtInput, &QLineEdit::returnPressed, this, &TfrmStockBillEditor::btnFindClick);
    connect(grdGoods->Table(), &QAbstractItemView::doubleClicked, this, &TfrmStockBillEditor::grdGoodsDblClick);
}

// The hint keeps the lookup module name, which cbxButtonClick reads back to choose the lookup. The
// list source is set only when BuildLookupData returns rows.
TMycxDBLookupEdit *TfrmStockBillEditor::ShopEdit(QWidget *panel, const QString &column, const QString &module)
{
    auto *edit = new TMycxDBLookupEdit(panel);
    edit->setObjectName(QStringLiteral("edt") + column);
    edit->SetHint(module);
    if (DBPkg *rows = BuildLookupData(module, this))
        edit->SetListSource(rows->GetDS());
    return edit;
}

// Lays the captioned cells out three to a grid row, with the caption in an even column and the
// control in the odd column after it. The title spans row 0, and the remark takes the row after
// the last cell row.
void TfrmStockBillEditor::MakeHeader(QWidget *panel)
{
    auto *title = new QLabel(kind_.title, panel);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    title->setFont(big);
    edtBILLCODE = new DbLineEdit(panel);
    edtBILLCODE->setObjectName(QStringLiteral("edtBILLCODE"));
    edtBILLDATE = new DbDateEdit(false, panel);
    edtBILLDATE->setObjectName(QStringLiteral("edtBILLDATE"));
    edtBILLDATE->setMinimumWidth(edtBILLDATE->ReadableWidth());
    cbxType = new QComboBox(panel);
    cbxType->setObjectName(QStringLiteral("cbx") + kind_.typeColumn);
    cbxType->setEditable(true);
    cbxType->addItems(kind_.typeItems);
    auto *creator = ShopEdit(panel, QStringLiteral("CREATEUSER"), QStringLiteral("T_L_EMPLOY"));
    creator->setEnabled(false);
    auto *created = new DbDateEdit(true, panel);
    created->setObjectName(QStringLiteral("edtCREATEDATE"));
    created->setEnabled(false);
    created->setMinimumWidth(created->ReadableWidth());
    auto *remark = new DbLineEdit(panel);
    remark->setObjectName(QStringLiteral("edtREMARK"));
    QList<std::pair<QString, QWidget *>> cells{
        {kind_.numberLabel, edtBILLCODE},
        {QStringLiteral("单据日期："), edtBILLDATE},
        {kind_.typeLabel, cbxType},
        {kind_.shopLabel, ShopEdit(panel, kind_.shopColumn, QStringLiteral("T_L_SHOP"))}};
    if (kind_.IsTransfer())
        cells << std::pair{kind_.inShopLabel, ShopEdit(panel, kind_.inShopColumn, QStringLiteral("T_L_SHOP"))};
    cells << std::pair{QStringLiteral("操作人员："), creator} << std::pair{QStringLiteral("操作时间："), created};
    auto *grid = new QGridLayout(panel);
    grid->addWidget(title, 0, 0, 1, 6);
    for (int i = 0; i < cells.size(); ++i) {
        // Cell i goes to row 1 + i/3. For example, cell 4 (the in-shop of a transfer) lands at row
        // 2, caption column 2, control column 3.
        grid->addWidget(Caption(panel, cells[i].first), 1 + i / 3, (i % 3) * 2);
        grid->addWidget(cells[i].second, 1 + i / 3, (i % 3) * 2 + 1);
    }
    // Six cells (not a transfer) fill rows 1 and 2, so last = 2 + 5/3 = 3. Seven cells (a
    // transfer) reach row 3, so last = 2 + 6/3 = 4.
    const int last = 2 + (int(cells.size()) - 1) / 3;
    grid->addWidget(Caption(panel, QStringLiteral("操作备注：")), last, 0);
    grid->addWidget(remark, last, 1, 1, 5);
    for (int column : {1, 3, 5})
        grid->setColumnStretch(column, 1);
}

void TfrmStockBillEditor::MakeLines(QWidget *side)
{
    auto *pnlMain = new QWidget(side);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    MakeHeader(pnlMain);
    grdDetail = new GridView(side);
    grdDetail->setObjectName(QStringLiteral("grdDetail"));
    mnuDetail = new QMenu(grdDetail);
    // The item names, captions and handlers are matched by index, so the two arrays must keep the
    // same order and length as the loop count.
    const std::pair<const char *, const char *> items[] = {
        {"mnuDel", "删除选中行[&D]"}, {"mnuDelAll", "删除所有行[&A]"}, {"mnuImport", "商品导入[&I]"}};
    const std::function<void()> handlers[] = {[this] { mnuDelClick(); }, [this] { mnuDelAllClick(); },
                                              [this] { mnuImportClick(); }};
    for (int i = 0; i < 3; ++i) {
        QAction *action = mnuDetail->addAction(QString::fromUtf8(items[i].second));
        action->setObjectName(QLatin1String(items[i].first));
        connect(action, &QAction::triggered, this, handlers[i]);
    }
    grdDetail->Table()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdDetail->Table(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { mnuDetail->popup(grdDetail->Table()->viewport()->mapToGlobal(at)); });
    proMain = new QProgressBar(side);
    proMain->setObjectName(QStringLiteral("proMain"));
    proMain->hide();
    btnSave = new QPushButton(kind_.saveCaption, side);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnCancel = new QPushButton(QStringLiteral("取消退出[&C]"), side);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(proMain, 1);
    bottom->addStretch();
    bottom->addWidget(btnSave);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlMain);
    layout->addWidget(grdDetail, 1);
    layout->addLayout(bottom);
    connect(btnSave, &QPushButton::clicked, this, &TfrmStockBillEditor::btnSaveClick);
    // Cancel closes with result 2. A successful save closes with 1.
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(2); });
}

// A new bill: its row with the defaults, no lines, the goods of its shop.
void TfrmStockBillEditor::NewBill()
{
    // "where 1=2" opens the table with all its fields and no rows, so the new bill starts as the
    // only appended row.
    DataSet *master = pMain->GetDS();
    if (pMain->DBSQL(QStringLiteral("select * from ") + ModName + QStringLiteral(" where 1=2"), LastErrMsg)) {
        const QDateTime now = QDateTime::currentDateTime();
        QString code;
        // The generated number is kept in proposedCode_. CheckBillCode and SaveBill treat a code
        // equal to it as the proposal, and any other code as typed by the user.
        MakeBillCode(ModName, code, now.date(), LastErrMsg);
        proposedCode_ = code;
        master->Append();
        master->FieldByName(QStringLiteral("BILLID")).SetValue(NewRecordId());
        master->FieldByName(kind_.shopColumn).SetValue(AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")));
        // The bill date is today at midnight, while the creation time keeps the current time of
        // day.
        master->FieldByName(QStringLiteral("BILLDATE")).SetValue(QDateTime(now.date(), QTime(0, 0)));
        master->FieldByName(QStringLiteral("CREATEDATE")).SetValue(now);
        master->FieldByName(QStringLiteral("CREATEUSER")).SetValue(AppInfo.GetString(QStringLiteral("UserID")));
        master->FieldByName(kind_.typeColumn).SetValue(kind_.defaultType);
        master->FieldByName(QStringLiteral("BILLCODE")).SetValue(code);
        master->Post();
        // The detail table is the bill table's name with "D" appended, opened empty in the same
        // way.
        pDetail->DBSQL(QStringLiteral("select * from ") + ModName + QStringLiteral("D where 1=2"), LastErrMsg);
    }
    // Binding and grid setup run even when the header query failed, so the form still opens, with
    // nothing loaded.
    BindPanelControls(findChild<QWidget *>(QStringLiteral("pnlMain")), master);
    BindFieldsByName(this);
    cbxType->setCurrentText(kind_.defaultType);
    connect(cbxType, &QComboBox::currentTextChanged, this,
            [this](const QString &text) { SetFieldValue(pMain->GetDS(), kind_.typeColumn, text); });
    SetAllFKEdit();
    pDetail->SetDD(GetColumnDict(ModName + QLatin1Char('D')));
    BindGridView(pDetail.get(), grdDetail);
    BuildGridColumns(pDetail.get(), grdDetail, false);
    ApplyGridStyle(grdDetail, ModName + QLatin1Char('D'), false, false);
    SetGridReadonly();
    // The first goods search runs here, and the master change handler is connected only afterward.
    // The defaults set above therefore do not trigger extra searches.
    btnFindClick();
    connect(pDetail->GetDS(), &DataSet::FieldChanged, this, &TfrmStockBillEditor::dsDataChange);
    connect(master, &DataSet::FieldChanged, this, &TfrmStockBillEditor::dsMDataChange);
    // Without the FUN_GETSHOPPRI object in the database, only the head shop may pick another shop,
    // so every other shop's header shop edit is disabled.
    if (!ObjectExists(QStringLiteral("FUN_GETSHOPPRI"))
        && AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")) != kHeadShopId)
        findChild<QWidget *>(QStringLiteral("edt") + kind_.shopColumn)->setEnabled(false);
}

void TfrmStockBillEditor::SetGridReadonly()
{
    // Only QTY and PRICE remain editable, compared without regard to case. Every other column,
    // including BILLAMT, becomes read-only.
    GridLayout layout = grdDetail->Layout();
    for (GridColumn &column : layout.columns)
        column.readOnly = column.fieldName.compare(kQty, Qt::CaseInsensitive) != 0
                          && column.fieldName.compare(kPrice, Qt::CaseInsensitive) != 0;
    grdDetail->SetLayout(layout);
}

void TfrmStockBillEditor::SetAllFKEdit()
{
    for (TMycxDBLookupEdit *edit : findChildren<TMycxDBLookupEdit *>())
        connect(edit, &TMycxDBLookupEdit::ButtonClicked, this, &TfrmStockBillEditor::cbxButtonClick);
}

// Does nothing for a read-only or disabled edit, or when the hinted module is not found. Otherwise
// the module's BASE value picks the tree finder for "TREE" and the list finder for anything else.
void TfrmStockBillEditor::cbxButtonClick(TMycxDBLookupEdit *edit)
{
    const QString module = edit->GetHint();
    if (edit->IsReadOnly() || !edit->isEnabled() || !LocateModule(module))
        return;
    DataSet *modules = ModDictDB->GetDS();
    const bool tree = modules->FieldByName(QStringLiteral("BASE")).AsString().trimmed().toUpper()
                      == QLatin1String("TREE");
    const QPoint corner = edit->mapToGlobal(QPoint(0, 0));
    // The finder opens just below the edit and starts from the field's current value. The final
    // flag is set only for the in-shop edit of a transfer.
    const LookupRequest request{module, QPoint(corner.x(), corner.y() + edit->height()),
                                FieldText(pMain->GetDS(), edit->DataField()), QString(),
                                kind_.IsTransfer() && edit->objectName() == QStringLiteral("edt") + kind_.inShopColumn};
    const std::optional<LookupPick> pick = OpenLookup(
        tree ? QStringLiteral("TfrmBEFindTree") : QStringLiteral("TfrmBEFindList"), request);
    if (!pick)
        return;
    // A cleared pick stores null in the header field; any other pick stores its id.
    SetFieldValue(pMain->GetDS(), edit->DataField(), pick->cleared ? QVariant() : QVariant(pick->id));
}

void TfrmStockBillEditor::btnFindClick()
{
    QString error;
    // Searches the goods of the header's current shop matching the typed text. The query error is
    // discarded and the goods grid keeps whatever the package now holds.
    pGoods->DBSQL(BillGoodsSql(FieldText(pMain->GetDS(), kind_.shopColumn), edtInput->text()), error);
}

void TfrmStockBillEditor::grdGoodsDblClick()
{
    DataSet *goods = pGoods->GetDS();
    DataSet *lines = pDetail->GetDS();
    // Needs a current goods row and open lines, otherwise nothing happens.
    if (!goods->Active() || goods->IsEmpty() || !lines->Active())
        return;
    const QString id = goods->FieldByName(QStringLiteral("ID")).AsString();
    // The same goods never gets a second line. Double-clicking it again adds one whole unit to the
    // existing quantity, so two double-clicks give one line with QTY 2.
    if (lines->Locate(QStringLiteral("T_L_GOODS_ID"), {id}, Qt::CaseInsensitive)) {
        lines->Edit();
        lines->FieldByName(kQty).SetValue(lines->FieldByName(kQty).AsCurrency()
                                          + Currency::FromUnits(Currency::UnitsPerWhole));
        lines->Post();
        return;
    }
    const GoodsPrices prices{goods->FieldByName(QStringLiteral("PPRICE")).AsCurrency(),
                             goods->FieldByName(QStringLiteral("SPRICE")).AsCurrency(),
                             goods->FieldByName(QStringLiteral("CPRICE")).AsCurrency()};
    lines->Append();
    lines->FieldByName(QStringLiteral("ID")).SetValue(NewRecordId());
    lines->FieldByName(QStringLiteral("BILLID")).SetValue(FieldText(pMain->GetDS(), QStringLiteral("BILLID")));
    lines->FieldByName(QStringLiteral("T_L_GOODS_ID")).SetValue(id);
    // The new line's price comes from NewLinePrice, chosen by the kind and the type currently
    // shown, out of the goods' purchase, selling and third price.
    lines->FieldByName(kPrice).SetValue(NewLinePrice(kind_, cbxType->currentText(), prices));
    lines->FieldByName(kQty).SetValue(Currency::FromUnits(Currency::UnitsPerWhole));
    lines->Post();
}

// The amount follows quantity and price, exactly.
void TfrmStockBillEditor::dsDataChange(int field)
{
    DataSet *lines = pDetail->GetDS();
    const QString name = lines->FieldAt(field).FieldName().toUpper();
    // Returns early when the change is the BILLAMT write below. That write fires FieldChanged
    // again, and without this check the handler would re-enter itself.
    if (name != kQty && name != kPrice)
        return;
    if (!lines->IsEditing())
        lines->Edit();
    // A missing or null quantity or price counts as zero, so a line with only one of them gets an
    // amount computed from zero.
    lines->FieldByName(kAmount).SetValue(
        FenLineAmount(FieldMoney(lines, kQty).value_or(Currency()), FieldMoney(lines, kPrice).value_or(Currency())));
}

void TfrmStockBillEditor::dsMDataChange(int field)
{
    // When the bill's shop changes, the goods search runs again so the left list shows that shop's
    // goods.
    if (pMain->GetDS()->FieldAt(field).FieldName().compare(kind_.shopColumn, Qt::CaseInsensitive) == 0)
        btnFindClick();
}

void TfrmStockBillEditor::mnuDelClick()
{
    DataSet *lines = pDetail->GetDS();
    // Deletes the current line only, and does nothing when there are none.
    if (lines->Active() && !lines->IsEmpty())
        lines->Delete();
}

void TfrmStockBillEditor::mnuDelAllClick()
{
    ClearDetail();
}

void TfrmStockBillEditor::ClearDetail()
{
    DataSet *lines = pDetail->GetDS();
    if (!lines->Active())
        return;
    // Posts or ends any pending edit before deleting. The loop then deletes the first row until
    // none remain.
    lines->CheckBrowseMode();
    for (lines->First(); !lines->IsEmpty(); lines->First())
        lines->Delete();
}

QList<BillLine> TfrmStockBillEditor::Lines() const
{
    QList<BillLine> result;
    DataSet *lines = pDetail->GetDS();
    // Walks the rows by 1-based record number, which moves the cursor, so the last row is current
    // afterward. A null quantity reads as zero, while a null price stays absent.
    for (int row = 0; lines->Active() && row < lines->RecordCount(); ++row) {
        lines->SetRecNo(row + 1);
        result << BillLine{FieldText(lines, QStringLiteral("ID")), FieldText(lines, QStringLiteral("T_L_GOODS_ID")),
                           FieldMoney(lines, kQty).value_or(Currency()), FieldMoney(lines, kPrice)};
    }
    return result;
}

void TfrmStockBillEditor::Refuse(const Refusal &refusal)
{
    ShowWarning(refusal.text);
    // Focuses the named control only when the refusal names one. The stock refusal names none and
    // instead points the line cursor at the short goods.
    if (QWidget *control = refusal.control.isEmpty() ? nullptr : findChild<QWidget *>(refusal.control))
        control->setFocus();
}

// Under ZEROOUT each goods' lines together must be within the shop's
// stock; a stock that cannot be read refuses; services are not tested.
Refusal TfrmStockBillEditor::CheckZeroOut()
{
    // Returns no refusal unless the ZEROOUT option is 1. btnSaveClick calls this only for kinds
    // whose checksStock is set.
    if (AccOpt.GetInteger(QStringLiteral("ZEROOUT")) != 1)
        return {};
    const QString shop = FieldText(pMain->GetDS(), kind_.shopColumn);
    // Quantities are totalled per goods first. For example, two lines of one goods with 3 and 4
    // need 7, and a stock of 6 refuses the bill.
    for (const auto &[goods, qty] : QuantityPerGoods(Lines())) {
        QString error;
        // A goods for which the service query returns a row is a service, and its stock is not
        // read.
        if (WorkDB->DBSQL(ServiceQuery(goods), error) && !WorkDB->GetDS()->IsEmpty())
            continue;
        const bool read = WorkDB->DBSQL(StockQuery(shop, goods), error);
        DataSet *stock = WorkDB->GetDS();
        // A failed read, a missing stock row and a shortfall each refuse. Only a failed read adds
        // the query error to the message.
        if (!read || stock->IsEmpty() || qty > stock->FieldByName(QStringLiteral("QTY")).AsCurrency()) {
            pDetail->GetDS()->Locate(QStringLiteral("T_L_GOODS_ID"), {goods}, Qt::CaseInsensitive);
            const QString text = read ? QStringLiteral("库存不足，不允许出库！")
                                      : QStringLiteral("库存查询失败，不允许出库！") + error;
            LastErrMsg = text;   // left there too, as the record checks leave theirs
            return {text, QString()};
        }
    }
    return {};
}

// A typed number must be free; the proposal is renumbered by the save
// when another workstation took it meanwhile.
bool TfrmStockBillEditor::CheckBillCode()
{
    // Compares the trimmed code with the proposal. Keeping the proposal passes without a query,
    // whereas a typed code passes only if the query succeeds and finds no bill with it.
    const QString code = FieldText(pMain->GetDS(), QStringLiteral("BILLCODE")).trimmed();
    if (code == proposedCode_)
        return true;
    QString error;
    return WorkDB->DBSQL(
               QStringLiteral("select 1 from ") + ModName + QStringLiteral(" where BILLCODE=") + QuotedStr(code), error)
           && WorkDB->GetDS()->IsEmpty();
}

bool TfrmStockBillEditor::SaveBill()
{
    DataSet *master = pMain->GetDS();
    const BillMaster bill{FieldText(master, QStringLiteral("BILLID")),
                          FieldText(master, QStringLiteral("BILLCODE")),
                          master->FieldByName(QStringLiteral("BILLDATE")).AsDateTime().date(),
                          master->FieldByName(QStringLiteral("CREATEDATE")).AsDateTime(),
                          FieldText(master, QStringLiteral("CREATEUSER")),
                          FieldText(master, kind_.shopColumn),
                          kind_.IsTransfer() ? FieldText(master, kind_.inShopColumn) : QString(),
                          cbxType->currentText(),
                          FieldText(master, QStringLiteral("REMARK"))};
    QString error;
    // The last argument is true only when the user typed a number of their own, so the save can
    // tell a typed number from the proposal it may replace.
    if (!pSave->doSQL(SaveStockBillSql(kind_, bill, Lines(), bill.code.trimmed() != proposedCode_), error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("保存失败，原因是："), error));
        return false;
    }
    QString success = kind_.successText;
    // Re-reads the stored number by BILLID. If the save stored a different number than the one in
    // the header, the success message names it. For example, a proposal taken meanwhile by another
    // workstation is reported as the new number.
    if (pSave->DBSQL(QStringLiteral("select BILLCODE from ") + ModName + QStringLiteral(" where BILLID=")
                         + QuotedStr(bill.billId),
                     error)
        && !pSave->GetDS()->IsEmpty()) {
        const QString stored = pSave->GetDS()->FieldByName(QStringLiteral("BILLCODE")).AsString();
        if (stored != bill.code.trimmed())
            success += QStringLiteral("单据编号已改为：") + stored;
    }
    // Printing runs after a successful save, and its outcome is shown before the success message.
    ShowReportOutcome(printer->PrintBillAfterSave(bill.billId));
    ShowInfo(success);
    return true;
}

void TfrmStockBillEditor::btnSaveClick()
{
    // Pending edits in both the header and the lines are posted first, so the checks and the save
    // read the values on screen.
    pMain->GetDS()->CheckBrowseMode();
    pDetail->GetDS()->CheckBrowseMode();
    DataSet *master = pMain->GetDS();
    const BillHeader header{
        FieldText(master, QStringLiteral("BILLCODE")), !master->FieldByName(QStringLiteral("BILLDATE")).IsNull(),
        FieldText(master, kind_.shopColumn), kind_.IsTransfer() ? FieldText(master, kind_.inShopColumn) : QString()};
    // The line count is zero when the lines are not open, which CheckNull sees as a bill with no
    // lines.
    const Refusal refusal = CheckNull(kind_, header, pDetail->GetDS()->Active() ? pDetail->GetDS()->RecordCount() : 0);
    if (!refusal.Ok()) {
        LastErrMsg = refusal.text;   // left there too, as the stock check leaves its own
        return Refuse(refusal);
    }
    // The checks run in a fixed order: required fields, then stock, then the number, then the
    // save. The first refusal stops the rest.
    if (const Refusal shortStock = kind_.checksStock ? CheckZeroOut() : Refusal(); !shortStock.Ok())
        return Refuse(shortStock);
    if (!CheckBillCode())
        return Refuse({StockBillText::CodeTaken, QStringLiteral("edtBILLCODE")});
    if (SaveBill())
        SetModalResult(1);
}

void TfrmStockBillEditor::mnuImportClick()
{
    const std::optional<QString> fileName = AskForBillDetailWorkbook();
    if (!fileName)
        return;
    // The commands stay disabled while importing because ImportRows processes events for its
    // progress bar, and a click could otherwise reach them mid-import.
    const QList<QWidget *> commands{btnSave, btnCancel, btnFind, grdGoods, grdDetail};
    for (QWidget *command : commands)
        command->setEnabled(false);
    ImportRows(*fileName);
    for (QWidget *command : commands)
        command->setEnabled(true);
}

// The whole workbook is read and its goods found first; then the lines are
// replaced at once, so a failure leaves the bill's lines as they were.
void TfrmStockBillEditor::ImportRows(const QString &fileName)
{
    QString error;
    const std::optional<Workbook> book = ReadWorkbook(fileName, error);
    if (!book)
        return ShowError(error);
    const WorkbookSheet &sheet = book->ActiveSheet();
    // A usable sheet has at least two columns and one row. The titles are read from row 1 and the
    // data from row 2 on.
    if (sheet.ColumnCount() < 2 || sheet.RowCount() < 1)
        return ShowWarning(QStringLiteral("EXCEL信息不正确，请检查！"));
    QStringList titleRow;
    for (int column = 1; column <= sheet.ColumnCount(); ++column)
        titleRow << sheet.CellText(1, column);
    const ImportTitles titles = ScanTitles(titleRow);
    if (!titles.Accepted())
        return ShowWarning(QStringLiteral("标题栏信息不正确，请参考程序目录下“导入样例”文件夹中的样例！"));
    // The bar counts data rows. An 11-row sheet gives range 0 to 10, and row r shows r - 1.
    proMain->setRange(0, std::max(0, sheet.RowCount() - 1));
    proMain->setValue(0);
    proMain->show();
    QList<BillLine> found;
    QStringList failures;
    // Text that is no number fails its row, named in the closing message.
    const auto number = [&](int row, int column) {
        const QString text = sheet.CellText(row, column);
        const std::optional<Currency> value = ImportNumber(text);
        if (!value)
            failures << FailedCellText(row, column, titleRow.value(column - 1), text, ImportFailureText::NotANumber);
        return value;
    };
    for (int row = 2; row <= sheet.RowCount(); ++row) {
        proMain->setValue(row - 1);
        QApplication::processEvents();
        // A row whose goods query fails or finds other than exactly one goods is skipped, and no
        // failure is added for it.
        if (!WorkDB->DBSQL(ImportGoodsSql(titles, sheet.CellText(row, titles.IdColumn())), error)
            || WorkDB->GetDS()->RecordCount() != 1)
            continue;
        const std::optional<Currency> qty = number(row, titles.qty);
        // A zero quantity skips the row without a failure; a quantity that is not a number fails
        // it.
        if (!qty || *qty == Currency())
            continue;
        std::optional<Currency> price;
        // With a price column, a price that is not a number fails the row. Without one, the price
        // is zero for kinds with importPriceZero and absent otherwise.
        if (titles.price > 0) {
            price = number(row, titles.price);
            if (!price)
                continue;
        } else if (kind_.importPriceZero) {
            price = Currency();
        }
        found << BillLine{NewRecordId(), WorkDB->GetDS()->FieldByName(QStringLiteral("ID")).AsString(), *qty, price};
    }
    grdDetail->BeginUpdate();
    // Existing lines are replaced as a whole by the found ones once the sheet has been read. Each
    // append sets QTY and PRICE, which triggers dsDataChange to fill BILLAMT.
    ClearDetail();
    DataSet *lines = pDetail->GetDS();
    for (const BillLine &line : found) {
        lines->Append();
        lines->FieldByName(QStringLiteral("ID")).SetValue(line.id);
        lines->FieldByName(QStringLiteral("BILLID")).SetValue(FieldText(pMain->GetDS(), QStringLiteral("BILLID")));
        lines->FieldByName(QStringLiteral("T_L_GOODS_ID")).SetValue(line.goods);
        lines->FieldByName(kQty).SetValue(line.qty);
        lines->FieldByName(kPrice).SetValue(line.price ? QVariant::fromValue(*line.price) : QVariant());
        lines->Post();
    }
    // BeginUpdate and EndUpdate bracket the bulk replace so the grid is refreshed once after all
    // lines are in.
    grdDetail->EndUpdate();
    proMain->hide();
    ShowInfo(WithFailedRows(QStringLiteral("导入操作完成！"), failures));
}
