/*
 * Lists members from view VIW_T_L_CLIENT_JFCLEAR, lets the operator tick rows in the SEL column,
 * and writes one new points value to every ticked member. The constructor first builds the
 * widgets. It then binds a DBPkg on MainConn to the view's column dictionary and the grid, moves
 * SEL to the front and makes it editable. RunQuery builds the SQL from the tree's ticked ids and
 * the find boxes, limited by the operator's ShopPri. btnOKClick runs one SaveClearJFSql statement
 * per ticked row on WorkDB and advances the progress bar. It then refreshes the data, names the
 * card codes that failed and writes the operation log.
 */
#include "members/forms/F_ClearJF.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "core/data/ServerProtocol.h"
#include "members/PointsClearing.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"
#include "screens/Binding.h"
#include "screens/DictGrid.h"
#include "screens/SelectionFields.h"
#include "screens/TreeSelPanel.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_ClearJF);

namespace {

// The column dictionary and the grid style are both keyed on this view. In kSel's column, the
// value 1 marks a ticked row.
const QString kView = QStringLiteral("VIW_T_L_CLIENT_JFCLEAR");
const QString kSel = QStringLiteral("SEL");

// Creates the widget under the given parent and sets its object name, so findChild and name
// lookups can reach it.
template <typename Editor> Editor *Named(QWidget *parent, const QString &name)
{
    auto *editor = new Editor(parent);
    editor->setObjectName(name);
    return editor;
}

// A blank box gives an empty string, so ClearJFQuery receives no bound instead of 0. Otherwise it
// gives the whole value as text, e.g. 500 becomes "500".
QString Bound(const WholeNumberEdit *box)
{
    return box->IsBlank() ? QString() : QString::number(box->Value());
}

}   // namespace

TfrmF_ClearJF::TfrmF_ClearJF(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_ClearJF"), parent)
{
    setWindowTitle(QStringLiteral("积分清零"));
    // The controls must exist before the data binding below, which uses grdData and pnlTree.
    BuildControls();
    ApplyFormLook(this);
    pData = new DBPkg(this);
    pData->SetConn(MainConn);
    pData->SetDD(GetColumnDict(kView));
    BuildSelectionFields(pData, true);
    BindGridView(pData, grdData);
    BuildGridColumns(pData, grdData, true);
    ApplyGridStyle(grdData, kView, false, true);
    // This runs after the columns are built from the dictionary; before that, SEL would not be
    // found and nothing would move.
    MoveTickColumnFirst();
    SetSelColumnEditable(grdData);
    // Ticking in the tree reruns the query only when the tree loaded for ModName; otherwise only
    // the find button queries.
    if (pnlTree->Load(ModName, TreeMod, TreeModIDField))
        connect(pnlTree, &TreeSelPanel::Ticked, this, &TfrmF_ClearJF::RunQuery);
    resize(900, 560);
}

void TfrmF_ClearJF::MoveTickColumnFirst()
{
    // The layout is copied, edited and set back. order holds column indices, so the SEL index is
    // removed wherever it stands and put first: with SEL at 2, [0,1,2,3] becomes [2,0,1,3].
    GridLayout layout = grdData->Layout();
    const int sel = layout.FindColumn(kSel);
    if (sel < 0)
        return;
    layout.order.removeAll(sel);
    layout.order.prepend(sel);
    grdData->SetLayout(layout);
}

void TfrmF_ClearJF::BuildControls()
{
    auto *split = Named<QSplitter>(this, QStringLiteral("splTree"));
    pnlTree = new TreeSelPanel(
        split, {{"SEL", QStringLiteral("选中")}, {"CODE", QStringLiteral("编号")}, {"NAME", QStringLiteral("名称")}});
    auto *right = new QWidget(split);
    grdData = Named<GridView>(right, QStringLiteral("grdData"));
    grdData->Table()->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Adds two context-menu actions on the grid table. Each applies its value to the highlighted
    // rows: 1 ticks them and 0 clears them.
    for (const auto &[name, caption, value] :
         {std::tuple{"mnuSel", "勾选当前选中行[&G]", 1}, {"mnuUnSel", "清除当前选中行[&Q]", 0}}) {
        auto *action = new QAction(QString::fromUtf8(caption), grdData->Table());
        action->setObjectName(QString::fromUtf8(name));
        // value = value copies the structured binding, because a C++17 lambda cannot capture a
        // structured binding directly.
        connect(action, &QAction::triggered, this, [this, value = value] { SetSelectedRows(value); });
        grdData->Table()->addAction(action);
    }
    auto *column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(BuildFindPanel());
    column->addWidget(grdData, 1);
    // Index 1 is the right pane, so extra width goes to the grid rather than to the tree.
    split->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(BuildBottom());
}

QWidget *TfrmF_ClearJF::BuildFindPanel()
{
    auto *panel = Named<QGroupBox>(nullptr, QStringLiteral("pnlFind"));
    auto *grid = new QHBoxLayout(panel);
    edtCODE = Named<QLineEdit>(panel, QStringLiteral("edtCODE"));
    edtName = Named<QLineEdit>(panel, QStringLiteral("edtName"));
    edtMOBILE = Named<QLineEdit>(panel, QStringLiteral("edtMOBILE"));
    edtBEGIN = Named<WholeNumberEdit>(panel, QStringLiteral("edtBEGIN"));
    edtEND = Named<WholeNumberEdit>(panel, QStringLiteral("edtEND"));
    // Both bounds start blank, so a query run before typing has no points range.
    edtBEGIN->clear();
    edtEND->clear();
    for (const auto &[caption, box] : {std::pair<const char *, QWidget *>{"卡号：", edtCODE},
                                       {"姓名：", edtName},
                                       {"手机：", edtMOBILE},
                                       {"积分：", edtBEGIN},
                                       {"至", edtEND}}) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), panel));
        grid->addWidget(box);
    }
    QPushButton *find = DialogButton(panel, QStringLiteral("btnFind"), QStringLiteral("查询[&F]"));
    grid->addWidget(find);
    connect(find, &QPushButton::clicked, this, &TfrmF_ClearJF::RunQuery);
    return panel;
}

QWidget *TfrmF_ClearJF::BuildBottom()
{
    auto *bottom = new QWidget(this);
    auto *row = new QHBoxLayout(bottom);
    row->addWidget(new QLabel(QStringLiteral("将所有选中会员的积分更新为："), bottom));
    edtJF = Named<WholeSpinBox>(bottom, QStringLiteral("edtJF"));
    // The new value is kept between 0 and 999999999, so a negative value cannot be entered.
    edtJF->setRange(0, 999999999);
    edtJF->setValue(0);
    row->addWidget(edtJF);
    prgBar = Named<QProgressBar>(bottom, QStringLiteral("prgBar"));
    prgBar->setValue(0);
    row->addWidget(prgBar, 1);
    QPushButton *all = DialogButton(bottom, QStringLiteral("btnSelAll"), QStringLiteral("全选[&A]"));
    QPushButton *none = DialogButton(bottom, QStringLiteral("btnUnSel"), QStringLiteral("全清[&Q]"));
    QPushButton *ok = DialogButton(bottom, QStringLiteral("btnOK"), QStringLiteral("确定[&O]"));
    QPushButton *cancel = DialogButton(bottom, QStringLiteral("btnCancel"), QStringLiteral("取消 [&C]"));
    for (QPushButton *button : {all, none, ok, cancel})
        row->addWidget(button);
    // Select-all and clear-all hand the whole dataset to SetAllSel with 1 or 0, unlike the context
    // menu, which works on highlighted rows.
    connect(all, &QPushButton::clicked, this, [this] { SetAllSel(pData->GetDS(), 1); });
    connect(none, &QPushButton::clicked, this, [this] { SetAllSel(pData->GetDS(), 0); });
    connect(ok, &QPushButton::clicked, this, &TfrmF_ClearJF::btnOKClick);
    // Only cancel closes the form; OK processes the rows and leaves the form open.
    connect(cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    return bottom;
}

ClearJFFind TfrmF_ClearJF::FindValues() const
{
    // This is aggregate initialisation, so the order must match ClearJFFind: ticked tree ids, card
    // code, name, mobile, lower points bound, upper points bound.
    return {pnlTree->TickedIds(), edtCODE->text(), edtName->text(), edtMOBILE->text(), Bound(edtBEGIN), Bound(edtEND)};
}

// Both the find button and a ticked type restrict the members to the
// operator's visible shops.
void TfrmF_ClearJF::RunQuery()
{
    // An invalid query only warns and keeps the current rows. A failed read closes the dataset so
    // no stale rows stay, and the fixed text is shown together with the server's error.
    const ListQuery query = ClearJFQuery(FindValues(), AppInfo.GetString(QStringLiteral("ShopPri")));
    if (!query.Ok()) {
        ShowWarning(query.error);
        return;
    }
    QString error;
    if (!pData->DBSQL(query.sql, error)) {
        pData->GetDS()->Close();
        ShowError(ServerProtocol::FailureText(QStringLiteral("数据读取失败，请联系管理员！"), error));
    }
}

void TfrmF_ClearJF::SetSelectedRows(int value)
{
    DataSet *rows = pData->GetDS();
    // SelectedRows is zero-based while SetRecNo is one-based, hence row + 1. Each row's edit is
    // posted by CheckBrowseMode before the cursor moves on.
    for (int row : grdData->SelectedRows()) {
        rows->SetRecNo(row + 1);
        QApplication::processEvents();
        SetFieldValue(rows, kSel, value);
        rows->CheckBrowseMode();
    }
}

QList<int> TfrmF_ClearJF::TickedRows() const
{
    QList<int> ticked;
    DataSet *rows = pData->GetDS();
    const int sel = rows->FindField(kSel);
    // Returns an empty list when the dataset is closed or has no SEL column. A row counts only
    // when SEL converts to exactly 1.
    for (int row = 0; rows->Active() && sel >= 0 && row < rows->RecordCount(); ++row)
        if (rows->ValueAt(row, sel).toInt() == 1)
            ticked << row;
    return ticked;
}

void TfrmF_ClearJF::btnOKClick()
{
    // Posts a pending SEL edit first, so a tick just clicked in the grid is counted.
    pData->GetDS()->CheckBrowseMode();
    const QList<int> ticked = TickedRows();
    if (ticked.isEmpty()) {
        ShowWarning(QStringLiteral("请选择待处理会员！"));
        return;
    }
    if (!AskOkCancel(QStringLiteral("确定将选中会员积分置为") + edtJF->text() + QStringLiteral("？"),
                     QStringLiteral("提示"), BoxIcon::Warning, true))
        return;
    // The bar's maximum is the number of ticked rows, e.g. 3. Each row advances it one step
    // whether its call succeeded or not, and it is reset to 0 afterwards.
    prgBar->setMaximum(int(ticked.size()));
    prgBar->setValue(0);
    DataSet *rows = pData->GetDS();
    const auto value = [rows](int row, const char *field) {
        return rows->ValueAt(row, rows->FindField(QString::fromUtf8(field)));
    };
    QStringList failed;
    for (int row : ticked) {
        // Each call gets a fresh record id, the row's ID, the login shop id, the current operator,
        // the row's JF value and the spin box's value.
        const ClearJFCall call{
            NewRecordId(),       value(row, "ID").toString(), AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")),
            CurrentOperatorId(), value(row, "JF").toDouble(), edtJF->value()};
        QString error;
        // A failed statement does not stop the loop; the row's CODE is collected and the remaining
        // rows are still processed.
        if (!WorkDB->doSQL(SaveClearJFSql(call), error))
            failed << value(row, "CODE").toString();
        prgBar->setValue(prgBar->value() + 1);
    }
    prgBar->setValue(0);
    // The data is refreshed after the loop whether or not any call failed.
    pData->Refresh();
    if (failed.isEmpty())
        ShowInfo(QStringLiteral("操作成功！"));
    else
        ShowError(QStringLiteral("以下卡号的会员积分未修改：") + failed.join(QStringLiteral("，")));
    // Written after every confirmed run, including runs where some or all rows failed; a cancelled
    // confirmation returns before this.
    WriteOperLog(3, QStringLiteral("用户进行了[") + windowTitle() + QStringLiteral("]操作]"));
}
