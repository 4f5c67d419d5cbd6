/*
 * Implements the lookup list dialog. TLookupListForm shows a module's rows in a grid under a find
 * panel and hands the picked row back through Param; TfrmBEFindList is its single-row form.
 * FormCreate reads the LookupRequest from Param and binds pData to the grid. It then runs either
 * the request's AddSQL or its own query, built from the module's dictionary row (ReadModuleRow)
 * and the panel's find values (FindValues). The OK button and a double click end with HandBackRow,
 * or with HandBackCleared when chkClear is ticked.
 */
#include "screens/forms/BEFindList.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/ShopAccess.h"
#include "core/data/Utils.h"
#include "platform/base/LogFile.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/DictGrid.h"
#include "screens/FindPanel.h"
#include "screens/LookupHandover.h"
#include "screens/LookupQueries.h"
#include "screens/SelectionFields.h"
#include "screens/forms/LookupFrame.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmBEFindList);

namespace {

// Reads the current row of ModDictDB, so callers first position it with LocateModule. The result
// is empty without the dictionary or the column.
QString FindListModuleText(const QString &column)
{
    DataSet *modules = ModDictDB ? ModDictDB->GetDS() : nullptr;
    const int field = modules ? modules->FindField(column) : -1;
    return field >= 0 ? modules->Value(field).toString() : QString();
}

LookupOperator CurrentLookupOperator()
{
    // The shop restriction comes from AppInfo's "ShopPri", and everyShop from the request in
    // Param.
    return {IsAdminUser(), CurrentOperatorId(), AppInfo.GetString(QStringLiteral("ShopPri")),
            LookupRequest::FromParam(Param).everyShop};
}

bool DictHasColumn(const QString &module, const QString &column)
{
    DBPkg *dictionary = GetColumnDict(module);
    // Returns false without a column dictionary; the COL match ignores case.
    return dictionary && dictionary->GetDS()->Locate(QStringLiteral("COL"), {column}, Qt::CaseInsensitive);
}

// The values of the quick find controls on the panel whose columns are find rows.
QList<FindValue> FindValues(const QWidget *panel, const QStringList &columns)
{
    QList<FindValue> values;
    for (QObject *child : panel->children()) {
        // Takes the object name less its three-letter prefix, so "edtNAME" gives "NAME", and
        // matches it to the find columns ignoring case. Other widget types are skipped.
        const QString column = child->objectName().mid(3);
        if (!columns.contains(column, Qt::CaseInsensitive))
            continue;
        if (auto *text = qobject_cast<QLineEdit *>(child))
            values.append({column, FindValue::Kind::Text, text->text()});
        else if (auto *button = qobject_cast<ButtonEdit *>(child))
            values.append(
                {column, FindValue::Kind::Key, button->text().trimmed().isEmpty() ? QString() : button->PickedId()});
        else if (auto *date = qobject_cast<NullableDateEdit *>(child))
            values.append({column, FindValue::Kind::Date, date->Value().date().toString(QStringLiteral("yyyy-MM-dd"))});
    }
    return values;
}

}   // namespace

TLookupListForm::TLookupListForm(const QString &componentName, bool selection, QWidget *parent)
    : TfrmBaseFormStyle(componentName, parent), selection_(selection)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->resize(558, 45);
    btnFind = DialogButton(pnlTop, QStringLiteral("btnFind"), QStringLiteral("查询(&F)"));
    btnFind->resize(75, 25);
    grdData = new GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->Table()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    chkClear = new QCheckBox(QStringLiteral("清空现有数据"), pnl1);
    chkClear->setObjectName(QStringLiteral("chkClear"));
    btnNew = DialogButton(pnl1, QStringLiteral("btnNew"), QStringLiteral("新增(&N)"));
    btnEdit = DialogButton(pnl1, QStringLiteral("btnEdit"), QStringLiteral("编辑(&E)"));
    btnRefresh = DialogButton(pnl1, QStringLiteral("btnRefresh"), QStringLiteral("刷新(&R)"));
    btnOK = DialogButton(pnl1, QStringLiteral("btnOK"), QStringLiteral("确定(&O)"));
    btnCancel = DialogButton(pnl1, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    auto *bottom = new QHBoxLayout(pnl1);
    bottom->setContentsMargins(8, 6, 0, 0);
    bottom->addWidget(chkClear);
    bottom->addStretch();
    for (QPushButton *button : {btnNew, btnEdit, btnRefresh, btnOK, btnCancel})
        bottom->addWidget(button);
    bottom->addWidget(new QSizeGrip(pnl1), 0, Qt::AlignBottom);
    layout->addWidget(pnlTop);
    layout->addWidget(grdData, 1);
    layout->addWidget(pnl1);
    // This program's database never offers new or edited rows from a lookup.
    btnNew->hide();
    btnEdit->hide();
    auto *drag = new PanelDrag(this, true);
    drag->Watch(pnlTop);
    drag->Watch(pnl1);
    grdData->Table()->installEventFilter(this);
    connect(btnFind, &QPushButton::clicked, this, &TLookupListForm::btnFindClick);
    connect(btnRefresh, &QPushButton::clicked, this, &TLookupListForm::btnRefreshClick);
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &TLookupListForm::reject);
}

void TLookupListForm::FormCreate()
{
    SetupLookupWindow(this, QSize(560, 358));
    // The module and AddSQL are copied into ParamSelf, where btnFindClick reads AddSQL again.
    const LookupRequest request = LookupRequest::FromParam(Param);
    ModName = request.module;
    ParamSelf.Insert(QStringLiteral("ModName"), ModName);
    ParamSelf.Insert(QStringLiteral("AddSQL"), request.addSql.value_or(QString()));
    pData = new DBPkg(this);
    connect(this, &QObject::destroyed, [data = pData] { delete data; });
    pData->SetConn(MainConn);
    pData->SetDD(GetColumnDict(ModName));
    // For a selection list, the fields (with SEL) are defined before binding, so the grid's
    // columns include SEL, which is then made editable.
    if (selection_)
        BuildSelectionFields(pData, true);
    BindGridView(pData, grdData);
    BuildGridColumns(pData, grdData, selection_);
    if (selection_)
        SetSelColumnEditable(grdData);
    ViwName = ModName;
    if (LocateModule(ModName)) {
        // Refresh is hidden for a module with ISSYS 1. FINDVIEW, when set, replaces the module as
        // the view that is queried.
        btnRefresh->setVisible(FindListModuleText(QStringLiteral("ISSYS")).toInt() != 1);
        const QString view = FindListModuleText(QStringLiteral("FINDVIEW")).trimmed();
        if (!view.isEmpty())
            ViwName = view;
    }
    const QString addSql = ParamSelf.GetString(QStringLiteral("AddSQL"));
    if (HasAddSql(addSql)) {
        // Given SQL runs as is. Unless the request is for every shop, the rows are then filtered
        // by shop: on ID for T_L_SHOP itself, on T_L_SHOP_ID for any other module.
        if (RunQuery(addSql) && !request.everyShop)
            ApplyShopFilter(pData, ModName.compare(QStringLiteral("T_L_SHOP"), Qt::CaseInsensitive) == 0
                                       ? QStringLiteral("ID")
                                       : QStringLiteral("T_L_SHOP_ID"));
    } else
        RunOwnQuery(true);
    DataSet *rows = pData->GetDS();
    // The row the caller had selected becomes current, when the rows have an ID field.
    if (rows->Active() && rows->FindField(QStringLiteral("ID")) >= 0)
        rows->Locate(QStringLiteral("ID"), {LookupRequest::FromParam(Param).selectedId});
    // findColumns_ lists the find dictionary's COL values; only controls matching these feed
    // FindValues.
    if (DBPkg *finds = GetFindDict(ModName)) {
        DataSet *findRows = finds->GetDS();
        for (int row = 0; row < findRows->RecordCount(); ++row)
            findColumns_ << findRows->ValueAt(row, findRows->FindField(QStringLiteral("COL"))).toString();
    }
    // The find panel is built after the first query, which ran with no find values.
    BuildFindPanel(ModName, pnlTop, true);
    ApplyGridStyle(grdData, ModName, true, selection_);
    chkClear->setVisible(!request.hideClear.value_or(false));
    // Enter in any text box of the panel runs the find.
    for (QObject *child : pnlTop->children())
        if (auto *text = qobject_cast<QLineEdit *>(child))
            connect(text, &QLineEdit::returnPressed, this, &TLookupListForm::btnFindClick);
}

void TLookupListForm::ReadModuleRow(LookupSource &source)
{
    // Fills the source from the module's dictionary row. ORDERBY and PROPERTY are empty when the
    // module is not found, and the goods check compares the name with T_L_GOODS case-sensitively.
    source.module = ModName;
    source.view = ViwName;
    source.viewColumns = CatalogueColumns(ViwName);
    const bool located = LocateModule(ModName);
    source.orderBy = located ? FindListModuleText(QStringLiteral("ORDERBY")) : QString();
    source.property = located ? FindListModuleText(QStringLiteral("PROPERTY")) : QString();
    source.hasPropertyColumn = ModDictDB && ModDictDB->GetDS()->FindField(QStringLiteral("PROPERTY")) >= 0;
    source.goodsHasShopPri = ModName == QLatin1String("T_L_GOODS") && DictHasColumn(ModName, QStringLiteral("SHOPPRI"));
}

bool TLookupListForm::RunQuery(const QString &sql)
{
    return pData->DBSQL(sql, LastErrMsg);
}

void TLookupListForm::RunOwnQuery(bool firstQuery)
{
    LookupSource source;
    ReadModuleRow(source);
    // The first query, and any query while the panel is hidden, ignores find values.
    const QList<FindValue> finds = firstQuery || !pnlTop->isVisible() ? QList<FindValue>()
                                                                      : FindValues(pnlTop, findColumns_);
    QString reason;
    const auto sql = ListLookupQuery(source, CurrentLookupOperator(), finds, selection_, reason);
    // When ListLookupQuery gives no SQL, the reason is logged and the rows already loaded stay.
    if (!sql) {
        LogDataError(QStringLiteral("选择窗口不查询：") + reason);
        return;
    }
    RunQuery(*sql);
}

void TLookupListForm::btnFindClick()
{
    // With AddSQL, the given SQL runs again unchanged, so the panel's values do not apply.
    const QString addSql = ParamSelf.GetString(QStringLiteral("AddSQL"));
    if (HasAddSql(addSql))
        RunQuery(addSql);
    else
        RunOwnQuery(false);
}

void TLookupListForm::btnRefreshClick()
{
    RunQuery(pData->SelfSQL);
}

bool TLookupListForm::HasRows()
{
    // A null package, a closed set or a set without rows shows a warning and gives false.
    DataSet *rows = pData ? pData->GetDS() : nullptr;
    if (rows && rows->Active() && !rows->IsEmpty())
        return true;
    ShowWarning(QStringLiteral("没有数据可供选择！"));
    return false;
}

bool TLookupListForm::AcceptedClear()
{
    // The cleared flag is handed back either way. When it is ticked, the dialog closes with OK and
    // the true result tells the caller to stop.
    HandBackCleared(Param, chkClear->isChecked());
    if (chkClear->isChecked())
        SetModalResult(mrOk);
    return chkClear->isChecked();
}

void TLookupListForm::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    bShow = true;
}

bool TLookupListForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses on the grid's table are handled. Return and Enter go to GridEnter, F5 saves
    // the grid style and F6 designs it; each is consumed, and everything else goes to the base.
    if (watched == grdData->Table() && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            GridEnter();
            return true;
        case Qt::Key_F5:
            SaveLookupGridStyle(grdData, ModName);
            return true;
        case Qt::Key_F6:
            DesignGridStyles(grdData, ModName, true, selection_);
            return true;
        default:
            break;
        }
    }
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

void TLookupListForm::done(int result)
{
    TfrmBaseFormStyle::done(result);
    // The request in Param is reset only after the base has finished closing.
    ResetLookupRequest(Param);
}

TfrmBEFindList::TfrmBEFindList(QWidget *parent) : TLookupListForm(QStringLiteral("frmBEFindList"), false, parent)
{
    // A double click picks a row like OK. FormCreate runs here, in the derived constructor, for a
    // form that is not a selection list.
    connect(grdData->Table(), &QAbstractItemView::doubleClicked, this, &TfrmBEFindList::btnOKClick);
    FormCreate();
}

void TfrmBEFindList::btnOKClick()
{
    // A ticked clear wins over the rows. Otherwise the current row's ID and PickedName go back
    // through Param and the dialog closes with OK.
    if (AcceptedClear() || !HasRows())
        return;
    DataSet *rows = pData->GetDS();
    HandBackRow(Param, rows->FieldByName(QStringLiteral("ID")).AsString(), PickedName(*rows));
    SetModalResult(mrOk);
}
