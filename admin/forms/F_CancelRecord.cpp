/*
 * Builds one tab per row of VIW_T_DD_CANCEL, titled by LBL, each holding a read-only grid that a
 * dictionary grid of module MMOD fills with the row's MSQL query. The tabs are built on the first
 * show only. A right-click on the tab widget opens a menu whose single action exports the grid of
 * the current tab, named by that tab's caption.
 */
#include "admin/forms/F_CancelRecord.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "screens/DictGrid.h"
#include "screens/GridExport.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

#include <memory>

TESSVIK_REGISTER_FORM(TfrmF_CancelRecord);

TfrmF_CancelRecord::TfrmF_CancelRecord(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_CancelRecord"), parent)
{
    setWindowTitle(QStringLiteral("单据撤销统计表"));
    resize(900, 560);
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    auto *export_ = new QAction(QStringLiteral("导出[&E]"), this);
    export_->setObjectName(QStringLiteral("actEXPORT"));
    connect(export_, &QAction::triggered, this, &TfrmF_CancelRecord::ExportActiveTab);
    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("pmGrid"));
    popup->addAction(export_);
    // The position the signal gives is in pgcMain's own coordinates, so it is mapped to the screen
    // before the menu pops up.
    pgcMain->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pgcMain, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &at) { popup->popup(pgcMain->mapToGlobal(at)); });
    (new QVBoxLayout(this))->addWidget(pgcMain);
    ApplyFormLook(this);
}

void TfrmF_CancelRecord::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // Only the first show fills the tabs; a later show would otherwise add every tab a second
    // time.
    if (!filled_) {
        filled_ = true;
        FillTabs();
    }
}

void TfrmF_CancelRecord::FillTabs()
{
    DBPkg reports;
    reports.SetConn(MainConn);
    QString errorText;
    // When the view cannot be read, no tab is made, errorText is dropped and the window stays
    // empty.
    if (!reports.DBSQL(QStringLiteral("select * from VIW_T_DD_CANCEL"), errorText))
        return;
    DataSet *rows = reports.GetDS();
    // Tabs follow the view's row order; each row gives the caption LBL, the module MMOD and the
    // query MSQL.
    for (rows->First(); !rows->Eof(); rows->Next())
        AddTab(rows->FieldByName(QStringLiteral("LBL")).AsString(),
               rows->FieldByName(QStringLiteral("MMOD")).AsString(),
               rows->FieldByName(QStringLiteral("MSQL")).AsString());
}

void TfrmF_CancelRecord::AddTab(const QString &caption, const QString &module, const QString &query)
{
    auto *page = new QWidget;
    auto *group = new QGroupBox(QStringLiteral("主数据"), page);
    (new QVBoxLayout(page))->addWidget(group);
    auto *grid = new GridView(group);
    // Numbered from the tab count before addTab, so the first grid is grdData1, the second
    // grdData2.
    grid->setObjectName(QStringLiteral("grdData%1").arg(pgcMain->count() + 1));
    grid->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    (new QVBoxLayout(group))->addWidget(grid);
    pgcMain->addTab(page, caption);
    QString errorText;
    // A failing query leaves its tab in place with an empty grid; the error text is not shown.
    CreateDictGrid(this, module, grid)->DBSQL(query, errorText);
}

void TfrmF_CancelRecord::ExportActiveTab()
{
    // With no tab (empty or unreadable view) there is no current widget and nothing is exported;
    // otherwise the page's one GridView is found among its children.
    if (pgcMain->currentWidget())
        ExportGridToFile(pgcMain->currentWidget()->findChild<GridView *>(), pgcMain->tabText(pgcMain->currentIndex()));
}
