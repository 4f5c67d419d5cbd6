/*
 * Builds the menu controller: one tab per MenuSetPages entry, each with its own DBPkg and
 * GridView. Pages edited in place get a save button, a new-ID button where NewIdSql gives one, and
 * an Insert-key row append; the other pages get a side panel of line edits that follows the grid's
 * current row. PageOf indexes pages_ by the MenuSetPage value, so every page value must be below
 * the number of MenuSetPages entries. Panel saves go through SaveMenuRow, the action SQL or
 * SaveBarRow, and successful writes reload the page with Load. scratch_ runs the bar saves and the
 * creation-script query without touching any page's data set.
 */
#include "screens/forms/F_MenuSet.h"

#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/DictRows.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_MenuSet);

namespace {

// Width in pixels of each grid's row indicator, and the side of the square picture box on the bar
// pages.
constexpr int kIndicatorWidth = 40;
constexpr int kPictureBox = 48;

// Gives one visible column per configured column, in configuration order. Columns are read-only
// unless the page is edited in place, and the main page's HIDE column gets a check box.
GridLayout PageLayout(const MenuSetPageInfo &info)
{
    GridLayout layout;
    for (const MenuSetColumn &c : info.columns) {
        GridColumn column;
        column.fieldName = c.field;
        column.caption = c.caption;
        column.visible = true;
        column.readOnly = !info.editedInPlace;
        if (info.page == MenuSetPage::Main && c.field == QLatin1String("HIDE"))
            column.editor = ColumnEditor::CheckBox;
        // The order entry is appended before the column, so it records the index that column is
        // about to take: 0, 1, 2 and so on.
        layout.order << int(layout.columns.size());
        layout.columns << column;
    }
    return layout;
}

// Object name of the save button on each dictionary page; any kind not listed falls to the style
// button's name.
QString SaveButtonName(MenuSetPage kind)
{
    switch (kind) {
    case MenuSetPage::DdMod:
        return QStringLiteral("btnSaveDD_MOD");
    case MenuSetPage::DdCol:
        return QStringLiteral("btnSaveDD_COL");
    case MenuSetPage::DdEdit:
        return QStringLiteral("btnSaveDD_EDIT");
    case MenuSetPage::ListFind:
        return QStringLiteral("btnSaveDD_FIND");
    default:
        return QStringLiteral("btnSaveDD_STYLE");
    }
}

// Object name of the new-ID button; kinds not listed share the fourth name.
QString NewIdButtonName(MenuSetPage kind)
{
    switch (kind) {
    case MenuSetPage::DdCol:
        return QStringLiteral("btnNewID1");
    case MenuSetPage::DdEdit:
        return QStringLiteral("btnNEWID2");
    case MenuSetPage::ListFind:
        return QStringLiteral("btnNEWID3");
    default:
        return QStringLiteral("btnNEWID4");
    }
}

// The new and save buttons of a panel page.
QPair<QString, QString> PanelButtonNames(MenuSetPage kind)
{
    switch (kind) {
    case MenuSetPage::Main:
        return {QStringLiteral("btnNew"), QStringLiteral("btnEdit")};
    case MenuSetPage::HeadBar:
        return {QStringLiteral("btnNEW1"), QStringLiteral("btnEdit1")};
    case MenuSetPage::LeftBar:
        return {QStringLiteral("btnNEW2"), QStringLiteral("btnEDIT2")};
    default:
        return {QStringLiteral("btnNEW3"), QStringLiteral("btnEDIT3")};
    }
}

// The main page's CODE column is always labelled 编号：. Any other column takes its configured
// caption plus a full-width colon, and a column not in the configuration shows its bare name.
QString PanelLabel(const MenuSetPageInfo &info, const QString &column)
{
    if (info.page == MenuSetPage::Main && column == QLatin1String("CODE"))
        return QStringLiteral("编号：");
    for (const MenuSetColumn &c : info.columns)
        if (c.field == column)
            return c.caption + QStringLiteral("：");
    return column;
}

bool IsBar(MenuSetPage kind)
{
    return kind == MenuSetPage::HeadBar || kind == MenuSetPage::LeftBar;
}

// Re-encodes the loaded image as PNG into an in-memory buffer; these are the bytes kept in the
// page's png field.
QByteArray PngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}   // namespace

TfrmF_MenuSet::TfrmF_MenuSet(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_MenuSet"), parent)
{
    setWindowTitle(QStringLiteral("菜单控制器"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    resize(1000, 640);
    // A second connection package used for bar saves and the creation-script query, so the page
    // data sets are left as they are.
    scratch_ = std::make_unique<DBPkg>(this);
    scratch_->SetConn(MainConn);

    auto *top = new QHBoxLayout;
    top->addWidget(
        Button(this, QStringLiteral("btnRefresh"), QStringLiteral("刷新缓存"), [this] { btnRefreshClick(); }));
    top->addWidget(Button(this, QStringLiteral("btnRefreshAll"), QStringLiteral("刷新所有数据"),
                          [this] { btnRefreshAllClick(); }));
    top->addStretch();

    // A single menu serves every grid; its delete works on the current tab's page, whichever grid
    // opened it.
    auto *popup = new QMenu(this);
    QAction *mnuDelete = popup->addAction(QStringLiteral("删除[&D]"));
    mnuDelete->setObjectName(QStringLiteral("mnuDelete"));
    connect(mnuDelete, &QAction::triggered, this, &TfrmF_MenuSet::DeleteCurrent);
    addAction(mnuDelete);

    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    // Sized once before the loop so PageOf can index every kind. The vector is not resized
    // anywhere else, which keeps the Page references captured in BuildPage's lambdas valid.
    pages_.resize(MenuSetPages().size());
    for (const MenuSetPageInfo &info : MenuSetPages()) {
        Page &page = PageOf(info.page);
        page.kind = info.page;
        page.data = std::make_unique<DBPkg>(this);
        page.data->SetConn(MainConn);
        pgcMain->addTab(BuildPage(page), info.caption);
        QTableView *table = page.grid->Table();
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(table, &QWidget::customContextMenuRequested, this,
                [popup, table](const QPoint &at) { popup->popup(table->viewport()->mapToGlobal(at)); });
        // Each page runs its query as soon as its tab is built; a failing query shows an error and
        // leaves that page unloaded.
        Load(page);
    }
    pgcMain->setCurrentIndex(0);

    auto *box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addWidget(pgcMain);
    ApplyFormLook(this);
}

TfrmF_MenuSet::~TfrmF_MenuSet() = default;

QPushButton *TfrmF_MenuSet::Button(QWidget *owner, const QString &name, const QString &text,
                                   std::function<void()> action)
{
    auto *button = new QPushButton(text, owner);
    button->setObjectName(name);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, std::move(action));
    return button;
}

QWidget *TfrmF_MenuSet::BuildPage(Page &page)
{
    const MenuSetPageInfo &info = PageInfo(page.kind);
    auto *tab = new QWidget;
    tab->setObjectName(info.tabName);
    page.grid = new GridView(tab);
    // The grid's name is the tab name with its first three characters dropped and "grd" in front,
    // e.g. "tabMod" gives "grdMod".
    page.grid->setObjectName(QStringLiteral("grd") + info.tabName.mid(3));
    page.grid->SetModel(page.data->ds);
    page.grid->SetLayout(PageLayout(info));
    page.grid->ShowFilterRow(true);
    page.grid->Table()->verticalHeader()->setFixedWidth(kIndicatorWidth);
    // Every current-row change refreshes the side panel; &page points into pages_, which stays in
    // place after the constructor's resize.
    connect(page.data->qry, &DataSet::CurrentChanged, this, [this, &page] { FillPanel(page); });
    if (info.editedInPlace) {
        auto *box = new QVBoxLayout(tab);
        box->addWidget(page.grid, 1);
        box->addWidget(BuildDictButtons(page));
        // Only in-place pages get the key filter that turns Insert into a row append.
        page.grid->Table()->installEventFilter(this);
        return tab;
    }
    // Panel pages change rows only through the side panel, so the grid itself never enters edit
    // mode.
    page.grid->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *box = new QHBoxLayout(tab);
    box->addWidget(page.grid, 1);
    box->addWidget(BuildPanel(page));
    return tab;
}

QWidget *TfrmF_MenuSet::BuildPanel(Page &page)
{
    const MenuSetPageInfo &info = PageInfo(page.kind);
    auto *panel = new QGroupBox(QStringLiteral("新增/编辑菜单"));
    auto *form = new QFormLayout(panel);
    for (const QString &column : PanelColumns(page.kind)) {
        auto *edit = new QLineEdit(panel);
        edit->setObjectName(PanelBoxName(page.kind, column));
        form->addRow(PanelLabel(info, column), edit);
    }
    if (IsBar(page.kind)) {
        // The head bar's widget names take no suffix and the left bar's end in 2, e.g. imgPIC
        // versus imgPIC2.
        const QString digit = page.kind == MenuSetPage::HeadBar ? QString() : QStringLiteral("2");
        page.picture = new QLabel(panel);
        page.picture->setObjectName(QStringLiteral("imgPIC") + digit);
        page.picture->setFixedSize(kPictureBox, kPictureBox);
        page.picture->setFrameShape(QFrame::Box);
        page.picture->setAlignment(Qt::AlignCenter);
        form->addRow(PanelLabel(info, QStringLiteral("PIC")), page.picture);
        const MenuSetPage kind = page.kind;
        form->addRow(Button(panel, QStringLiteral("btnSelImg") + digit, QStringLiteral("选择图片(24*24)"),
                            [this, kind] { SelectPicture(kind); }));
    }
    const auto names = PanelButtonNames(page.kind);
    const MenuSetPage kind = page.kind;
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button(panel, names.first, QStringLiteral("新增"), [this, kind] { SavePanel(kind, true); }));
    buttons->addWidget(Button(panel, names.second, QStringLiteral("保存"), [this, kind] { SavePanel(kind, false); }));
    form->addRow(buttons);
    return panel;
}

QWidget *TfrmF_MenuSet::BuildDictButtons(Page &page)
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    const MenuSetPage kind = page.kind;
    row->addWidget(Button(bar, SaveButtonName(kind), QStringLiteral("保存"), [this, kind] { SaveDict(kind); }));
    // The new-ID button is added only when NewIdSql gives a statement for this kind.
    if (!NewIdSql(kind).isEmpty())
        row->addWidget(
            Button(bar, NewIdButtonName(kind), QStringLiteral("生成新ID"), [this, kind] { MakeNewIds(kind); }));
    if (kind == MenuSetPage::DdCol) {
        row->addWidget(
            Button(bar, QStringLiteral("btnSQL"), QStringLiteral("生成创建脚本"), [this] { btnSQLClick(); }));
        // mmo1 is created only on the DdCol page, next to the script button that is its only user.
        mmo1 = new QPlainTextEdit(bar);
        mmo1->setObjectName(QStringLiteral("mmo1"));
        mmo1->setReadOnly(true);
        mmo1->setMaximumHeight(120);
        row->addWidget(mmo1, 1);
    } else {
        row->addStretch();
    }
    return bar;
}

// Insert in a dictionary grid appends a row.
bool TfrmF_MenuSet::eventFilter(QObject *watched, QEvent *event)
{
    // Other events and keys go to the base filter. Insert is consumed only on an in-place grid
    // whose data set is active; otherwise it passes on too.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Insert)
        return TfrmBaseFormStyle::eventFilter(watched, event);
    for (Page &page : pages_)
        if (page.grid->Table() == watched && page.data->qry->Active()) {
            AppendDictRow(*page.data->qry, page.kind);
            return true;
        }
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

void TfrmF_MenuSet::Load(Page &page)
{
    QString error;
    // On a failed query the panel keeps its previous contents and the error is shown.
    if (!page.data->DBSQL(PageInfo(page.kind).query, error)) {
        ShowError(error, QStringLiteral("错误"));
        return;
    }
    FillPanel(page);
}

// The panel's boxes from the current row; an empty picture empties the box.
void TfrmF_MenuSet::FillPanel(Page &page)
{
    const DataSet &rows = *page.data->qry;
    // Applies to panel pages only. Nothing is cleared for an inactive or empty set, so the boxes
    // keep their last texts.
    if (PageInfo(page.kind).editedInPlace || !rows.Active() || rows.IsEmpty())
        return;
    const DictRows current(rows);
    // RecNo counts from 1, while DictRows rows count from 0.
    const int row = rows.RecNo() - 1;
    for (const QString &column : PanelColumns(page.kind))
        if (auto *edit = findChild<QLineEdit *>(PanelBoxName(page.kind, column)))
            edit->setText(current.Text(row, column));
    // Only the bar pages have a picture box.
    if (page.picture)
        ShowPicture(page, current.Value(row, QStringLiteral("PIC")).toByteArray());
}

void TfrmF_MenuSet::ShowPicture(Page &page, const QByteArray &png)
{
    QPixmap pixmap;
    // Empty bytes and bytes Qt cannot decode both clear the stored png, so a later panel save
    // passes empty picture bytes.
    if (png.isEmpty() || !pixmap.loadFromData(png)) {
        page.png.clear();
        page.picture->clear();
        page.picture->setToolTip(QString());
        return;
    }
    page.png = png;
    page.picture->setPixmap(pixmap);
}

PanelValues TfrmF_MenuSet::PanelTexts(const Page &page) const
{
    PanelValues values;
    for (const QString &column : PanelColumns(page.kind))
        if (auto *edit = findChild<QLineEdit *>(PanelBoxName(page.kind, column)))
            values.insert(column, edit->text());
    return values;
}

QString TfrmF_MenuSet::CurrentId(const Page &page) const
{
    const DataSet &rows = *page.data->qry;
    if (!rows.Active() || rows.IsEmpty())
        return {};
    // Empty when there is no current row; SavePanel treats an empty id as no row to update.
    return DictRows(rows).Text(rows.RecNo() - 1, QStringLiteral("ID"));
}

void TfrmF_MenuSet::AfterSave(Page &page, const QString &id)
{
    Load(page);
    // Load can move the cursor, so an edited row is found again by its ID. A new row has no id
    // here, so the cursor stays where Load left it.
    if (!id.isEmpty() && page.data->qry->Active())
        page.data->qry->Locate(QStringLiteral("ID"), {id}, Qt::CaseInsensitive);
}

void TfrmF_MenuSet::SavePanel(MenuSetPage kind, bool asNew)
{
    Page &page = PageOf(kind);
    // A new row passes an empty id. An edit save with no current row returns without doing
    // anything.
    const QString id = asNew ? QString() : CurrentId(page);
    if (!asNew && id.isEmpty())
        return;
    const PanelValues values = PanelTexts(page);
    // PanelRefusal judges the typed values before any write; a non-empty refusal is shown and
    // nothing is saved.
    const QString refusal = PanelRefusal(kind, values);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    QString error;
    bool saved = false;
    // Main and Action rows are written through WorkDB. The bar rows go through scratch_ and also
    // carry the picture bytes from page.png.
    if (kind == MenuSetPage::Main)
        saved = SaveMenuRow(*WorkDB, values, id, error);
    else if (kind == MenuSetPage::Action)
        saved = WorkDB->doSQL(ActionSaveSql(values, id), error);
    else
        saved = SaveBarRow(*scratch_, kind, values, page.png, id, error);
    if (!saved) {
        ShowError(error, QStringLiteral("错误"));
        return;
    }
    // Only the bar pages confirm a successful save with a message.
    if (IsBar(kind))
        ShowInfo(QStringLiteral("操作成功！"), QStringLiteral("提示"));
    AfterSave(page, id);
}

void TfrmF_MenuSet::SelectPicture(MenuSetPage kind)
{
    Page &page = PageOf(kind);
    QFileDialog dialog(this, QStringLiteral("选择图片(24*24)"), QString(), QStringLiteral("PNG图片 (*.png)"));
    dialog.setObjectName(QStringLiteral("dlgOpenPic"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    // The PNG format is forced, so a file that is not PNG, or cannot be read, gives a null image.
    const QImage image(path, "PNG");
    if (image.isNull()) {
        ShowError(QStringLiteral("图片读取失败：") + path, QStringLiteral("错误"));
        return;
    }
    // Nothing is written yet; the bytes wait in page.png until the next panel save.
    ShowPicture(page, PngBytes(image));
    page.picture->setToolTip(path);
}

void TfrmF_MenuSet::SaveDict(MenuSetPage kind)
{
    Page &page = PageOf(kind);
    const MenuSetPageInfo &info = PageInfo(kind);
    QString error;
    // Ends any pending grid edit before SaveData, so the row still being typed in is included.
    page.data->qry->CheckBrowseMode();
    if (!page.data->SaveData(info.table, info.keyField, error)) {
        ShowError(error, QStringLiteral("错误"));
        return;
    }
    ShowInfo(QStringLiteral("保存成功"), QStringLiteral("提示"));
}

void TfrmF_MenuSet::MakeNewIds(MenuSetPage kind)
{
    QString error;
    // The new IDs come from one statement; the page is then reloaded so the grid shows them.
    if (!WorkDB->doSQL(NewIdSql(kind), error)) {
        ShowError(error, QStringLiteral("错误"));
        return;
    }
    Load(PageOf(kind));
    ShowInfo(QStringLiteral("操作成功！"), QStringLiteral("提示"));
}

void TfrmF_MenuSet::DeleteCurrent()
{
    // The tab index selects the page; tabs were added in MenuSetPages order, so the two match.
    Page &page = PageOf(MenuSetPages()[pgcMain->currentIndex()].page);
    // DeleteSql builds the statement from the current row; an empty result means there is nothing
    // to delete.
    const QString sql = DeleteSql(page.kind, *page.data->qry);
    if (sql.isEmpty())
        return;
    QString error;
    if (!WorkDB->doSQL(sql, error)) {
        ShowError(error, QStringLiteral("错误"));
        return;
    }
    Load(page);
}

void TfrmF_MenuSet::btnSQLClick()
{
    mmo1->clear();
    const DataSet &rows = *PageOf(MenuSetPage::DdCol).data->qry;
    if (!rows.Active() || rows.IsEmpty())
        return;
    // The module comes from the current DdCol row, and its columns are then queried through
    // scratch_ so the grid's set stays put.
    const QString module = DictRows(rows).Text(rows.RecNo() - 1, QStringLiteral("MOD"));
    QString error;
    if (!scratch_->DBSQL(ScriptColumnsQuery(module), error)) {
        ShowError(error, QStringLiteral("错误"));
        return;
    }
    mmo1->setPlainText(CreationScript(module, ScriptColumnsFrom(*scratch_->GetDS())));
}

void TfrmF_MenuSet::btnRefreshClick()
{
    // Refreshes only the dictionary caches; no page is reloaded.
    RefreshDictCaches();
}

void TfrmF_MenuSet::btnRefreshAllClick()
{
    // Reloads every page; each page that fails shows its own error box.
    for (Page &page : pages_)
        Load(page);
}
