/*
 * Edits a self-referencing table (rows linked by ID and PID) shown as a tree, with a side panel of
 * bound editors for the current row. Construction builds the controls, then FormCreate binds them
 * to a DBPkg data set, opens the module's lookup query and links the data set's cursor moves to
 * qryAfterScroll, which shows the current row's parent. A state string (view, new or edit) goes
 * through TreeCommandsFor to enable buttons and make editors read-only, and EnterState keeps the
 * state, the controls and the parent display in step. Saving runs the checks, fills new-row
 * fields, calls SaveData and then reads the rows back. The cursor link is dropped while rows are
 * read again and when the form is destroyed.
 */
#include "screens/forms/BaseTree.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/Privileges.h"
#include "core/data/RecordIds.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/ModuleFormHandover.h"
#include "platform/base/LogFile.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/TreeList.h"
#include "screens/Binding.h"
#include "screens/CatalogueCache.h"
#include "screens/GridExport.h"
#include "screens/LookupQueries.h"
#include "screens/RecordChecks.h"
#include "screens/TreeRules.h"

#include <QAction>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

TESSVIK_REGISTER_FORM(TfrmBaseTree);

namespace {

// The three values of state, which SetControlState and the checks compare against.
const QString kView = QStringLiteral("view");
const QString kNew = QStringLiteral("new");
const QString kEdit = QStringLiteral("edit");
const QString kId = QStringLiteral("ID");
// The key column and the parent column that link the rows into a tree.
const QString kParent = QStringLiteral("PID");
constexpr int kPanelWidth = 191;

// Reads a column of whichever record ModDictDB is on, so LocateModule must have positioned it
// first; a missing column gives an empty string.
QString TreeModuleText(const QString &column)
{
    DataSet *modules = ModDictDB->GetDS();
    return modules->FindField(column) >= 0 ? modules->FieldByName(column).AsString() : QString();
}

// Gives an empty string when the data set has no such field, so callers need no column check.
QString Text(DataSet *rows, int row, const QString &field)
{
    const int index = rows->FindField(field);
    return index >= 0 ? rows->ValueAt(row, index).toString() : QString();
}

// Every row's parent as the data set holds it, the current row's pending one included.
QHash<QString, QString> ParentsOf(DataSet *rows)
{
    QHash<QString, QString> parents;
    for (int row = 0; row < rows->RecordCount(); ++row)
        parents.insert(Text(rows, row, kId), Text(rows, row, kParent));
    // QHash::insert replaces the existing entry, so the current row's edited PID overrides its
    // stored one; for example, if row 5 is stored with parent 2 but being edited to parent 9, the
    // map holds 5→9.
    parents.insert(rows->FieldByName(kId).AsString(), rows->FieldByName(kParent).AsString());
    return parents;
}

// Window painting suspended for a scope, restored on every way out.
class PaintingSuspended {
public:
    // Updates are turned off on construction and back on in the destructor, so an early return or
    // an exception still restores painting.
    explicit PaintingSuspended(QWidget *window) : window_(window) { window_->setUpdatesEnabled(false); }
    ~PaintingSuspended() { window_->setUpdatesEnabled(true); }
    PaintingSuspended(const PaintingSuspended &) = delete;
    PaintingSuspended &operator=(const PaintingSuspended &) = delete;

private:
    QWidget *window_;
};

}   // namespace

TfrmBaseTree::TfrmBaseTree(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmBaseTree"), parent)
{
    ApplyFormLook(this);
    BuildControls();
    // FormCreate binds the controls by object name, so they must already exist.
    FormCreate();
}

TfrmBaseTree::~TfrmBaseTree()
{
    // The cursor link goes first, so destroying pData's data set can't call qryAfterScroll on a
    // form that is being torn down.
    disconnect(scroll_);
    delete pData;
}

// Creates the button and connects its click to the given member; the caller adds it to a bar.
QToolButton *TfrmBaseTree::AddButton(const QString &name, const QString &caption, void (TfrmBaseTree::*handler)())
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(button, &QToolButton::clicked, this, handler);
    return button;
}

void TfrmBaseTree::BuildControls()
{
    auto *barTree = new QToolBar(this);
    barTree->setObjectName(QStringLiteral("barTree"));
    const QList<QToolButton *> buttons{
        AddButton(QStringLiteral("btnNew"), QStringLiteral("新增[&A]"), &TfrmBaseTree::btnNewClick),
        AddButton(QStringLiteral("btnEdit"), QStringLiteral("编辑[&E]"), &TfrmBaseTree::btnEditClick),
        AddButton(QStringLiteral("btnSave"), QStringLiteral("保存[&S]"), &TfrmBaseTree::btnSaveClick),
        AddButton(QStringLiteral("btnCancel"), QStringLiteral("取消[&C]"), &TfrmBaseTree::btnCancelClick),
        AddButton(QStringLiteral("btnDelete"), QStringLiteral("删除[&D]"), &TfrmBaseTree::btnDeleteClick),
        AddButton(QStringLiteral("btnRefresh"), QStringLiteral("刷新[&R]"), &TfrmBaseTree::btnRefreshClick),
        AddButton(QStringLiteral("btnExport"), QStringLiteral("导出[&E]"), &TfrmBaseTree::btnExportClick),
        AddButton(QStringLiteral("btnClose"), QStringLiteral("退出[&E]"), &TfrmBaseTree::btnCloseClick)};
    // The bar shows the buttons in the list's order.
    for (QToolButton *button : buttons)
        barTree->addWidget(button);

    lstTree = new TreeList(this);
    lstTree->setObjectName(QStringLiteral("lstTree"));
    lstTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The expand and collapse actions added to the tree become its right-click menu.
    lstTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *btnExpand = new QAction(QStringLiteral("全部展开[&E]"), lstTree);
    btnExpand->setObjectName(QStringLiteral("btnExpand"));
    auto *btnCollasp = new QAction(QStringLiteral("全部收缩[&C]"), lstTree);
    btnCollasp->setObjectName(QStringLiteral("btnCollasp"));
    lstTree->addActions({btnExpand, btnCollasp});
    connect(btnExpand, &QAction::triggered, lstTree, &QTreeView::expandAll);
    connect(btnCollasp, &QAction::triggered, lstTree, &QTreeView::collapseAll);

    auto *pnlRight = new QWidget(this);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    pnlRight->setFixedWidth(kPanelWidth);
    edtCODE = new DbLineEdit(pnlRight);
    edtCODE->setObjectName(QStringLiteral("edtCODE"));
    edtName = new DbLineEdit(pnlRight);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtFATHERID = new ButtonEdit(pnlRight);
    edtFATHERID->setObjectName(QStringLiteral("edtFATHERID"));
    connect(edtFATHERID, &ButtonEdit::ButtonClicked, this, &TfrmBaseTree::edtFATHERIDPropertiesButtonClick);
    auto *fields = new QGridLayout(pnlRight);
    const auto addRow = [&](int row, const QString &label, QWidget *editor) {
        auto *caption = new QLabel(label, pnlRight);
        // The label is named after its editor without the "edt" prefix; for example, "edtCODE"
        // gives "lblCODE".
        caption->setObjectName(QStringLiteral("lbl") + editor->objectName().mid(3));
        fields->addWidget(caption, row, 0);
        fields->addWidget(editor, row, 1);
    };
    addRow(0, QStringLiteral("编号："), edtCODE);
    addRow(1, QStringLiteral("名称："), edtName);
    addRow(2, QStringLiteral("上级："), edtFATHERID);
    // The empty stretching row keeps the three fields at the top of the panel.
    fields->setRowStretch(3, 1);

    auto *body = new QHBoxLayout;
    body->addWidget(lstTree, 1);
    body->addWidget(pnlRight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(barTree);
    layout->addLayout(body, 1);
}

void TfrmBaseTree::FormCreate()
{
    ModName = ModuleRequest::FromParam(Param).module.trimmed();
    ParamSelf.Insert(QStringLiteral("ModName"), ModName);
    state = kView;
    // The parent picker searches the same module as the tree.
    edtFATHERID->SetModule(ModName);
    pData = new DBPkg(this);
    pData->SetConn(MainConn);
    pData->SetDD(GetColumnDict(ModName));
    DataSet *rows = pData->GetDS();
    // Required-field marks come only from a column dictionary, when one was found.
    if (pData->pDD)
        MarkRequiredControls(this, pData->pDD->GetDS());
    BindFormControls(this, rows);
    BindFieldsByName(this);
    LookupSource source;
    // The tree reads its own module's view, limited to the cached catalogue columns.
    source.module = source.view = ModName;
    source.viewColumns = CachedCatalogueColumns(ModName);
    // When the module record isn't found, the title stays as it was and no ORDER BY is set.
    if (LocateModule(ModName)) {
        setWindowTitle(TreeModuleText(QStringLiteral("LBL")));
        source.orderBy = TreeModuleText(QStringLiteral("ORDERBY"));
    }
    QString reason;
    // TreeLookupQuery may refuse with a reason; the refusal is logged and no query is run.
    if (const auto sql = TreeLookupQuery(source, reason))
        pData->DBSQL(*sql, LastErrMsg);
    else
        LogDataError(QStringLiteral("树形窗口不查询：") + reason);
    // The tree shows two columns, CODE and NAME, from the shared data set.
    lstTree->SetDataSet(
        rows, {{QStringLiteral("CODE"), QStringLiteral("编号")}, {QStringLiteral("NAME"), QStringLiteral("名称")}});
    SetControlState();
    lstTree->ExpandAll();
    // The connection handle is kept so ReadRows and the destructor can drop exactly this link.
    scroll_ = connect(rows, &DataSet::CurrentChanged, this, &TfrmBaseTree::qryAfterScroll);
    // Connecting doesn't fire for the row already current, so the parent is shown once here.
    qryAfterScroll();
}

bool TfrmBaseTree::Allowed(const QString &code)
{
    // A refusal shows a warning, so callers only need to return.
    if (HasPrivilege(CurrentOperatorId(), code))
        return true;
    ShowWarning(QStringLiteral("您无权限执行此操作！"), QStringLiteral("提示"));
    return false;
}

// The parent's code and name from the rows already read: they hold the whole table.
void TfrmBaseTree::qryAfterScroll()
{
    DataSet *rows = pData->GetDS();
    // On an inactive or empty data set, or one with no PID column, the parent field is left as it
    // is.
    if (!rows->Active() || rows->IsEmpty() || rows->FindField(kParent) < 0)
        return;
    // Cleared first, so a row with no parent, or whose parent isn't among the rows read, shows an
    // empty parent.
    edtFATHERID->SetPicked({}, {});
    const QString parent = rows->FieldByName(kParent).AsString();
    if (parent.isEmpty())
        return;
    // A linear scan over the rows in memory; the parent is shown as its code and name, using
    // ParentText.
    for (int row = 0; row < rows->RecordCount(); ++row)
        if (Text(rows, row, kId) == parent)
            return edtFATHERID->SetPicked(
                parent, ParentText(Text(rows, row, QStringLiteral("CODE")), Text(rows, row, QStringLiteral("NAME"))));
}

void TfrmBaseTree::EnterState(const QString &next)
{
    // The state is set first, because SetControlState reads it.
    state = next;
    SetControlState();
    qryAfterScroll();
}

void TfrmBaseTree::SetControlState()
{
    DataSet *rows = pData->GetDS();
    // The button groups below take their enabled state from three inputs: whether the data set is
    // open, whether it has rows, and the state.
    const TreeCommands commands = TreeCommandsFor(rows->Active(), rows->Active() && !rows->IsEmpty(), state);
    for (const char *name : {"btnNew", "btnRefresh"})
        findChild<QWidget *>(QLatin1String(name))->setEnabled(commands.browse);
    lstTree->setEnabled(commands.browse);
    for (const char *name : {"btnEdit", "btnDelete"})
        findChild<QWidget *>(QLatin1String(name))->setEnabled(commands.editRow);
    for (const char *name : {"btnSave", "btnCancel"})
        findChild<QWidget *>(QLatin1String(name))->setEnabled(commands.saveOrCancel);
    SetControlsReadOnly(this, !commands.editable);
    // The parent text can only be changed through the picker, even while editing.
    edtFATHERID->Text()->setReadOnly(true);
    SetDisableControl();
}

void TfrmBaseTree::SetDisableControl()
{
    // CODE is re-enabled every time, so a lock set for an earlier row or state doesn't carry over;
    // the dictionary below may disable it again.
    edtCODE->setEnabled(true);
    DataSet *rows = pData->GetDS();
    if (!pData->pDD || !rows->Active() || rows->IsEmpty())
        return;
    DataSet *columns = pData->pDD->GetDS();
    // Column locks apply only when the dictionary has a P3 column.
    if (columns->FindField(QStringLiteral("P3")) < 0)
        return;
    for (int row = 0; row < columns->RecordCount(); ++row) {
        const QString column = Text(columns, row, QStringLiteral("COL")).trimmed();
        // Each dictionary column maps to an editor named "edt" plus the column; for example, COL
        // "CODE" gives "edtCODE". Columns with no such editor, or absent from the rows, are
        // skipped.
        auto *control = findChild<QWidget *>(QStringLiteral("edt") + column);
        if (!control || rows->FindField(column) < 0)
            continue;
        // Each editor is disabled when its P3 rule locks the column for this row's value in the
        // current state.
        control->setEnabled(
            !IsColumnLocked(Text(columns, row, QStringLiteral("P3")), rows->FieldByName(column).Value(), state));
    }
}

void TfrmBaseTree::btnNewClick()
{
    if (!Allowed(ModuleRight::New(ModName)))
        return;
    edtCODE->setFocus();
    // Append makes the new row current before the state switches to new, so the controls become
    // editable for it.
    pData->GetDS()->Append();
    EnterState(kNew);
}

void TfrmBaseTree::btnEditClick()
{
    DataSet *rows = pData->GetDS();
    // Editing needs the privilege and a current row.
    if (!Allowed(ModuleRight::Edit(ModName)) || rows->IsEmpty())
        return;
    edtCODE->setFocus();
    rows->Edit();
    // Unlike EnterState, this leaves the parent display alone, since the row hasn't changed.
    state = kEdit;
    SetControlState();
}

void TfrmBaseTree::edtFATHERIDPropertiesButtonClick()
{
    // The picker works only in new or edit state, and only when the module record can be found.
    if (state == kView || !LocateModule(ModName))
        return;
    // A cancelled pick leaves the PID unchanged.
    if (!PickForButtonEdit(edtFATHERID, false))
        return;
    const QString parent = edtFATHERID->PickedId();
    // Picking an empty id stores a null PID, making the row a root.
    SetFieldValue(pData->GetDS(), kParent, parent.isEmpty() ? QVariant() : QVariant(parent));
}

void TfrmBaseTree::btnSaveClick()
{
    // Painting stays off for the whole save, and comes back on however DoSave returns.
    PaintingSuspended painting(this);
    DoSave();
}

bool TfrmBaseTree::CheckParent()
{
    DataSet *rows = pData->GetDS();
    // Only an edited row's parent goes through ParentRefusal; a new row, or a data set with no PID
    // column, passes.
    if (state != kEdit || rows->FindField(kParent) < 0)
        return true;
    // ParentRefusal judges the pending parent against every row's parent; an empty answer means
    // the parent is accepted.
    const QString refusal = ParentRefusal(ParentsOf(rows), rows->FieldByName(kId).AsString(),
                                          rows->FieldByName(kParent).AsString());
    if (refusal.isEmpty())
        return true;
    LastErrMsg = refusal;   // the save shows it from there
    // On refusal, the parent is cleared and the row posted, so the data set leaves edit mode
    // holding no rejected parent.
    SetFieldValue(rows, kParent, QVariant());
    rows->Post();
    edtFATHERID->SetPicked({}, {});
    edtFATHERID->setFocus();
    return false;
}

bool TfrmBaseTree::CheckSave()
{
    // A closed data set can't be saved; the message is left for DoSave to show.
    if (!pData->GetDS()->Active()) {
        LastErrMsg = QStringLiteral("保存数据失败，原因是：数据集未打开！");   // the save shows it from there
        return false;
    }
    // The && runs the checks in order (required fields, unique values, parent); the first failure
    // stops the rest, and its LastErrMsg is the one shown.
    return CheckNotNullControls(pData, this) && CheckUniqueControls(pData, state == kNew, this) && CheckParent();
}

void TfrmBaseTree::SetValue()
{
    DataSet *rows = pData->GetDS();
    if (state == kNew) {
        // Only new rows get a fresh ID, the creating operator, and today's date at midnight.
        SetFieldValue(rows, kId, NewRecordId());
        SetFieldValue(rows, QStringLiteral("CREATEUSER"), CurrentOperatorId());
        SetFieldValue(rows, QStringLiteral("CREATEDATE"), QDate::currentDate().startOfDay());
    }
    // Brings the data set back to browse mode before SaveData runs.
    rows->CheckBrowseMode();
}

void TfrmBaseTree::DoSave()
{
    if (!CheckSave()) {
        ShowWarning(LastErrMsg, QStringLiteral("提示"));
        return;
    }
    // An exception leaves saved false, so it is logged and then reported like any other failed
    // save.
    bool saved = false;
    try {
        SetValue();
        saved = pData->SaveData(ModName, kId, LastErrMsg);
    } catch (const std::exception &e) {
        LogError(QString::fromUtf8(e.what()));
    }
    if (!saved) {
        // The state stays new or edit, so the user can correct the row and save again.
        SetControlState();
        ShowError(ServerProtocol::FailureText(QStringLiteral("保存数据失败，请联系管理员！"), LastErrMsg),
                  QStringLiteral("错误"));
        return;
    }
    // The saved row's ID is read before ReadRows moves the cursor, so Locate can return to that
    // row afterwards.
    const QString id = pData->GetDS()->FieldByName(kId).AsString();
    ReadRows();
    pData->GetDS()->Locate(kId, {id});
    lstTree->ExpandAll();
    EnterState(kView);
    // Other lookups of this module are refreshed, so they see the saved row.
    RefreshLookupData(ModName);
    ShowInfo(QStringLiteral("数据保存成功！"), QStringLiteral("提示"));
}

void TfrmBaseTree::ReadRows()
{
    // The cursor link is off during the refresh, so the cursor moves don't each call
    // qryAfterScroll; every caller updates the parent display itself afterwards.
    disconnect(scroll_);
    pData->Refresh();
    scroll_ = connect(pData->GetDS(), &DataSet::CurrentChanged, this, &TfrmBaseTree::qryAfterScroll);
}

void TfrmBaseTree::btnCancelClick()
{
    DataSet *rows = pData->GetDS();
    // Any open edit is dropped first.
    if (rows->IsEditing())
        rows->Cancel();
    // A failed save has posted its row: that change is dropped too.
    if (rows->Active())
        rows->CancelUpdates();
    // Back to view state, which also shows the current row's parent again.
    EnterState(kView);
}

void TfrmBaseTree::btnDeleteClick()
{
    DataSet *rows = pData->GetDS();
    if (!Allowed(ModuleRight::Delete(ModName)) || rows->IsEmpty())
        return;
    const QString id = rows->FieldByName(kId).AsString();
    // A row that is in use is refused before the user is asked to confirm.
    if (!CanDeleteRecord(ModName, id)) {
        ShowWarning(QStringLiteral("数据有已被使用，不能删除！"), QStringLiteral("提示"));
        return;
    }
    if (!AskOkCancel(QStringLiteral("确定要执行删除操作？"), QStringLiteral("提示"), BoxIcon::Warning, true))
        return;
    const QString sql = DeleteTreeRowSql(ModName, id);
    QString error;
    // An empty delete statement counts as a failure, just like a failed doSQL call.
    if (sql.isEmpty() || !WorkDB->doSQL(sql, error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("数据删除失败，请联系管理员！"), error),
                  QStringLiteral("错误"));
        return;
    }
    // The rows are read again, then the parent display, the buttons and the module's lookups are
    // updated to match.
    ReadRows();
    qryAfterScroll();
    SetControlState();
    RefreshLookupData(ModName);
}

void TfrmBaseTree::btnRefreshClick()
{
    ReadRows();
    lstTree->ExpandAll();
    qryAfterScroll();
    SetControlState();
}

void TfrmBaseTree::btnExportClick()
{
    // Exporting needs the module's "_EXPORT" privilege; for example, module "X" needs "X_EXPORT".
    if (Allowed(ModName + QStringLiteral("_EXPORT")))
        ExportTreeToFile(lstTree, windowTitle());
}

void TfrmBaseTree::btnCloseClick()
{
    // Closing goes through the normal window close.
    close();
}
