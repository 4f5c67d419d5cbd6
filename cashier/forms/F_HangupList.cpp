/*
 * Lists the shop's suspended sales in a table and lets the operator resume one or delete one. The
 * constructor builds the date filters, the show-all box and the grid, wires them, and loads at
 * once. LoadData builds a HangupListQuery from the shop id, the two optional moments, the show-all
 * flag and the member id in Param, runs it through pData, and ShowRows copies the resulting
 * dataset into the grid. btnCallClick and DeleteRow read the chosen row back from that same
 * dataset by row index, so grid rows and dataset records must stay in the same order. Choosing a
 * sale writes a SuspendedSalePick into Param and closes the form with mrOk.
 */
#include "cashier/forms/F_HangupList.h"

#include "cashier/GoodsCost.h"
#include "cashier/GoodsCostHandover.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/CardInputHandover.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_HangupList);

namespace {

// One grid column: the dataset field it shows and its header caption.
struct Column {
    const char *field;
    const char *caption;
};
// Entry order is the grid's column order; the last entry, OPE, holds the delete icon and its field
// is never read.
constexpr Column kColumns[] = {
    {"CODE", "卡号"},           {"NAME", "姓名"}, {"MOBILE", "手机"}, {"DISC", "描述"}, {"T_L_EMPLOY_NAME", "创建人"},
    {"CREATEDATE", "创建日期"}, {"OPE", "删除"}};
// Index of the last column, 6 for the seven entries; clicks in this column ask to delete the row.
constexpr int kDeleteColumn = int(std::size(kColumns)) - 1;
// The minimum of each date box; a box still at this moment counts as giving no bound.
const QDateTime kNoDate(QDate(2000, 1, 1), QTime(0, 0));

// A date and time box that shows nothing until a moment is chosen.
QDateTimeEdit *MomentBox(QWidget *owner, const char *name)
{
    auto *box = new QDateTimeEdit(owner);
    box->setObjectName(QLatin1String(name));
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    box->setCalendarPopup(true);
    box->setMinimumDateTime(kNoDate);
    // Qt shows the special value text whenever the box holds its minimum, so a blank appears until
    // a later moment is picked.
    box->setSpecialValueText(QStringLiteral(" "));
    // Starting at the minimum makes the box open blank.
    box->setDateTime(kNoDate);
    return box;
}

// The delete column shows its icon alone, in the middle of the cell.
class CentredIcon : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // With no text in the item, a top position plus centred alignment leaves the icon alone in
        // the middle of the cell.
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->decorationAlignment = Qt::AlignCenter;
    }
};

QDateTime Moment(const QDateTimeEdit *box)
{
    // A box left at kNoDate yields a null QDateTime, so the query gets no bound on that side; any
    // later moment is passed on as it is.
    return box->dateTime() > kNoDate ? box->dateTime() : QDateTime();
}

}   // namespace

TfrmF_HangupList::TfrmF_HangupList(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_HangupList"), parent), pData(new DBPkg)
{
    setWindowTitle(QStringLiteral("挂单单据列表"));
    pData->SetConn(MainConn);
    edtBeginDate = MomentBox(this, "edtBeginDate");
    edtEndDate = MomentBox(this, "edtEndDate");
    auto *btnFind = DialogButton(this, QStringLiteral("btnFind"), QStringLiteral("查询[&F]"));
    chkALL = new QCheckBox(QStringLiteral("显示全部会员挂单（默认只显示刷卡会员的挂单）"), this);
    chkALL->setObjectName(QStringLiteral("chkALL"));
    auto *btnCall = DialogButton(this, QStringLiteral("btnCall"), QStringLiteral("编辑[&O]"));
    auto *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消[&C]"));
    grdData = new QTableWidget(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->setToolTip(QStringLiteral("双击进行编辑"));
    grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdData->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdData->setSelectionMode(QAbstractItemView::SingleSelection);
    grdData->setColumnCount(int(std::size(kColumns)));
    for (int c = 0; c < int(std::size(kColumns)); ++c)
        grdData->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(kColumns[c].caption)));
    // Column 3 is the description column, which takes the spare width.
    grdData->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    grdData->setItemDelegateForColumn(kDeleteColumn, new CentredIcon(grdData));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("时间从："), this));
    top->addWidget(edtBeginDate);
    top->addWidget(new QLabel(QStringLiteral("至："), this));
    top->addWidget(edtEndDate);
    top->addWidget(btnFind);
    top->addWidget(chkALL);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addLayout(ButtonRow({btnCall, btnCancel}));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdData, 1);
    layout->addLayout(bottom);
    resize(860, 460);
    connect(btnFind, &QPushButton::clicked, this, &TfrmF_HangupList::LoadData);
    // Toggling the show-all box reloads at once, as the find button does.
    connect(chkALL, &QCheckBox::toggled, this, &TfrmF_HangupList::LoadData);
    connect(btnCall, &QPushButton::clicked, this, &TfrmF_HangupList::btnCallClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    // Double-click and the edit button share one handler, which uses the current row rather than
    // the clicked cell.
    connect(grdData, &QTableWidget::cellDoubleClicked, this, &TfrmF_HangupList::btnCallClick);
    // Every single click reaches DeleteRow; it acts only on clicks in the delete column.
    connect(grdData, &QTableWidget::cellClicked, this, &TfrmF_HangupList::DeleteRow);
    ApplyFormLook(this);
    // The first load runs with both date bounds empty.
    LoadData();
}

TfrmF_HangupList::~TfrmF_HangupList()
{
    delete pData;
}

void TfrmF_HangupList::LoadData()
{
    // The member id comes from the card answer in Param; the SQL built from these values decides
    // which rows come back.
    const HangupListQuery query{AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")), Moment(edtBeginDate),
                                Moment(edtEndDate), chkALL->isChecked(), CardAnswer::FromParam(Param).memberId};
    QString error;
    if (!pData->DBSQL(HangupListSql(query), error))
        return ShowError(ServerProtocol::FailureText(MSG_READFAIL, error));
    ShowRows();
}

void TfrmF_HangupList::ShowRows()
{
    DataSet *rows = pData->GetDS();
    // The row count is set first so setItem can fill rows in dataset order.
    grdData->setRowCount(rows->RecordCount());
    const QIcon remove = style()->standardIcon(QStyle::SP_DialogDiscardButton);
    int row = 0;
    // row counts the records visited, so after the loop it equals the number of rows shown.
    for (rows->First(); !rows->Eof(); rows->Next(), ++row) {
        for (int c = 0; c < kDeleteColumn; ++c)
            grdData->setItem(row, c,
                             new QTableWidgetItem(rows->FieldByName(QLatin1String(kColumns[c].field)).AsString()));
        // The delete cell holds the icon with empty text, drawn by CentredIcon.
        grdData->setItem(row, kDeleteColumn, new QTableWidgetItem(remove, QString()));
        auto *number = new QTableWidgetItem(QString::number(row + 1));
        number->setTextAlignment(Qt::AlignCenter);
        grdData->setVerticalHeaderItem(row, number);
    }
    // Selecting the first row lets the edit button work without a click; an empty result leaves
    // nothing selected.
    if (row > 0)
        grdData->selectRow(0);
}

QString TfrmF_HangupList::RowValue(int row, const char *field) const
{
    DataSet *rows = pData->GetDS();
    // Reads from the dataset by index rather than from grid items, so it also gives fields the
    // grid does not show, such as ID and T_L_CLIENT_ID.
    return rows->ValueAt(row, rows->FindField(QLatin1String(field))).toString();
}

void TfrmF_HangupList::btnCallClick()
{
    const int row = grdData->currentRow();
    if (pData->GetDS()->IsEmpty() || row < 0)
        return;
    // Ids are compared case-insensitively; a sale of another member is refused even when the
    // show-all box lists it.
    if (CardAnswer::FromParam(Param).memberId.toUpper() != RowValue(row, "T_L_CLIENT_ID").toUpper())
        return ShowWarning(QStringLiteral("所选挂单数据和扫描的会员信息不一致！"));
    // Only the sale's ID is handed back through Param for the caller to read after mrOk.
    SuspendedSalePick{RowValue(row, "ID")}.ToParam(Param);
    SetModalResult(mrOk);
}

void TfrmF_HangupList::DeleteRow(int row, int column)
{
    // Clicks in other columns and a cancelled confirmation do nothing.
    if (column != kDeleteColumn || !AskOkCancel(QStringLiteral("确定要删除此条挂单数据？")))
        return;
    QString error;
    // The delete runs through WorkDB, not pData; the reload keeps grid and dataset matched, and a
    // failure leaves the list unchanged with no message.
    if (WorkDB->doSQL(DeleteHangupSql(RowValue(row, "ID")), error))
        LoadData();
}
