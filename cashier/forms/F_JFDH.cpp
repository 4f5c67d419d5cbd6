/*
 * Exchanges a member's points for goods. The operator searches goods, adds them as lines to an
 * in-memory T_L_COSTJFD dataset, adjusts quantities by button or by typing in the grid, and saves
 * the whole exchange with one call. Each change of lines goes through a helper (AddExchangeGoods,
 * SetExchangeQty, FollowTypedQty, Delete) under a LinesEdit guard and ends with RefreshTotal,
 * which rewrites the points total from the lines. The editingLines_ flag those handlers share with
 * QtyEdited keeps the dataset's FieldChanged signal from re-entering while a handler edits.
 * btnOKClick checks member, lines, points, card, stock and password in that order before sending.
 */
#include "cashier/forms/F_JFDH.h"

#include "cashier/CardCheck.h"
#include "cashier/PointsExchange.h"
#include "cashier/QueryGoodsHandover.h"
#include "cashier/SaleNotices.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/InputClientPassHandover.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"
#include "report/forms/ReportNotices.h"
#include "screens/DictGrid.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_JFDH);

namespace {

// Module of the lines grid and its dictionary layout.
const QString kLinesModule = QStringLiteral("T_L_COSTJFD");

// A handler that edits the lines itself keeps the grid's change handler out.
class LinesEdit {
public:
    // Sets the flag for the guard's lifetime and clears it on every exit from the scope; guards do
    // not nest, since an inner one's destructor clears the flag while the outer is still alive.
    explicit LinesEdit(bool &flag) : flag_(flag) { flag_ = true; }
    ~LinesEdit() { flag_ = false; }
    LinesEdit(const LinesEdit &) = delete;
    LinesEdit &operator=(const LinesEdit &) = delete;

private:
    bool &flag_;
};

}   // namespace

TfrmF_JFDH::TfrmF_JFDH(QWidget *parent)
    : TMemberMoneyForm(QStringLiteral("frmF_JFDH"), QStringLiteral("积分兑换商品"),
                       {QStringLiteral("JFDH"), QStringLiteral("JFDH"), QStringLiteral("JFDHClientID"),
                        QStringLiteral("积分兑换失败，请联系管理员！"), QStringLiteral("恭喜，积分兑换成功！"), true},
                       parent)
{
    resize(760, 620);
    // Hides the base form's btnSelYeWuYuan button for this form.
    btnSelYeWuYuan->setVisible(false);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_JFDH::btnOKClick);
    // The entry panel is built first, then handed to the base form's BuildWindow.
    BuildWindow(BuildEntry());
    edtGoods->setFocus();
}

QWidget *TfrmF_JFDH::BuildEntry()
{
    auto *entry = new QWidget(this);
    const auto edit = [entry](const char *name) {
        auto *box = new QLineEdit(entry);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    edtGoods = edit("edtGoods");
    edtGoods->setToolTip(QStringLiteral("回车键直接查询（可用扫描枪直接扫入条码）"));
    edtQty = new WholeNumberEdit(entry);
    edtQty->setObjectName(QStringLiteral("edtQty"));
    // The quantity box allows 1 to kMostExchangeNumber.
    edtQty->SetRange(1, kMostExchangeNumber);
    edtQty->SetValue(1);
    edtDHJF = edit("edtDHJF");
    // Read-only; only RefreshTotal writes the total.
    edtDHJF->setReadOnly(true);
    edtDHJF->setText(QStringLiteral("0"));
    edtCREATEDATE = edit("edtCREATEDATE");
    edtCREATEDATE->setReadOnly(true);
    // Shows when the form opened; this value is not part of the ExchangeCall built at save.
    edtCREATEDATE->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    edtREMARK = edit("edtREMARK");
    QPushButton *btnQuery = DialogButton(entry, QStringLiteral("btnQuery"), QStringLiteral("查询(F3)"));
    QPushButton *btnQty = DialogButton(entry, QStringLiteral("btnQty"), QStringLiteral("修改数量(F4)"));
    QPushButton *btnDelete = DialogButton(entry, QStringLiteral("btnDelete"), QStringLiteral("删除选中行(DEL)"));
    grdData = new GridView(entry);
    grdData->setObjectName(QStringLiteral("grdData"));
    pDataD = CreateDictGrid(this, kLinesModule, grdData);
    pDataD->SetConn(MainConn);
    QString error;
    // A condition that matches no row gives an empty dataset with the table's columns, ready for
    // lines to be appended.
    if (!pDataD->DBSQL(QStringLiteral("select * from T_L_COSTJFD where 1=2"), error))
        ShowError(error);
    // FieldChanged also fires for edits the handlers make; QtyEdited filters by the flag and the
    // field.
    connect(pDataD->GetDS(), &DataSet::FieldChanged, this, &TfrmF_JFDH::QtyEdited);
    auto *popup = new QMenu(grdData);
    popup->addAction(QStringLiteral("删除选中行[&D]"), this, &TfrmF_JFDH::btnDeleteClick);
    grdData->Table()->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the click point, mapped from viewport to screen coordinates.
    connect(grdData->Table(), &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &at) { popup->exec(grdData->Table()->viewport()->mapToGlobal(at)); });

    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("输入商品编码/名称/条码："), entry));
    search->addWidget(edtGoods, 1);
    search->addWidget(btnQuery);
    search->addWidget(new QLabel(QStringLiteral("修改选中行数量："), entry));
    search->addWidget(edtQty);
    search->addWidget(btnQty);
    search->addWidget(btnDelete);
    auto *footer = new QFormLayout;
    footer->addRow(QStringLiteral("兑换积分："), edtDHJF);
    footer->addRow(QStringLiteral("兑换时间："), edtCREATEDATE);
    footer->addRow(QStringLiteral("备    注："), edtREMARK);
    auto *layout = new QVBoxLayout(entry);
    layout->addLayout(search);
    layout->addWidget(grdData, 1);
    layout->addLayout(footer);

    connect(btnQuery, &QPushButton::clicked, this, &TfrmF_JFDH::btnQueryClick);
    connect(edtGoods, &QLineEdit::returnPressed, this, &TfrmF_JFDH::btnQueryClick);
    connect(btnQty, &QPushButton::clicked, this, &TfrmF_JFDH::btnQtyClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmF_JFDH::btnDeleteClick);
    // Enter in the total or remark box presses OK.
    connect(edtDHJF, &QLineEdit::returnPressed, btnOK, &QPushButton::click);
    connect(edtREMARK, &QLineEdit::returnPressed, btnOK, &QPushButton::click);
    return entry;
}

void TfrmF_JFDH::keyPressEvent(QKeyEvent *event)
{
    // Keys a focused child consumes, such as Delete in a line edit, do not reach this handler.
    switch (event->key()) {
    case Qt::Key_F3:
        btnQueryClick();
        return;
    case Qt::Key_F4:
        btnQtyClick();
        return;
    case Qt::Key_Delete:
        btnDeleteClick();
        return;
    default:
        TMemberMoneyForm::keyPressEvent(event);
    }
}

void TfrmF_JFDH::FocusAfterReadCard()
{
    edtGoods->setFocus();
}

void TfrmF_JFDH::btnQueryClick()
{
    const QString text = edtGoods->text();
    QString error;
    // A failed search returns without a message.
    if (!WorkDB->DBSQL(ExchangeSearchSql(text), error))
        return;
    // Exactly one match is added directly; no match or several open the picker with the typed
    // text.
    if (WorkDB->GetDS()->RecordCount() == 1) {
        AddGoods(WorkDB->GetDS()->FieldByName(QStringLiteral("ID")).AsString());
        return;
    }
    PickGoods(text);
}

// Several goods picked come back joined by ",": each is added.
void TfrmF_JFDH::PickGoods(const QString &text)
{
    // The picker opens 3 pixels below the goods box.
    const QPoint below = edtGoods->mapToGlobal(QPoint(0, edtGoods->height() + 3));
    const std::optional<QStringList> picked = OpenGoodsPicker({text, below, std::nullopt, true});
    // A cancelled picker adds nothing.
    if (!picked)
        return;
    for (const QString &id : *picked)
        AddGoods(id);
}

void TfrmF_JFDH::AddGoods(const QString &goodsId)
{
    QString error;
    // Each id is read again from VIW_SELGOODS; an unknown id or a failed read adds nothing and
    // shows nothing.
    if (!WorkDB->DBSQL(QStringLiteral("select * from VIW_SELGOODS where ID=") + QuotedStr(goodsId), error)
        || WorkDB->GetDS()->IsEmpty())
        return;
    // Points per unit, rounded to a whole number; the refusal text is built from it.
    const qint64 dhjf = qRound64(WorkDB->GetDS()->FieldByName(QStringLiteral("DHJF")).AsFloat());
    bool added = false;
    {
        const LinesEdit editing(editingLines_);
        added = AddExchangeGoods(*pDataD->GetDS(), goodsId, dhjf, NewRecordId());
    }
    if (!added)
        return ShowWarning(ExchangeQtyRefusal(dhjf));
    // The search box is cleared only after a success, so refused text stays for retyping.
    edtGoods->clear();
    RefreshTotal();
}

void TfrmF_JFDH::btnQtyClick()
{
    const qint64 qty = edtQty->Value();
    if (qty <= 0) {
        ShowWarning(QStringLiteral("请输入正确的数量！"));
        edtQty->setFocus();
        return;
    }
    DataSet *lines = pDataD->GetDS();
    if (!lines->Active() || lines->IsEmpty())
        return;
    bool set = false;
    {
        const LinesEdit editing(editingLines_);
        // The new quantity goes to the current line.
        set = SetExchangeQty(*lines, qty);
        // Posting inside the guard keeps any field change it signals out of QtyEdited.
        if (set)
            lines->Post();
    }
    if (!set) {
        // The refusal quotes the current line's points per unit.
        ShowWarning(ExchangeQtyRefusal(qRound64(lines->FieldByName(QStringLiteral("DHJF")).AsFloat())));
        edtQty->setFocus();
        return;
    }
    RefreshTotal();
}

void TfrmF_JFDH::btnDeleteClick()
{
    DataSet *lines = pDataD->GetDS();
    if (!lines->Active() || lines->IsEmpty())
        return;
    {
        const LinesEdit editing(editingLines_);
        // Removes the current line.
        lines->Delete();
    }
    RefreshTotal();
}

// A QTY typed in the grid: its points follow, never below 0; a QTY whose
// points would pass their column is taken back aloud, once the cell is done.
void TfrmF_JFDH::QtyEdited(int field)
{
    DataSet *lines = pDataD->GetDS();
    // Only QTY edits made outside the handlers pass; the handlers' own writes are screened out by
    // the flag.
    if (editingLines_ || field != lines->FindField(QStringLiteral("QTY")))
        return;
    bool followed = false;
    {
        const LinesEdit editing(editingLines_);
        // FollowTypedQty rewrites the line under the guard, so its writes do not call back into
        // this method.
        followed = FollowTypedQty(*lines);
    }
    if (!followed) {
        const QString refusal = ExchangeQtyRefusal(qRound64(lines->FieldByName(QStringLiteral("DHJF")).AsFloat()));
        // Queued so the warning opens after the current signal returns, once the cell's edit is
        // done, not in the middle of the dataset's change.
        QMetaObject::invokeMethod(
            this, [refusal] { ShowWarning(refusal); }, Qt::QueuedConnection);
    }
    RefreshTotal();
}

void TfrmF_JFDH::RefreshTotal()
{
    // The total is recomputed from all lines each time, never accumulated.
    edtDHJF->setText(QString::number(ExchangeTotal(*pDataD->GetDS())));
}

void TfrmF_JFDH::btnOKClick()
{
    DataSet *lines = pDataD->GetDS();
    // Ends any edit in progress first, so a quantity still being typed is settled and counted in
    // the total.
    lines->CheckBrowseMode();
    const qint64 total = ExchangeTotal(*lines);
    if (!HasMember())
        return ShowWarning(QStringLiteral("请先读卡！"));
    if (!lines->Active() || lines->IsEmpty())
        return ShowWarning(QStringLiteral("请输入需兑换商品！"));
    // The member's JF column is compared as a number with the lines' total.
    if (Member(QStringLiteral("JF")).toDouble() < double(total))
        return ShowWarning(QStringLiteral("会员积分不足，不能兑换！"));
    if (!CheckCardId(MemberId(), LastErrMsg))
        return ShowWarning(LastErrMsg);
    // The stock check runs only when ZEROOUT is 1, against the shop's stock through WorkDB.
    if (AccOpt.GetInteger(QStringLiteral("ZEROOUT")) == 1) {
        const QString refusal = ExchangeStockRefusal(*lines, AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")), *WorkDB);
        if (!refusal.isEmpty()) {
            LastErrMsg = refusal;   // left where the card check above leaves its refusal
            return ShowWarning(refusal);
        }
    }
    // The password is asked last, only after every other check has passed.
    if (!PasswordAccepted())
        return;
    // One new id serves the call and the receipt and notices that follow.
    const QString id = NewRecordId();
    const ExchangeCall call{
        id,    MemberId(),       AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")), CurrentOperatorId(),
        total, edtREMARK->text()};
    QString error;
    // One SQL text built from the call and every line saves the exchange.
    if (!WorkDB->doSQL(ExchangeCallSql(call, *lines), error))
        return ShowError(ServerProtocol::FailureText(QStringLiteral("积分兑换失败，请联系管理员！"), error));
    Saved(id);
}

bool TfrmF_JFDH::PasswordAccepted()
{
    // A password is asked only when JFDHPass is 1.
    if (AccOpt.GetInteger(QStringLiteral("JFDHPass")) != 1)
        return true;
    // The exchange names no card: the dialog shows the one an earlier window left.
    return AskMemberPassword({MemberId(), std::nullopt});
}

void TfrmF_JFDH::Saved(const QString &id)
{
    ShowInfo(QStringLiteral("恭喜，积分兑换成功！"));
    WriteOperLog(3, QStringLiteral("用户进行了[") + windowTitle() + QStringLiteral("]操作，会员卡号为：[")
                        + Member(QStringLiteral("CODE")) + QStringLiteral("]"));
    // btnOK is disabled right after so a second press cannot send the exchange again.
    SetModalResult(mrOk);
    btnOK->setEnabled(false);
    const std::unique_ptr<SaleNotices> notices = MakeSaleNotices(*this);
    ShowReportOutcome(notices->PrintReceipt(id));
    notices->SendSms(id);
    notices->PushCloudNotice(QStringLiteral("JFDH"), id);
}
