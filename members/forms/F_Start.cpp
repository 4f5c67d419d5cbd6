/*
 * Lists members' opening balances in three tabs, one per OpeningKind, described by the pages array
 * in enum order. Each page gets a member filter, a goods filter when its table is per goods, a
 * read-only grid and a context menu of new, edit and delete. The toolbar imports and exports each
 * kind. A page's dataset is created only when its table is used, so the points page's data stays
 * null on databases without that table, and handlers check for it. Editors and imports are modal
 * forms opened by class name and fed through Param, and a grid is refreshed after them.
 */
#include "members/forms/F_Start.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/Forms.h"
#include "members/NewStartHandover.h"
#include "members/forms/F_StartPickBox.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/DictGrid.h"
#include "screens/GridExport.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_Start);

namespace {

// Reads the field from the dataset's current record; callers that need a row check RecordCount
// first.
QString FocusedValue(DBPkg *data, const QString &field)
{
    return data->GetDS()->FieldByName(field).AsString();
}

// The NAME of the query's first row; empty without one.
QString NameOf(const QString &sql)
{
    QString error;
    // A failed query is handled like an empty result, and its error text is dropped.
    if (!WorkDB->DBSQL(sql, error) || WorkDB->GetDS()->RecordCount() == 0)
        return {};
    return WorkDB->GetDS()->FieldByName(QStringLiteral("NAME")).AsString();
}

bool OpenModal(const QString &className)
{
    // A class name that is not registered shows the error and counts as not accepted; otherwise
    // the answer is whether the modal form was accepted.
    try {
        ShowFormModal(className);
    } catch (const ClassNotFoundError &error) {
        ShowError(QString::fromUtf8(error.what()));
        return false;
    }
    return ModalAccepted();
}

}   // namespace

// The pages must stay in the order Amount, Count, Points: the tab index is taken from
// int(OpeningKind::Points), and pAMT, pJC and pJF are read from pages[0], [1] and [2].
TfrmF_Start::TfrmF_Start(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_Start"), parent),
      pages{
          {{OpeningKind::Amount, QStringLiteral("Amt"), QStringLiteral("会员金额期初"),
            QStringLiteral("TfrmF_NewStart"), QStringLiteral("TfrmF_StartImport"), QStringLiteral("会员储值期初")},
           {OpeningKind::Count, QStringLiteral("JC"), QStringLiteral("会员计次商品期初"),
            QStringLiteral("TfrmF_NewStart1"), QStringLiteral("TfrmF_StartImport_JC"),
            QStringLiteral("会员计次商品期初")},
           {OpeningKind::Points, QStringLiteral("JF"), QStringLiteral("会员积分期初"),
            QStringLiteral("TfrmF_NewStart2"), QStringLiteral("TfrmF_StartImport_JF"), QStringLiteral("会员积分期初")}}}
{
    setWindowTitle(QStringLiteral("会员期初"));
    resize(900, 560);
    pgcStart = new QTabWidget(this);
    pgcStart->setObjectName(QStringLiteral("pgcStart"));
    // BuildPage fills each page's member, goods and grid in place; the data binding below needs
    // these grids to exist already.
    for (Page &page : pages)
        pgcStart->addTab(BuildPage(page), page.caption);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BuildToolBar());
    layout->addWidget(pgcStart, 1);
    ApplyFormLook(this);

    // Older databases have no points openings: no tab, no import or export.
    const bool withPoints = ObjectExists(OpeningTableOf(OpeningKind::Points).Table);
    // A skipped page keeps data null. Query, NewRow, EditRow and DeleteRow then return at once,
    // and Import skips its refresh.
    for (Page &page : pages)
        if (page.kind != OpeningKind::Points || withPoints) {
            // The dataset is bound to the page's grid and loaded straight away with the filters'
            // empty picks.
            page.data = CreateDictGrid(this, OpeningTableOf(page.kind).Table, page.grid);
            Query(page);
        }
    pgcStart->setTabVisible(int(OpeningKind::Points), withPoints);
    // These action names come from BuildToolBar's JF suffix, so the toolbar has to be built before
    // this lookup.
    for (const char *name : {"btnImportJF", "btnExportJF"})
        findChild<QAction *>(QLatin1String(name))->setVisible(withPoints);
    pgcStart->setCurrentIndex(0);
    // Where the points table is missing, pJF stays null.
    pAMT = pages[0].data;
    pJC = pages[1].data;
    pJF = pages[2].data;
}

QToolBar *TfrmF_Start::BuildToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("barTool"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each action is connected with this as context, so a triggered action cannot call into a
    // destroyed form.
    const auto add = [this, bar](const QString &name, const QString &caption, auto run) {
        QAction *action = bar->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, run);
    };
    // The captions are indexed like pages, so their three entries must keep the same order.
    const QStringList captions{QStringLiteral("金额"), QStringLiteral("计次"), QStringLiteral("积分")};
    for (int i = 0; i < int(pages.size()); ++i)
        add(QStringLiteral("btnImport") + pages[i].suffix,
            QStringLiteral("导入") + captions[i] + QStringLiteral("期初"), [this, i] { Import(pages[i]); });
    bar->addSeparator();
    for (int i = 0; i < int(pages.size()); ++i)
        add(QStringLiteral("btnExport") + pages[i].suffix,
            QStringLiteral("导出") + captions[i] + QStringLiteral("期初"),
            [this, i] { ExportGridToFile(pages[i].grid, pages[i].exportName); });
    bar->addSeparator();
    add(QStringLiteral("btnClose"), QStringLiteral("退出[&E]"), [this] { close(); });
    return bar;
}

QWidget *TfrmF_Start::BuildPage(Page &page)
{
    auto *widget = new QWidget(pgcStart);
    widget->setObjectName(QStringLiteral("tab") + page.suffix);
    auto *filters = new QHBoxLayout;
    page.member = OpeningPickBox(widget, QStringLiteral("edtClient") + page.suffix, QStringLiteral("T_L_CLIENT"));
    filters->addWidget(new QLabel(QStringLiteral("会员："), widget));
    filters->addWidget(page.member);
    if (OpeningTableOf(page.kind).PerGoods) {
        page.goods = OpeningPickBox(widget, QStringLiteral("edtGoods") + page.suffix, QStringLiteral("T_L_GOODS_JC"));
        filters->addWidget(new QLabel(QStringLiteral("计次商品："), widget));
        filters->addWidget(page.goods);
    }
    auto *find = new QPushButton(QStringLiteral("查询[&F]"), widget);
    find->setObjectName(QStringLiteral("btnFind") + page.suffix);
    // Capturing page by reference holds because page refers into the member std::array, whose
    // elements keep their place while the form lives.
    connect(find, &QPushButton::clicked, this, [this, &page] { Query(page); });
    filters->addWidget(find);
    filters->addStretch(1);

    page.grid = new GridView(widget);
    page.grid->setObjectName(QStringLiteral("grd") + page.suffix);
    // Grid cells cannot be edited; rows change only through the editor, import and delete.
    page.grid->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page.grid->Table()->setToolTip(QStringLiteral("右键更多功能……"));
    connect(page.grid->Table(), &QTableView::doubleClicked, this, [this, &page] { EditRow(page); });
    AddRowMenu(page);

    auto *column = new QVBoxLayout(widget);
    column->addLayout(filters);
    column->addWidget(page.grid, 1);
    return widget;
}

void TfrmF_Start::AddRowMenu(Page &page)
{
    QTableView *table = page.grid->Table();
    table->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto add = [this, table, &page](const QString &name, const QString &caption,
                                          void (TfrmF_Start::*run)(Page &)) {
        auto *action = new QAction(caption, table);
        action->setObjectName(name + page.suffix);
        connect(action, &QAction::triggered, this, [this, &page, run] { (this->*run)(page); });
        table->addAction(action);
    };
    add(QStringLiteral("mnuNew"), QStringLiteral("新增[&N]"), &TfrmF_Start::NewRow);
    add(QStringLiteral("mnuEdit"), QStringLiteral("编辑[&E]"), &TfrmF_Start::EditRow);
    add(QStringLiteral("mnuDelete"), QStringLiteral("删除[&D]"), &TfrmF_Start::DeleteRow);
}

void TfrmF_Start::Query(Page &page)
{
    if (!page.data)
        return;
    QString error;
    // Kinds without a goods filter pass an empty goods id.
    const QString sql = OpeningListSql(page.kind, page.member->PickedId(),
                                       page.goods ? page.goods->PickedId() : QString());
    if (!page.data->DBSQL(sql, error))
        ShowError(ServerProtocol::FailureText(MSG_READFAIL, error));
}

void TfrmF_Start::OpenEditor(const Page &page)
{
    // The grid is refreshed only when the editor was accepted; a cancel leaves the list as it was.
    if (OpenModal(page.editor))
        page.data->Refresh();
}

// A first opening is added from an empty list as well.
void TfrmF_Start::NewRow(Page &page)
{
    if (!page.data)
        return;
    // A default request is written to Param, while EditRow sets edit; the editor fills and locks
    // its fields only for an edit request.
    OpeningRequest().ToParam(Param, OpeningTableOf(page.kind));
    OpenEditor(page);
}

void TfrmF_Start::EditRow(Page &page)
{
    if (!page.data || page.data->GetDS()->RecordCount() == 0)
        return;
    const OpeningTable &table = OpeningTableOf(page.kind);
    OpeningRequest request;
    request.edit = true;
    request.memberId = FocusedValue(page.data, QStringLiteral("T_L_CLIENT_ID"));
    // Names come from separate lookups by id; a failed lookup hands over an empty name together
    // with the id.
    request.memberName = NameOf(MemberNameSql(request.memberId));
    // The value goes over as the text of the table's ValueColumn, and the editor parses it
    // according to its kind.
    request.value = FocusedValue(page.data, table.ValueColumn);
    if (table.PerGoods) {
        request.goodsId = FocusedValue(page.data, QStringLiteral("T_L_GOODS_JC_ID"));
        request.goodsName = NameOf(CountGoodsNameSql(request.goodsId));
    }
    request.ToParam(Param, table);
    OpenEditor(page);
}

void TfrmF_Start::DeleteRow(Page &page)
{
    // The question is asked only when the page has data and at least one row.
    if (!page.data || page.data->GetDS()->RecordCount() == 0
        || !AskYesNo(QStringLiteral("确定要执行删除操作？"), QStringLiteral("提示"), BoxIcon::Warning))
        return;
    QString error;
    // The row is deleted by its ID, and the grid is refreshed only after the delete succeeded.
    const QString sql = OpeningDeleteSql(page.kind, FocusedValue(page.data, QStringLiteral("ID")));
    if (!WorkDB->doSQL(sql, error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("操作失败，请联系管理员！"), error));
        return;
    }
    ShowInfo(QStringLiteral("操作成功！"));
    page.data->Refresh();
}

void TfrmF_Start::Import(Page &page)
{
    // The dialog's result is ignored: the grid is refreshed after any outcome, cancel included.
    OpenModal(page.import);
    if (page.data)
        page.data->Refresh();
}
