/*
 * Edits the commission rules of one template, whose record id comes from Param. Tab 0 holds the
 * bill-level rules as rows of a tick and a rate. Each CommissionTables entry gets its own tab and
 * grid, whose DBPkg in pData loads that table's rules for the template; tables count from 1, so
 * table n sits at tab n. Items are added through the table's picker, deleted, or given one AMT in
 * bulk. OK checks tables 2 and 3 with CheckRatioTables, then saves every grid's changes with the
 * bill rules and accepts.
 */
#include "commission/forms/F_SetTiCheng.h"

#include "commission/SelGoodsHandover.h"
#include "commission/forms/CommissionParts.h"
#include "core/data/ChangeSave.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/ModuleFormHandover.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"
#include "screens/DictGrid.h"
#include "screens/InputHandover.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_SetTiCheng);

namespace {

const QString kAmtField = QStringLiteral("AMT");

const char *const kExplanation =
    "以下所有的业务员提成设定都是叠加计算的，请根据自己需求设定相关参数。\n"
    "例一：按照单据金额比例提成，比例按小数填写，消费100元提成5元即填0.05；计次、计时消费按每单固定金额提成，填金额。\n"
    "例二：按商品金额比例提成，每个商品单独设定比例，提成1%即填0.01。\n"
    "例三：按计次商品固定金额提成，每使用一次提成固定金额，每次提成2元即填2。";

const CommissionTable &TableOf(int table)
{
    // Table numbers count from 1, so number n is entry n - 1.
    return CommissionTables()[size_t(table - 1)];
}

QString BatchCaption(const CommissionTable &table)
{
    return table.ratio ? QStringLiteral("批量修改提成比例") : QStringLiteral("批量修改提成金额");
}

// The item's code beside the name the dictionary shows.
void ShowItemCode(GridView *view, const CommissionTable &table)
{
    GridLayout layout = view->Layout();
    // The name column is looked up as ITEMCOLUMN_ITEMMODULE_NAME in upper case; with item column
    // goods_id and module t_l_goods that is GOODS_ID_T_L_GOODS_NAME.
    const QString prefix = (table.itemColumn + QLatin1Char('_') + table.itemModule + QLatin1Char('_')).toUpper();
    const int name = layout.FindColumn(prefix + QStringLiteral("NAME"));
    DBPkg *lookup = GetLookupData(table.itemModule);
    // The grid is left as it is when there is no such column, no lookup data, or no CODE field in
    // the lookup.
    if (name < 0 || !lookup || lookup->GetDS()->FindField(QStringLiteral("CODE")) < 0)
        return;
    GridColumn code = layout.columns[name];
    code.caption = QStringLiteral("编号");
    code.headerKey = prefix + QStringLiteral("CODE");
    code.lookupListField = QStringLiteral("CODE");
    layout.columns << code;
    // The copy is appended and its index put at the front of the order, so the code shows as the
    // first column, read from the lookup's CODE.
    layout.order.prepend(int(layout.columns.size()) - 1);
    view->SetLayout(layout);
}

// An item whose module has no lookup list is shown by its key, first.
void ShowBareItem(GridView *view, const CommissionTable &table)
{
    GridLayout layout = view->Layout();
    // Nothing is added when a column on the item key already exists, compared case-insensitively.
    for (const GridColumn &column : layout.columns)
        if (column.fieldName.compare(table.itemColumn, Qt::CaseInsensitive) == 0)
            return;
    GridColumn item = ShownColumn(table.itemColumn, table.itemCaption, true);
    layout.columns << item;
    // This runs after ShowItemCode, so when both add a column the item key shows before the code.
    layout.order.prepend(int(layout.columns.size()) - 1);
    view->SetLayout(layout);
}

// Only AMT is typed in.
void OnlyAmtEditable(GridView *view)
{
    GridLayout layout = view->Layout();
    // Every column, including those prepended above, becomes read-only except AMT, matched
    // case-insensitively.
    for (GridColumn &column : layout.columns)
        column.readOnly = column.fieldName.compare(kAmtField, Qt::CaseInsensitive) != 0;
    view->SetLayout(layout);
}

}   // namespace

TfrmF_SetTiCheng::TfrmF_SetTiCheng(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_SetTiCheng"), parent)
{
    setWindowTitle(QStringLiteral("提成模版设置"));
    resize(860, 600);
    auto *hint = new QPlainTextEdit(QString::fromUtf8(kExplanation), this);
    hint->setObjectName(QStringLiteral("mmoHint"));
    hint->setReadOnly(true);
    hint->setMaximumHeight(96);
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    pgcMain->addTab(MakeBillPage(), QStringLiteral("按照单据金额比例"));
    for (const CommissionTable &table : CommissionTables())
        pgcMain->addTab(MakeTablePage(table.number), table.caption);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(MakeHeader());
    layout->addWidget(Framed(QStringLiteral("模版设定说明"), hint));
    layout->addWidget(pgcMain, 1);
    ApplyFormLook(this);
    // The header, which holds OK and Cancel, stays disabled until LoadTemplate finds the template
    // row, so a missing template leaves both buttons unusable.
    pnlTop->setEnabled(false);
    SelID = RecordRequest::FromParam(Param).recordId;
    // The header and tab pages are built above, so their edits and grids exist before the loads
    // fill them.
    LoadTemplate();
    for (const CommissionTable &table : CommissionTables()) {
        LoadTable(table.number);
        // The table number doubles as its tab index, because the bill page is tab 0.
        pgcMain->setTabVisible(table.number, table.shown);
    }
    LoadBillRules();
    pgcMain->setCurrentIndex(0);
}

TfrmF_SetTiCheng::~TfrmF_SetTiCheng()
{
    for (DBPkg *data : pData)
        delete data;
}

QWidget *TfrmF_SetTiCheng::MakeHeader()
{
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto *layout = new QHBoxLayout(pnlTop);
    const auto box = [&](const QString &name, const QString &caption) {
        QLineEdit *edit = LabelledEdit(pnlTop, layout, name, caption);
        edit->setReadOnly(true);
        return edit;
    };
    edtCODE = box(QStringLiteral("edtCODE"), QStringLiteral("模版编号："));
    edtNAME = box(QStringLiteral("edtNAME"), QStringLiteral("模版名称："));
    QPushButton *btnOK = DialogButton(pnlTop, QStringLiteral("btnOK"), QStringLiteral("确定(&0)"));
    QPushButton *btnCancel = DialogButton(pnlTop, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    layout->addStretch();
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_SetTiCheng::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    return pnlTop;
}

QWidget *TfrmF_SetTiCheng::MakeBillPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabBill"));
    auto *grid = new QGridLayout(page);
    for (size_t pair = 0; pair < BillPairs().size(); ++pair) {
        const BillPairDef &pairDef = BillPairs()[pair];
        auto *check = new QCheckBox(pairDef.caption, page);
        // Control names come from the pair's columns. chkFlags and edtRates use the pair index,
        // which LoadBillRules and RulesOnPage match to rules.pairs.
        check->setObjectName(QStringLiteral("chk") + pairDef.flagColumn);
        auto *rate = new MoneyEdit(page);
        rate->setObjectName(QStringLiteral("edt") + pairDef.rateColumn);
        // Rates are money: four decimals, so a stored 0.125 is saved back as it was.
        rate->SetRule(CommissionRateRule(pairDef.fraction));
        rate->SetShownAs([](Currency value) { return value.ToText(); });
        rate->SetValue(Currency());
        auto *label = new QLabel(pairDef.fraction ? QStringLiteral("提成比例：") : QStringLiteral("提成金额："), page);
        auto *example = new QLabel(
            pairDef.fraction ? QStringLiteral("例如：提成10%填0.1") : QStringLiteral("例如：提成2元填2"), page);
        const int row = int(pair);
        grid->addWidget(check, row, 0);
        grid->addWidget(label, row, 1);
        grid->addWidget(rate, row, 2);
        grid->addWidget(example, row, 3);
        chkFlags[pair] = check;
        edtRates[pair] = rate;
        pairControls_[pair] = {check, label, rate, example};
    }
    // The stretch column after the four controls and the stretch row after the last pair keep the
    // rows packed at the top left.
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(int(BillPairs().size()), 1);
    // The JSBillPair row is hidden here; LoadBillRules changes the visibility of the two charge
    // pairs only.
    for (QWidget *control : pairControls_[JSBillPair])
        control->hide();
    return page;
}

QWidget *TfrmF_SetTiCheng::MakeTablePage(int number)
{
    const CommissionTable &table = TableOf(number);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tab%1").arg(number));
    QPushButton *btnAdd = DialogButton(page, QStringLiteral("btnAdd%1").arg(number), QStringLiteral("添加商品"));
    QPushButton *btnDelete = DialogButton(page, QStringLiteral("btnDelete%1").arg(number),
                                          QStringLiteral("删除选中数据"));
    QPushButton *btnBatch = DialogButton(page, QStringLiteral("btnBatch%1").arg(number), BatchCaption(table));
    auto *grid = new GridView(page);
    grid->setObjectName(QStringLiteral("grdData%1").arg(number));
    grid->setToolTip(QStringLiteral("按住CTRL键或SHIFT键可以进行多选！"));
    // With ActionsContextMenu the grid's right-click menu lists the two actions added below.
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *popDelete = new QAction(QStringLiteral("删除选中数据[&D]"), grid);
    popDelete->setObjectName(QStringLiteral("popDelete%1").arg(number));
    auto *popBatch = new QAction(BatchCaption(table) + QStringLiteral("[&B]"), grid);
    popBatch->setObjectName(QStringLiteral("popBatch%1").arg(number));
    grid->addActions({popDelete, popBatch});
    // The grid and its selection tracker are stored at number - 1, the same slot that LoadTable
    // and the handlers use.
    grdData[size_t(number - 1)] = grid;
    picked_[size_t(number - 1)] = new SelectionOrder(grid);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnBatch);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(buttons);
    layout->addWidget(grid, 1);
    // The number is captured by value, so each page's buttons and actions work on their own table.
    connect(btnAdd, &QPushButton::clicked, this, [this, number] { btnAddClick(number); });
    connect(btnDelete, &QPushButton::clicked, this, [this, number] { btnDeleteClick(number); });
    connect(popDelete, &QAction::triggered, this, [this, number] { btnDeleteClick(number); });
    connect(btnBatch, &QPushButton::clicked, this, [this, number] { btnBatchClick(number); });
    connect(popBatch, &QAction::triggered, this, [this, number] { btnBatchClick(number); });
    return page;
}

void TfrmF_SetTiCheng::LoadTemplate()
{
    QString error;
    // A failed query or a missing row returns with the header still disabled and its edits empty.
    if (!WorkDB->DBSQL(TemplateSql(SelID), error) || !WorkDB->IsNotNull())
        return;
    DataSet *row = WorkDB->GetDS();
    edtCODE->setText(row->FieldByName(QStringLiteral("CODE")).AsString());
    edtNAME->setText(row->FieldByName(QStringLiteral("NAME")).AsString());
    pnlTop->setEnabled(true);
}

void TfrmF_SetTiCheng::LoadTable(int number)
{
    const CommissionTable &table = TableOf(number);
    GridView *grid = grdData[size_t(number - 1)];
    // Refreshed before ShowItemCode reads this module's data with GetLookupData.
    RefreshLookupData(table.itemModule);
    DBPkg *data = new DBPkg(this);
    data->SetConn(MainConn);
    data->SetDD(GetColumnDict(table.table));
    // Stored before binding, so Rows and the save in btnOKClick reach this table's data.
    pData[size_t(number - 1)] = data;
    BindGridView(data, grid);
    BuildGridColumns(data, grid, false);
    ShowItemCode(grid, table);
    ApplyGridStyle(grid, table.table, false, false);
    ShowBareItem(grid, table);
    QString error;
    // The rows load after every layout step, and OnlyAmtEditable comes last so it covers each
    // column those steps added.
    data->DBSQL(RuleTableSql(table, SelID), error);
    OnlyAmtEditable(grid);
}

void TfrmF_SetTiCheng::LoadBillRules()
{
    // Each column-existence flag shows or hides its pair, is passed to ReadBillRules and is kept
    // for RulesOnPage.
    bChargeTiCheng = ColumnExists(QStringLiteral("T_L_TICHENG_BILL"), QStringLiteral("CHARGEBILLTICHENG"));
    bChargeJCTiCheng = ColumnExists(QStringLiteral("T_L_TICHENG_BILL"), QStringLiteral("CHARGEJCBILLTICHENG"));
    for (QWidget *control : pairControls_[ChargeBillPair])
        control->setVisible(bChargeTiCheng);
    for (QWidget *control : pairControls_[ChargeJCBillPair])
        control->setVisible(bChargeJCTiCheng);
    QString error;
    // Without a rule row the ticks and rates keep the values MakeBillPage gave them.
    if (!WorkDB->DBSQL(BillRulesSql(SelID), error) || !WorkDB->IsNotNull())
        return;
    const BillRules rules = ReadBillRules(*WorkDB->GetDS(), bChargeTiCheng, bChargeJCTiCheng);
    for (size_t pair = 0; pair < rules.pairs.size(); ++pair) {
        chkFlags[pair]->setChecked(rules.pairs[pair].on);
        edtRates[pair]->SetValue(rules.pairs[pair].rate);
    }
}

DataSet &TfrmF_SetTiCheng::Rows(int table) const
{
    return *pData[size_t(table - 1)]->GetDS();
}

void TfrmF_SetTiCheng::btnAddClick(int number)
{
    const CommissionTable &table = TableOf(number);
    const std::optional<QStringList> picked = PickCommissionItems(table.picker);
    if (!picked)
        return;
    StrLst = *picked;
    DataSet &rows = Rows(number);
    // The picked IDs are kept in StrLst. Rows are added only when the table's data set is open,
    // with NewRecordId handed over for the new records.
    if (rows.Active())
        AddPickedItems(rows, table, SelID, StrLst, NewRecordId);
}

void TfrmF_SetTiCheng::btnDeleteClick(int number)
{
    DataSet &rows = Rows(number);
    if (!rows.Active() || rows.IsEmpty())
        return;
    QList<int> doomed = grdData[size_t(number - 1)]->SelectedRows();
    // With no selected rows the current row is deleted; RecNo counts from 1.
    if (doomed.isEmpty())
        doomed << rows.RecNo() - 1;
    // Deleting from the bottom up keeps the remaining row numbers valid: for {1, 4}, row 4 goes
    // first, then row 1.
    std::sort(doomed.begin(), doomed.end(), std::greater<int>());
    for (int row : doomed) {
        rows.SetRecNo(row + 1);
        rows.Delete();
    }
}

void TfrmF_SetTiCheng::btnBatchClick(int number)
{
    const CommissionTable &table = TableOf(number);
    // Uses the rows in the order they were selected, while delete takes the grid's own selection.
    const QList<int> selected = picked_[size_t(number - 1)]->Rows();
    DataSet &rows = Rows(number);
    if (selected.isEmpty() || !rows.Active()) {
        ShowWarning(QStringLiteral("请选中待处理数据！"));
        return;
    }
    InputRequest request;
    request.caption = request.label = AmtInputCaption(table);
    request.number = true;
    request.rule = CommissionRateRule(table.ratio);
    // The box starts with the current row's AMT, or with 0 on an empty set.
    request.text = rows.IsEmpty() ? QStringLiteral("0") : rows.FieldByName(kAmtField).AsString();
    const std::optional<QString> answer = AskForInput(request);
    Currency value;
    // A cancelled box or text that does not parse as a currency changes nothing.
    if (!answer || !Currency::Parse(answer->trimmed(), value))
        return;
    const QString refusal = BatchAmtRefusal(table, value);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    // The callback runs processEvents each time SetAmtOfRows calls it, letting the window repaint
    // during the batch.
    SetAmtOfRows(rows, selected, value, [](int) { QApplication::processEvents(); });
}

BillRules TfrmF_SetTiCheng::RulesOnPage() const
{
    BillRules rules;
    rules.hasCharge = bChargeTiCheng;
    rules.hasChargeJC = bChargeJCTiCheng;
    // Hidden pairs are read as well; the charge flags copied above go with them.
    for (size_t pair = 0; pair < rules.pairs.size(); ++pair) {
        rules.pairs[pair].on = chkFlags[pair]->isChecked();
        rules.pairs[pair].rate = edtRates[pair]->Value();
    }
    return rules;
}

bool TfrmF_SetTiCheng::CheckSave()
{
    // CheckBrowseMode runs on every open rule set before the ratio check reads tables 2 and 3 and
    // before the save.
    for (DBPkg *data : pData)
        if (data->GetDS()->Active())
            data->GetDS()->CheckBrowseMode();
    const RatioCheck check = CheckRatioTables(Rows(2), Rows(3));
    if (check.Passed())
        return true;
    // check.table is used as the tab index, so the failing table's page is shown with the warning.
    pgcMain->setCurrentIndex(check.table);
    ShowWarning(check.reason);
    return false;
}

void TfrmF_SetTiCheng::btnOKClick()
{
    if (!CheckSave())
        return;
    QList<ChangeLogTarget> logs;
    // One log target per table pairs its DBPkg with its table name; all of them are handed to
    // SaveChangesWithBatch together with the bill data.
    for (const CommissionTable &table : CommissionTables())
        logs << ChangeLogTarget{pData[size_t(table.number - 1)], table.table};
    QString error;
    if (!SaveChangesWithBatch(MainConn, logs, MakeBillData(SelID, RulesOnPage()), error)) {
        // On failure the dialog stays open.
        ShowError(ServerProtocol::FailureText(QStringLiteral("数据保存失败，请联系管理员！"), error));
        return;
    }
    ShowInfo(QStringLiteral("保存成功！"));
    SetModalResult(mrOk);
}
