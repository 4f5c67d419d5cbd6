/*
 * The list window of one dictionary module. The constructor reads the module's dictionary row
 * (title, view, edit form), builds the tool bar, find group and tree/grid splitter, then binds the
 * grid, the printer, the tree and the operation buttons. On first show, FormShow builds the find
 * panel and runs the first query, closing the window if either the module or the query fails. Each
 * query goes QuerySource → MakeListQuery → ReadRows into pData. The row actions check a right,
 * write their request into Param, open a modal form and refresh pData when it reports success.
 */
#include "screens/forms/BaseList.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/Privileges.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/Forms.h"
#include "core/shell/ModuleFormHandover.h"
#include "platform/base/LogFile.h"
#include "platform/base/ProgramFolder.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridPrinter.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/TreeList.h"
#include "screens/BaseListHandover.h"
#include "screens/Binding.h"
#include "screens/DictGrid.h"
#include "screens/ExcelImportHandover.h"
#include "screens/FindPanel.h"
#include "screens/GridCommands.h"
#include "screens/ListQuery.h"
#include "screens/RecordChecks.h"
#include "screens/TreeSelPanel.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmBaseList);

namespace {

// The picture of an operation button: a plain file name in "Ico".
QString OperationImage(const QString &image)
{
    // Only a bare file name directly under Ico is accepted; names with a slash, a backslash or a
    // leading dot give no picture. For example "save" becomes ProgramPath("Ico/save.png"), and a
    // missing file also yields empty, so the caller leaves the button without an icon.
    const QString name = image.trimmed();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.startsWith(QLatin1Char('.')))
        return {};
    const QString path = ProgramPath(QStringLiteral("Ico/") + name + QStringLiteral(".png"));
    return QFileInfo::exists(path) ? path : QString();
}

// Reads a column of whatever row ModDictDB's data set is on, so callers call LocateModule first; a
// column the dictionary lacks reads as empty rather than failing.
QString ListModuleText(const QString &column)
{
    DataSet *row = ModDictDB->GetDS();
    return row->FindField(column) < 0 ? QString() : row->FieldByName(column).AsString();
}

// The find row's COL of a control's column, or empty when it has none.
}   // namespace

// The order matters: BuildControls creates grdData, pnlTree, pmuPri and the operation buttons that
// CreateDictGrid, the GridPrinter, MakeTreeData and SetOpe then use. View falls back to the module
// name when the module row is missing or its VIW is blank.
TfrmBaseList::TfrmBaseList(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmBaseList"), parent)
{
    ApplyFormLook(this);
    ModName = ModuleRequest::FromParam(Param).module.trimmed();
    ParamSelf.Insert(QStringLiteral("ModName"), ModName);
    View = ModName;
    if (LocateModule(ModName)) {
        setWindowTitle(ListModuleText(QStringLiteral("LBL")));
        if (!ListModuleText(QStringLiteral("VIW")).trimmed().isEmpty())
            View = ListModuleText(QStringLiteral("VIW")).trimmed();
        EditForm = ListModuleText(QStringLiteral("EDITFORM")).trimmed();
    }
    BuildControls();
    pData = CreateDictGrid(this, ModName, grdData);
    prnList = std::make_unique<GridPrinter>(*grdData);
    MakeTreeData();
    SetOpe();
}

TfrmBaseList::~TfrmBaseList() = default;

QToolButton *TfrmBaseList::AddButton(const QString &name, const QString &caption)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(QString(caption).remove(QLatin1Char('&')));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

void TfrmBaseList::BuildControls()
{
    auto *barList = new QToolBar(this);
    barList->setObjectName(QStringLiteral("barList"));
    // Registers a tool bar button, keeping the QAction returned by addWidget in the "barAction"
    // property for ShowOnBar. A null handler leaves the click unconnected: the operation buttons
    // are connected in SetOpeButton, style and print open menus, and close is connected below.
    const auto add = [&](const QString &name, const QString &caption, void (TfrmBaseList::*handler)()) {
        QToolButton *button = AddButton(name, caption);
        // A tool bar shows its widgets by their actions.
        button->setProperty("barAction", QVariant::fromValue(barList->addWidget(button)));
        if (handler)
            connect(button, &QToolButton::clicked, this, handler);
        return button;
    };
    add(QStringLiteral("btnNew"), QStringLiteral("新增[&A]"), &TfrmBaseList::btnNewClick);
    add(QStringLiteral("btnEdit"), QStringLiteral("编辑[&E]"), &TfrmBaseList::btnEditClick);
    add(QStringLiteral("btnDelete"), QStringLiteral("删除[&D]"), &TfrmBaseList::btnDeleteClick);
    add(QStringLiteral("btnRefresh"), QStringLiteral("刷新[&R]"), &TfrmBaseList::btnRefreshClick);
    // Both operation buttons start with placeholder captions; SetOpe hides them and shows only
    // those the module row defines.
    btnOpe = add(QStringLiteral("btnOpe"), QStringLiteral("操作[&O]"), nullptr);
    btnOpe2 = add(QStringLiteral("btnOpe2"), QStringLiteral("操作[&Z]"), nullptr);
    barList->addSeparator();
    add(QStringLiteral("btnImport"), QStringLiteral("导入[&I]"), &TfrmBaseList::btnImportClick);
    add(QStringLiteral("btnExport"), QStringLiteral("导出[&D]"), &TfrmBaseList::btnExportClick);
    QToolButton *btnStyle = add(QStringLiteral("btnStyle"), QStringLiteral("样式[&S]"), nullptr);
    auto *styleMenu = new QMenu(btnStyle);
    // Turns each menu entry into an action whose trigger runs the given closure with this form as
    // context.
    const auto item = [this](QMenu *menu, const QString &name, const QString &caption,
                             const std::function<void()> &run) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, run);
    };
    item(styleMenu, QStringLiteral("btnSaveStyle"), QStringLiteral("保存当前样式"),
         [this] { SaveModuleGridStyle(grdData, ModName); });
    item(styleMenu, QStringLiteral("btnSetNowColStyle"), QStringLiteral("设置当前列样式"),
         [this] { EditFocusedColumnStyle(grdData, ModName); });
    item(styleMenu, QStringLiteral("btnSetStyleAll"), QStringLiteral("样式设计"),
         [this] { DesignGridStyles(grdData, ModName); });
    btnStyle->setMenu(styleMenu);
    btnStyle->setPopupMode(QToolButton::InstantPopup);
    QToolButton *btnPrint = add(QStringLiteral("btnPrint"), QStringLiteral("打印[&P]"), nullptr);
    auto *printMenu = new QMenu(btnPrint);
    // Makes one closure per print mode; each passes the current window title at the moment it
    // runs.
    const auto print = [this](GridPrintAction action) {
        return [this, action] { PrintModuleGrid(*prnList, this, ModName, windowTitle(), action); };
    };
    item(printMenu, QStringLiteral("btnPrintPreview"), QStringLiteral("打印预览[&Y]"), print(GridPrintAction::Preview));
    item(printMenu, QStringLiteral("btnPrintAll"), QStringLiteral("直接打印[&P]"), print(GridPrintAction::Print));
    item(printMenu, QStringLiteral("btnPrintDesign"), QStringLiteral("打印设计[&D]"),
         print(GridPrintAction::PageSetup));
    btnPrint->setMenu(printMenu);
    btnPrint->setPopupMode(QToolButton::InstantPopup);
    barList->addSeparator();
    add(QStringLiteral("btnClose"), QStringLiteral("退出[&Q]"), nullptr);
    // btnClose is found again by its object name because add's returned pointer was not kept.
    connect(findChild<QToolButton *>(QStringLiteral("btnClose")), &QToolButton::clicked, this, &QWidget::close);

    pnlFind = new QGroupBox(this);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto *btnFind = new QPushButton(QStringLiteral("查询(&F)"), pnlFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->resize(75, 25);
    connect(btnFind, &QPushButton::clicked, this, &TfrmBaseList::btnFindClick);

    splTree = new QSplitter(this);
    splTree->setObjectName(QStringLiteral("splTree"));
    pnlTree = new TreeSelPanel(
        splTree, {{"SEL", QStringLiteral("选中")}, {"CODE", QStringLiteral("编号")}, {"NAME", QStringLiteral("名称")}});
    TreeList *lstTree = pnlTree->Tree();
    lstTree->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The loop variable expand is captured as a copy under a new name because C++17 lambdas cannot
    // capture structured bindings directly.
    for (const auto &[name, caption, expand] :
         {std::tuple{"btnExpand", "全部展开[&E]", true}, {"btnCollasp", "全部收缩[&C]", false}}) {
        auto *action = new QAction(QString::fromUtf8(caption), lstTree);
        action->setObjectName(QString::fromUtf8(name));
        connect(action, &QAction::triggered, this,
                [lstTree, expand = expand] { expand ? lstTree->expandAll() : lstTree->collapseAll(); });
        lstTree->addAction(action);
    }
    pnlTree->resize(201, pnlTree->height());
    grdData = new GridView(splTree);
    grdData->setObjectName(QStringLiteral("grdData"));
    // The list only shows: its rows change through the edit form.
    grdData->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Starts the tree at 201 pixels beside the grid; stretch factor 1 on the grid gives it all
    // extra width when the window grows.
    splTree->setSizes({201, 800});
    splTree->setStretchFactor(1, 1);

    pmuPri = new QMenu(this);
    pmuPri->setObjectName(QStringLiteral("pmuPri"));
    item(pmuPri, QStringLiteral("mnuCopy"), QStringLiteral("复制此用户权限[&C]"), [this] { mnuCopyClick(); });
    item(pmuPri, QStringLiteral("mnuPaste"), QStringLiteral("粘贴权限至此用户[&P]"), [this] { mnuPasteClick(); });
    // The privilege copy menu opens at the click point mapped from the viewport to screen
    // coordinates. Its entries are visible only on the operator list (see SetOpe).
    grdData->Table()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdData->Table(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmuPri->popup(grdData->Table()->viewport()->mapToGlobal(at)); });
    // A double click goes through btnEditClick, so it is subject to the same new/edit right check.
    connect(grdData->Table(), &QAbstractItemView::doubleClicked, this, &TfrmBaseList::btnEditClick);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(barList);
    layout->addWidget(pnlFind);
    layout->addWidget(splTree, 1);
}

void TfrmBaseList::MakeTreeData()
{
    // The tree re-runs the query when its ticks change only when Load reports success; otherwise
    // ticks have no effect on the list.
    if (pnlTree->Load(ModName, TreeMod, TreeModIDField))
        connect(pnlTree, &TreeSelPanel::Ticked, this, &TfrmBaseList::RunQuery);
}

void TfrmBaseList::ShowOnBar(QToolButton *button, bool visible)
{
    // Works only on buttons made by add in BuildControls, since only they carry the "barAction"
    // property; hiding the button widget itself would not remove it from the tool bar.
    button->property("barAction").value<QAction *>()->setVisible(visible);
}

void TfrmBaseList::SetOpe()
{
    // The module name is compared case-insensitively, so "t_l_employ" also shows the copy and
    // paste entries.
    const bool employees = ModName.toUpper() == QLatin1String("T_L_EMPLOY");
    for (QAction *action : pmuPri->actions())
        action->setVisible(employees);
    ShowOnBar(btnOpe, false);
    ShowOnBar(btnOpe2, false);
    if (!LocateModule(ModName))
        return;
    // Each OPELIST text describes one operation button; a blank text leaves its button hidden.
    const QString text1 = ListModuleText(QStringLiteral("OPELIST1"));
    const QString text2 = ListModuleText(QStringLiteral("OPELIST2"));
    SetOpeButton(btnOpe, Pkg1, text1);
    SetOpeButton(btnOpe2, Pkg2, text2);
}

void TfrmBaseList::SetOpeButton(QToolButton *button, Pkg &ope, const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    // The parsed Pkg keeps the operation's settings. The Form value is stored as the tool tip, and
    // btnOpeClick reads the form class from there. ope is captured by reference, which holds
    // because it is Pkg1 or Pkg2, members that live as long as the form.
    ope.Expr(text);
    button->setText(ope.GetString(QStringLiteral("Caption")));
    button->setToolTip(ope.GetString(QStringLiteral("Form")));
    const QString image = OperationImage(ope.GetString(QStringLiteral("Image")));
    if (!image.isEmpty())
        button->setIcon(QIcon(image));
    ShowOnBar(button, true);
    connect(button, &QToolButton::clicked, this, [this, button, &ope] { btnOpeClick(button, ope); });
}

void TfrmBaseList::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // FormShow runs once, on the first show only, after the base class has handled the event;
    // later shows (such as returning to a tab) do not rebuild the find panel.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// A list that cannot read its module or its rows says why and closes, so
// that no empty window (or tab) stays behind.
void TfrmBaseList::FormShow()
{
    if (!LocateModule(ModName)) {
        ShowError(MissingModuleText(ModName));
        // The close is queued with a zero timer, so it runs after the show event has finished
        // instead of inside it.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    BuildFindPanel(ModName, pnlFind, false);
    WireFindPanel(pnlFind, this);
    if (!RunQuery()) {
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    // Operators without the SENSITIVE privilege lose the columns listed in AppInfo's SENSITIVE
    // value, removed after the rows have been read.
    if (!HasPrivilege(CurrentOperatorId(), QStringLiteral("SENSITIVE")))
        RemoveListedColumns(AppInfo.GetString(QStringLiteral("SENSITIVE")), grdData);
}

bool TfrmBaseList::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return TfrmBaseFormStyle::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    // FindLookupKey gets the key first; otherwise Return or Enter in a watched control runs the
    // query and is consumed, so it triggers nothing else.
    if (FindLookupKey(watched, key))
        return true;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        btnFindClick();
        return true;
    }
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

QList<ListFindValue> TfrmBaseList::FindValues() const
{
    return ListFindValues(pnlFind, ModName);
}

ListQuerySource TfrmBaseList::QuerySource()
{
    ListQuerySource source;
    source.module = ModName;
    source.view = View;
    source.viewColumns = CatalogueColumns(View);
    // The order and property texts come from the module row only when it is found; otherwise they
    // stay empty.
    if (LocateModule(ModName)) {
        source.orderBy = ListModuleText(QStringLiteral("ORDERBY"));
        source.property = ListModuleText(QStringLiteral("PROPERTY"));
    }
    // Records whether the dictionary has a PROPERTY column at all, separately from the value of
    // that column.
    source.dictionaryHasProperty = ModDictDB->GetDS()->FindField(QStringLiteral("PROPERTY")) >= 0;
    source.treeField = TreeModIDField;
    source.treeIds = pnlTree->TickedIds();
    source.finds = FindValues();
    source.userId = CurrentOperatorId();
    source.shopPri = AppInfo.GetString(QStringLiteral("ShopPri"));
    // Only the goods module consults its column dictionary. The flag becomes true if any row's
    // COL, trimmed and upper-cased, is SHOPPRI (for example " shoppri "), and stays true once set.
    if (DBPkg *goods = source.module == QLatin1String("T_L_GOODS") ? GetColumnDict(source.module) : nullptr) {
        DataSet *rows = goods->GetDS();
        for (int r = 0; r < rows->RecordCount(); ++r)
            source.goodsHaveShopPri =
                source.goodsHaveShopPri
                || rows->ValueAt(r, rows->FindField(QStringLiteral("COL"))).toString().trimmed().toUpper()
                       == QLatin1String("SHOPPRI");
    }
    return source;
}

ListQuery TfrmBaseList::MakeQueryString()
{
    return MakeListQuery(QuerySource());
}

bool TfrmBaseList::RunQuery()
{
    const ListQuery query = MakeQueryString();
    // When the query cannot be built, the data set is closed so the grid shows no stale rows. Only
    // a failed read keeps the earlier rows.
    if (!query.Ok()) {
        pData->GetDS()->Close();
        ShowError(query.error);
        return false;
    }
    return ReadRows(query.sql);
}

// The rows shown stay as they were when the read fails.
bool TfrmBaseList::ReadRows(const QString &sql)
{
    QString error;
    if (pData->DBSQL(sql, error))
        return true;
    // The server's error text is combined with the standard read-failure message.
    ShowError(ServerProtocol::FailureText(MSG_READFAIL, error));
    return false;
}

QString TfrmBaseList::CurrentId() const
{
    DataSet *rows = pData->GetDS();
    // Empty means no current row: the data set is closed or empty, or the view has no ID column.
    // Every row action treats empty as nothing to act on.
    return rows->Active() && !rows->IsEmpty() && rows->FindField(QStringLiteral("ID")) >= 0
               ? rows->FieldByName(QStringLiteral("ID")).AsString()
               : QString();
}

bool TfrmBaseList::OpenModal(const QString &className)
{
    try {
        ShowFormModal(className);
        return true;
    } catch (const std::exception &e) {
        // An exception thrown while opening the form is shown to the user, and false is returned.
        ShowError(QString::fromStdString(e.what()));
        return false;
    }
}

void TfrmBaseList::OpenEditForm(const QString &selId)
{
    // The request is written into Param before the form opens; an empty selId asks for a new
    // record. Without an EDITFORM value the generic TfrmBaseEdit is used, and the list is
    // refreshed only when the editor is accepted.
    RecordRequest{ModName, selId}.ToParam(Param);
    if (OpenModal(EditForm.isEmpty() ? QStringLiteral("TfrmBaseEdit") : EditForm) && ModalAccepted())
        pData->Refresh();
}

void TfrmBaseList::btnFindClick()
{
    RunQuery();
}

void TfrmBaseList::btnNewClick()
{
    if (AllowedOrWarned(ModuleRight::New(ModName)))
        OpenEditForm({});
}

void TfrmBaseList::btnEditClick()
{
    const QString id = CurrentId();
    // Edit on an empty list makes a new record, so it needs the new privilege.
    if (AllowedOrWarned(id.isEmpty() ? ModuleRight::New(ModName) : ModuleRight::Edit(ModName)))
        OpenEditForm(id);
}

void TfrmBaseList::btnDeleteClick()
{
    // The delete right is checked before the empty-list test, so a refusal is shown even on an
    // empty list.
    if (!AllowedOrWarned(ModuleRight::Delete(ModName)) || CurrentId().isEmpty())
        return;
    const QList<int> selected = grdData->SelectedRows();
    // For a multi-row selection, each selected row is made current in turn (SetRecNo is 1-based,
    // hence row + 1), and processing events lets the grid follow. Only ids that pass
    // CanDeleteRecord are collected. For example, with 5 selected and 3 deletable, the question
    // names 3, and if none are deletable nothing is deleted even after "yes". The cursor is left
    // on the last selected row.
    if (selected.size() > 1) {
        QStringList ids;
        for (int row : selected) {
            pData->GetDS()->SetRecNo(row + 1);
            QApplication::processEvents();
            if (CanDeleteRecord(ModName, CurrentId()))
                ids << CurrentId();
        }
        if (AskYesNo(QStringLiteral("经系统分析发现其中%1条可以删除，其余选中数据有引用，不能删除，确定执行删除操作？")
                         .arg(ids.size()),
                     QStringLiteral("提示"), BoxIcon::Warning)
            && !ids.isEmpty())
            DeleteIds(ids);
        return;
    }
    const QString id = CurrentId();
    if (!CanDeleteRecord(ModName, id)) {
        ShowWarning(QStringLiteral("数据有已被使用，不能删除！"));
        return;
    }
    if (AskYesNo(QStringLiteral("确定要删除此条数据？"), QStringLiteral("提示"), BoxIcon::Warning, true))
        DeleteIds({id});
}

void TfrmBaseList::DeleteIds(const QStringList &ids)
{
    // The module's CHILD text is passed into the batch alongside the ids. An empty batch is
    // reported as a failure with an empty server error.
    const QString child = LocateModule(ModName) ? ListModuleText(QStringLiteral("CHILD")) : QString();
    const QString batch = DeleteRowsBatch(ModName, child, ids);
    QString error;
    if (batch.isEmpty() || !WorkDB->doSQL(batch, error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("数据删除失败，请联系管理员！"), error));
        return;
    }
    pData->Refresh();
    // After a successful delete, lookup data of the module is refreshed as well, so other lookups
    // do not keep the removed rows.
    RefreshLookupData(ModName);
    ShowInfo(QStringLiteral("数据删除成功！"));
}

void TfrmBaseList::btnRefreshClick()
{
    // Re-reads with pData's SelfSQL instead of rebuilding from QuerySource, and keeps the rows if
    // the read fails.
    ReadRows(pData->SelfSQL);
}

void TfrmBaseList::btnImportClick()
{
    if (!AllowedOrWarned(ModuleRight::Import(ModName)))
        return;
    // The import form receives the module with an empty second field, and the list refreshes only
    // when the import is accepted.
    ExcelImportRequest{ModName, QString()}.ToParam(Param);
    if (OpenModal(QStringLiteral("TfrmF_ExcelImport")) && ModalAccepted())
        pData->Refresh();
}

void TfrmBaseList::btnExportClick()
{
    ExportModuleGrid(grdData, ModName, windowTitle());
}

void TfrmBaseList::btnOpeClick(QToolButton *button, Pkg &ope)
{
    if (CurrentId().isEmpty())
        return;
    DataSet *rows = pData->GetDS();
    // The operation form receives the current ID and NAME; NAME is empty when the view has no such
    // column.
    RowRequest{CurrentId(), rows->FindField(QStringLiteral("NAME")) >= 0
                                ? rows->FieldByName(QStringLiteral("NAME")).AsString()
                                : QString()}
        .ToParam(Param);
    const QString form = button->toolTip();
    // Without a privilege of its own the operation needs its form's.
    const QString priName = ope.GetString(QStringLiteral("PriName")).trimmed();
    // The right checked is the operation's PriName, or the form class when PriName is blank. A
    // NeedRefresh of "1" refreshes after any successful open, whether or not the form was
    // accepted.
    if (!AllowedOrWarned(priName.isEmpty() ? form : priName))
        return;
    if (OpenModal(form) && ope.GetString(QStringLiteral("NeedRefresh")) == QLatin1String("1"))
        pData->Refresh();
}

void TfrmBaseList::mnuCopyClick()
{
    if (CurrentId().isEmpty())
        return;
    // The copied operator's id and name are kept in Param, where mnuPasteClick reads them back.
    CopiedOperator{CurrentId(), pData->GetDS()->FieldByName(QStringLiteral("NAME")).AsString()}.ToParam(Param);
    ShowInfo(QStringLiteral("权限复制成功！"));
}

void TfrmBaseList::mnuPasteClick()
{
    const CopiedOperator copied = CopiedOperator::FromParam(Param);
    const QString id = CurrentId();
    // Nothing happens when nothing was copied, there is no current row, the target is the copied
    // operator itself, or the user-rights screen right is refused.
    if (copied.id.isEmpty() || id.isEmpty() || copied.id == id || !AllowedOrWarned(ScreenRight::kUserRights))
        return;
    if (!AskYesNo(QStringLiteral("确定要将粘贴来自【") + copied.name + QStringLiteral("】的权限？"),
                  QStringLiteral("提示"), BoxIcon::Warning))
        return;
    QString error;
    // Copies the privileges of copied.id onto the current operator id.
    if (WorkDB->doSQL(PastePrivilegesSql(id, copied.id), error))
        ShowInfo(QStringLiteral("权限粘贴成功！"));
    else
        ShowError(ServerProtocol::FailureText(QStringLiteral("权限粘贴失败："), error));
}
