/*
 * Shows the goods found for the picker's input in a frameless table and hands back the picked
 * goods' IDs through Param, in the order they were picked. The constructor builds the grid from
 * kColumns and uses the request's pointsOnly flag to choose which price or points columns are
 * hidden, then Load fills the rows. FollowSelection and FollowTick mirror each other: the
 * selection drives the ticks and the red row numbers, and a tick drives the selection. The
 * following flag stops each of them from re-entering the other. Enter on the grid, a double click
 * or OK all end in btnOKClick, and the bottom panel drags the window.
 */
#include "cashier/forms/F_QueryGoods.h"

#include "cashier/GoodsQuery.h"
#include "cashier/QueryGoodsHandover.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWindow>

TESSVIK_REGISTER_FORM(TfrmF_QueryGoods);

namespace {

// Pairs a dataset field with its header caption; an entry's position in kColumns plus kFirstField
// is its grid column.
struct Column {
    const char *field;
    const char *caption;
};
// Column 0 is the tick of the row.
constexpr Column kColumns[] = {{"CODE", "编号"},     {"NAME", "名称"},      {"BARCODE", "条码"},
                               {"SPRICE", "销售价"}, {"DISCRATE", "折扣"},  {"BTEJIA", "启用会员价"},
                               {"TEJIA", "会员价"},  {"DHJF", "兑换需积分"}};
// Offset of the first data column, because grid column 0 holds the pick tick.
constexpr int kFirstField = 1;

// Returns the grid column of a field, e.g. "NAME" is entry 1 and so column 2; a field not in
// kColumns gives -1.
int ColumnOf(const char *field)
{
    for (int c = 0; c < int(std::size(kColumns)); ++c) {
        if (qstrcmp(kColumns[c].field, field) == 0)
            return c + kFirstField;
    }
    return -1;
}

// Data cells can be selected but not edited; the tick column sets its own flags instead.
QTableWidgetItem *ReadOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

}   // namespace

TfrmF_QueryGoods::TfrmF_QueryGoods(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_QueryGoods"), parent), pData(new DBPkg)
{
    setWindowTitle(QStringLiteral("查询商品"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The request read from Param gives the window's position and whether the list is of
    // points-exchange goods.
    const QueryGoodsRequest request = QueryGoodsRequest::FromParam(Param);
    move(request.at);
    resize(720, 360);
    grdData = new QTableWidget(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdData->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdData->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Eight data columns plus the tick column make nine.
    grdData->setColumnCount(int(std::size(kColumns)) + kFirstField);
    grdData->setHorizontalHeaderItem(0, new QTableWidgetItem(QString()));
    for (int c = 0; c < int(std::size(kColumns)); ++c)
        grdData->setHorizontalHeaderItem(c + kFirstField, new QTableWidgetItem(QString::fromUtf8(kColumns[c].caption)));
    grdData->setColumnWidth(0, 28);
    grdData->horizontalHeader()->setStretchLastSection(true);
    // The filter lets Enter on the grid act as OK.
    grdData->installEventFilter(this);
    // In points mode the discount and member-price columns are hidden and only the DHJF points
    // column shows; otherwise it is the reverse.
    for (const char *field : {"DISCRATE", "BTEJIA", "TEJIA"})
        grdData->setColumnHidden(ColumnOf(field), request.pointsOnly);
    grdData->setColumnHidden(ColumnOf("DHJF"), !request.pointsOnly);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    pnlBottom->setCursor(Qt::SizeAllCursor);
    // Filtered so that mouse presses on the panel drag the borderless window.
    pnlBottom->installEventFilter(this);
    auto *btnOK = DialogButton(pnlBottom, QStringLiteral("btnOK"), QStringLiteral("确定(&O)"));
    auto *btnCancel = DialogButton(pnlBottom, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    auto *bottom = new QHBoxLayout(pnlBottom);
    bottom->addStretch();
    bottom->addLayout(ButtonRow({btnOK, btnCancel}));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(grdData);
    layout->addWidget(pnlBottom);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_QueryGoods::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(grdData, &QTableWidget::cellDoubleClicked, this, &TfrmF_QueryGoods::btnOKClick);
    connect(grdData, &QTableWidget::itemSelectionChanged, this, &TfrmF_QueryGoods::FollowSelection);
    // cellChanged also fires when code sets items; FollowTick ignores those while following is
    // set.
    connect(grdData, &QTableWidget::cellChanged, this, &TfrmF_QueryGoods::FollowTick);
    pData->SetConn(MainConn);
    ApplyFormLook(this);
    Load();
}

TfrmF_QueryGoods::~TfrmF_QueryGoods()
{
    delete pData;
}

void TfrmF_QueryGoods::Load()
{
    QString error;
    // On a failed query the error is shown and no rows are filled.
    if (!pData->DBSQL(GoodsPickerSql(PickerInputFromParam()), error))
        return ShowError(ServerProtocol::FailureText(QStringLiteral("查询商品信息失败，请联系管理员！"), error));
    DataSet *rows = pData->GetDS();
    // Held true while filling, so the signals raised by setItem and setCheckState reach neither
    // FollowTick nor FollowSelection.
    following = true;
    grdData->setRowCount(rows->RecordCount());
    int row = 0;
    for (rows->First(); !rows->Eof(); rows->Next(), ++row) {
        auto *tick = new QTableWidgetItem;
        tick->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        tick->setCheckState(Qt::Unchecked);
        // The goods ID rides on the tick item's UserRole, and btnOKClick reads it from there.
        tick->setData(Qt::UserRole, rows->FieldByName(QStringLiteral("ID")).AsString());
        grdData->setItem(row, 0, tick);
        grdData->setVerticalHeaderItem(row, new QTableWidgetItem(QString::number(row + 1)));
        MarkRowNumber(row, false);
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            const QString value = rows->FieldByName(QLatin1String(kColumns[c].field)).AsString();
            // BTEJIA is shown as a check mark instead of text, checked only when the value trims
            // to "1"; without ItemIsUserCheckable the user cannot toggle it.
            auto *item = ReadOnlyItem(qstrcmp(kColumns[c].field, "BTEJIA") == 0 ? QString() : value);
            if (qstrcmp(kColumns[c].field, "BTEJIA") == 0)
                item->setCheckState(value.trimmed() == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
            grdData->setItem(row, c + kFirstField, item);
        }
    }
    following = false;
}

// Row numbers are centred; a picked row's number is bold and red.
void TfrmF_QueryGoods::MarkRowNumber(int row, bool isPicked)
{
    QTableWidgetItem *number = grdData->verticalHeaderItem(row);
    QFont font = number->font();
    font.setBold(isPicked);
    number->setFont(font);
    number->setTextAlignment(Qt::AlignCenter);
    number->setForeground(isPicked ? QBrush(Qt::red) : QBrush());
}

// The picked rows keep the order in which they were selected.
void TfrmF_QueryGoods::FollowSelection()
{
    if (following)
        return;
    following = true;
    QList<int> selected;
    for (const QModelIndex &index : grdData->selectionModel()->selectedRows())
        selected << index.row();
    std::sort(selected.begin(), selected.end());
    // Rows no longer selected drop out of picked, while rows still selected keep their place;
    // newly selected rows are appended in row order. E.g. picked {5,2} plus a new selection of row
    // 1 gives selected {1,2,5} and picked {5,2,1}.
    picked.removeIf([&selected](int row) { return !selected.contains(row); });
    for (int row : selected) {
        if (!picked.contains(row))
            picked << row;
    }
    // Every row's tick and number are redrawn from picked; following stays set, so these tick
    // changes don't come back through FollowTick.
    for (int row = 0; row < grdData->rowCount(); ++row) {
        grdData->item(row, 0)->setCheckState(picked.contains(row) ? Qt::Checked : Qt::Unchecked);
        MarkRowNumber(row, picked.contains(row));
    }
    following = false;
}

void TfrmF_QueryGoods::FollowTick(int row, int column)
{
    // Only the tick column matters, and only when the tick was not set from code.
    if (following || column != 0)
        return;
    const bool ticked = grdData->item(row, 0)->checkState() == Qt::Checked;
    // Ticking selects the whole row and unticking deselects it, without clearing other rows; the
    // itemSelectionChanged that follows updates picked through FollowSelection.
    grdData->selectionModel()->select(grdData->model()->index(row, 0),
                                      (ticked ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                          | QItemSelectionModel::Rows);
}

void TfrmF_QueryGoods::btnOKClick()
{
    if (grdData->rowCount() == 0)
        return;
    QStringList ids;
    // IDs are collected in picked order, not in row order.
    for (int row : picked) {
        QCoreApplication::processEvents();
        // NoUpdate moves the current cell without touching the selection, so picked stays as it is
        // while the loop walks it.
        grdData->setCurrentCell(row, 1, QItemSelectionModel::NoUpdate);
        ids << grdData->item(row, 0)->data(Qt::UserRole).toString();
    }
    // An empty picked list still closes with mrOk and an empty ID list.
    QueryGoodsPick{ids}.ToParam(Param);
    SetModalResult(mrOk);
}

bool TfrmF_QueryGoods::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grdData && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Both Return and the keypad Enter confirm; the key is consumed, so the table does not
        // also handle it.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnOKClick();
            return true;
        }
    }
    // Panel mouse events that DragByPanel handles go no further.
    if (watched == pnlBottom && DragByPanel(event))
        return true;
    return TfrmBaseFormStyle::eventFilter(watched, event);
}

// The bottom panel is the handle of the borderless window: the window
// system moves it where it can, else it follows the mouse.
bool TfrmF_QueryGoods::DragByPanel(QEvent *event)
{
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        dragFrom = mouse->globalPosition().toPoint();
        // When the window system takes over the move, dragFrom becomes (-1,-1) so the MouseMove
        // branch stays idle; otherwise the press point is kept for moving by hand.
        if (windowHandle() && windowHandle()->startSystemMove())
            dragFrom = QPoint(-1, -1);
        return true;
    }
    if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && dragFrom != QPoint(-1, -1)) {
        const QPoint now = mouse->globalPosition().toPoint();
        // Moves by the mouse delta, e.g. a press at (100,100) and then a move to (112,95) shift
        // the window by (12,-5).
        move(pos() + now - dragFrom);
        dragFrom = now;
        return true;
    }
    return false;
}
