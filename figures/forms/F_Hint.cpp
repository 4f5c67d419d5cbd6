/*
 * Shows one read-only grid per HintTabs entry in tabs, each filled by HintQuery for the current
 * shop. Only the first two grids get call and text icon columns. A click in either grid goes to
 * CellClicked, which lets ActionOfCell choose between a dial request and the modal SMS form, based
 * on the clicked column and the row's MOBILE value. The "not again today" box is loaded from
 * Config.ini through QuietToday when the form is built. It is written back through NotHintDayValue
 * on close, and both use the day given by the Today function.
 */
#include "figures/forms/F_Hint.h"

#include "core/data/Config.h"
#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "core/shell/PhoneHandover.h"
#include "core/shell/SmsHandover.h"
#include "figures/Hints.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/IconColumn.h"
#include "screens/DictGrid.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_Hint);

namespace {

const QString kConfig = QStringLiteral("Config.ini");

// Function-local static holding the day source, created on first use. SetToday replaces it for
// every later construction and close, so a fixed day set by a test also reaches forms that are
// already open.
std::function<QDate()> &Today()
{
    static std::function<QDate()> today = [] { return QDate::currentDate(); };
    return today;
}

// The action columns show their icons centred at the top of the cell.
void ShowActionIcons(GridView *grid, const QStyle *style)
{
    const Qt::Alignment top = Qt::AlignHCenter | Qt::AlignTop;
    ShowIconColumn(
        grid, QStringLiteral("DAIL"),
        [style](const QString &) { return style->standardIcon(QStyle::SP_DialogYesButton); }, top);
    ShowIconColumn(
        grid, QStringLiteral("SMS"),
        [style](const QString &) { return style->standardIcon(QStyle::SP_FileDialogDetailedView); }, top);
}

// Gives an empty string when the grid has no data set, the field is missing, or the row is outside
// 0..RecordCount-1. When the data set is null, column is -1, so the null pointer is never
// dereferenced.
QString RowText(GridView *grid, int row, const QString &field)
{
    DataSet *rows = grid->Data();
    const int column = rows ? rows->FindField(field) : -1;
    return column < 0 || row < 0 || row >= rows->RecordCount() ? QString() : rows->ValueAt(row, column).toString();
}

}   // namespace

void TfrmF_Hint::SetToday(std::function<QDate()> today)
{
    Today() = std::move(today);
}

TfrmF_Hint::TfrmF_Hint(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_Hint"), parent)
{
    setWindowTitle(QStringLiteral("会员提醒"));
    ApplyFormLook(this);
    pgcHint = new QTabWidget(this);
    pgcHint->setObjectName(QStringLiteral("pgcHint"));
    for (int i = 0; i < HintTabs().size(); ++i) {
        const HintTab &tab = HintTabs().at(i);
        auto *grid = new GridView(pgcHint);
        // Names run grdHint1, grdHint2 and so on, one past the tab index.
        grid->setObjectName(QStringLiteral("grdHint%1").arg(i + 1));
        grid->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->Table()->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Binds a data package for the tab's module to the grid before the query is run through
        // it.
        DBPkg *data = CreateDictGrid(this, QString::fromLatin1(tab.module), grid);
        data->DBSQL(HintQuery(tab, AppInfo.GetString(QStringLiteral("T_L_SHOP_ID"))), LastErrMsg);
        // Each tab's grid is kept at its own index, so grids_[0] and grids_[1] are the first two
        // tabs.
        grids_[i] = grid;
        pgcHint->addTab(grid, QString::fromUtf8(tab.caption));
    }
    // Only the first two tabs get the action icons and click handling; the other grids are display
    // only.
    for (GridView *grid : {grids_[0], grids_[1]}) {
        ShowActionIcons(grid, style());
        connect(grid->Table(), &QTableView::clicked, this,
                [this, grid](const QModelIndex &index) { CellClicked(grid, index); });
    }

    chkNotHint = new QCheckBox(QStringLiteral("今日不再提醒"), this);
    chkNotHint->setObjectName(QStringLiteral("chkNotHint"));
    // QuietToday compares the NotHintDay value stored in the Version section with today's date to
    // decide the initial tick.
    chkNotHint->setChecked(QuietToday(
        ReadIniString(kConfig, QStringLiteral("Version"), QStringLiteral("NotHintDay"), QString()), Today()()));
    auto *chkAutoWidth = new QCheckBox(QStringLiteral("自动列宽"), this);
    chkAutoWidth->setObjectName(QStringLiteral("chkAutoWidth"));
    connect(chkAutoWidth, &QCheckBox::clicked, this, &TfrmF_Hint::FitColumns);
    auto *btnSaveStyle = DialogButton(this, QStringLiteral("btnSaveStyle"), QStringLiteral("保存样式[&S]"));
    auto *btnExit = DialogButton(this, QStringLiteral("btnExit"), QStringLiteral("退出[&E]"));
    connect(btnSaveStyle, &QPushButton::clicked, this, &TfrmF_Hint::SaveStyle);
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    auto *bar = new QHBoxLayout;
    bar->addWidget(chkNotHint);
    bar->addWidget(chkAutoWidth);
    bar->addStretch();
    bar->addWidget(btnSaveStyle);
    bar->addWidget(btnExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pgcHint, 1);
    layout->addLayout(bar);
    resize(900, 520);
    pgcHint->setCurrentIndex(0);
}

TfrmF_Hint::~TfrmF_Hint() = default;

void TfrmF_Hint::CellClicked(GridView *grid, const QModelIndex &index)
{
    // Ignores clicks on invalid indexes and on view columns beyond the grid's own column list, so
    // Column() is only asked for an existing column.
    if (!index.isValid() || index.column() >= grid->ColumnCount())
        return;
    const QString mobile = RowText(grid, index.row(), QStringLiteral("MOBILE"));
    // The action depends on both the clicked column's field name and the row's mobile number.
    switch (ActionOfCell(grid->Column(index.column()).fieldName, mobile)) {
    case HintAction::Dial:
        RequestDial({mobile, RowText(grid, index.row(), QStringLiteral("ID"))});
        break;
    case HintAction::Text:
        // The request is written into the shared Param before the SMS form opens, because that
        // form reads it from there.
        SmsWindowRequest{mobile, true}.ToParam(Param);
        ShowFormModal(QStringLiteral("TfrmF_SmsSend"));
        break;
    case HintAction::None:
        break;
    }
}

void TfrmF_Hint::FitColumns()
{
    // Runs on each click of the auto width box; only the two action grids are resized.
    for (GridView *grid : {grids_[0], grids_[1]})
        grid->Table()->resizeColumnsToContents();
}

// The expiry list shares the birthday list's style.
void TfrmF_Hint::SaveStyle()
{
    // The style is saved from the first grid under the first tab's module, and the grids are
    // reloaded only when the save succeeds.
    const QString module = QString::fromLatin1(HintTabs().first().module);
    if (SaveGridStyle(grids_[0], module))
        ReloadGridStyles(module);
}

void TfrmF_Hint::closeEvent(QCloseEvent *event)
{
    // Written on every close, so unticking the box also replaces the stored day.
    WriteIniString(kConfig, QStringLiteral("Version"), QStringLiteral("NotHintDay"),
                   NotHintDayValue(chkNotHint->isChecked(), Today()()));
    TfrmBaseFormStyle::closeEvent(event);
}
