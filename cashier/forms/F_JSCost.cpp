/*
 * Runs the timed-item desk: lists the shop's current check-ins, checks members in, settles
 * check-outs, and cancels or annotates rows. pData holds the list, reloaded by LoadList on a
 * query, after each change and every minute through tmrRefresh; pClient holds the member of the
 * current row, reloaded by RowChanged whenever the current record changes outside a load. dialogs_
 * counts open dialogs through DialogOpen so that timed reloads wait while the operator is inside
 * one. pending_ keeps a check-out whose save failed, so the same row's next check-out resends the
 * same call instead of taking payment again.
 */
#include "cashier/forms/F_JSCost.h"

#include "cashier/CardCheck.h"
#include "cashier/CheckoutHandover.h"
#include "cashier/MoneyCalls.h"
#include "cashier/SaleNotices.h"
#include "cashier/SelGoodsHandover.h"
#include "cashier/forms/MemberPanel.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/MemberRow.h"
#include "core/data/ModuleRights.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/CardInputHandover.h"
#include "core/shell/Forms.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "report/forms/ReportNotices.h"
#include "screens/Binding.h"
#include "screens/DictGrid.h"
#include "screens/GridCommands.h"
#include "screens/GridExport.h"
#include "screens/InputHandover.h"

#include <QElapsedTimer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_JSCost);

namespace {

const QString kModule = QStringLiteral("VIW_T_L_COST_JS_NOW");
// Card business set before member cards are read.
const QString kBusinessCode = QStringLiteral("JSCOST");
// Call type of the checkout and of the cloud notice.
const QString kCallType = QStringLiteral("JSXF");
// One minute between timed reloads.
constexpr int kRefreshMs = 60 * 1000;
// A visit owes nothing within the second it began (the procedure's pricing);
// a second later it owes its first period.
constexpr qint64 kFirstDueMs = 1000;

// Counts one of the desk's dialogs while it is open.
class DialogOpen {
public:
    // Raises the count for the guard's lifetime, so every early return lowers it again.
    explicit DialogOpen(int &count) : count_(count) { ++count_; }
    ~DialogOpen() { --count_; }
    DialogOpen(const DialogOpen &) = delete;
    DialogOpen &operator=(const DialogOpen &) = delete;

private:
    int &count_;
};

QLineEdit *FilterEdit(QWidget *owner, QHBoxLayout *row, const QString &name, const QString &caption)
{
    row->addWidget(new QLabel(caption, owner));
    auto *edit = new QLineEdit(owner);
    edit->setObjectName(name);
    row->addWidget(edit);
    return edit;
}

// The sale a kept checkout was taken for.
QString SaleOf(const DeskRow &row)
{
    // Id, client, cost text and the row's current time joined by newlines; a kept check-out is
    // reused only when every part is equal, so a row whose cost has grown since is settled anew.
    return QStringList{row.id, row.clientId, row.cost.ToText(), row.nowDate.toString(Qt::ISODate)}.join(
        QLatin1Char('\n'));
}

}   // namespace

// pClient is parented to the form, which owns it.
TfrmF_JSCost::TfrmF_JSCost(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_JSCost"), parent), pClient(new DBPkg(this))
{
    setWindowTitle(QStringLiteral("计时项目消费"));
    resize(1100, 700);
    SetCardBusiness(kBusinessCode);
    pClient->SetConn(MainConn);
    // The notices object is made once and used by every save.
    notices_ = MakeSaleNotices(*this);
    grdData = new GridView(this);
    grdData->setObjectName(QStringLiteral("grdData"));
    grdData->Table()->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdData->Table()->setSelectionBehavior(QAbstractItemView::SelectRows);
    pData = CreateDictGrid(this, kModule, grdData);
    QGroupBox *member = BuildMemberPanel(this, pClient);
    // The member panel only shows pClient's columns and accepts no edits.
    SetControlsReadOnly(member, true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BuildFilters());
    layout->addWidget(grdData, 1);
    layout->addWidget(member);
    layout->addWidget(BuildButtons());
    BuildPopup();
    ApplyFormLook(this);
    // loading_ mutes the per-record signal during a load; LoadList calls RowChanged once
    // afterwards.
    connect(pData->GetDS(), &DataSet::CurrentChanged, this, [this] {
        if (!loading_)
            RowChanged();
    });
    // The first load runs before the timer starts.
    LoadList();
    tmrRefresh = new QTimer(this);
    tmrRefresh->setObjectName(QStringLiteral("tmrRefresh"));
    tmrRefresh->setInterval(kRefreshMs);
    connect(tmrRefresh, &QTimer::timeout, this, &TfrmF_JSCost::tmrRefreshTimer);
    tmrRefresh->start();
}

TfrmF_JSCost::~TfrmF_JSCost()
{
    // A failed save that was never resent is logged when the form closes.
    if (pending_.IsKept())
        LogError(pending_.GivenUpLine(windowTitle()));
}

QWidget *TfrmF_JSCost::BuildFilters()
{
    auto *filters = new QWidget(this);
    auto *row = new QHBoxLayout(filters);
    edtCODE1 = FilterEdit(filters, row, QStringLiteral("edtCODE1"), QStringLiteral("卡号："));
    edtNAME1 = FilterEdit(filters, row, QStringLiteral("edtNAME1"), QStringLiteral("姓名："));
    row->addWidget(new QLabel(QStringLiteral("项目："), filters));
    cbxITEM = new KeyedComboBox(filters);
    cbxITEM->setObjectName(QStringLiteral("cbxITEM"));
    cbxITEM->setMinimumWidth(150);
    // Items come from T_L_GOODS_JS, keyed by ID and shown by NAME.
    FillComboKeys(QStringLiteral("SELECT ID,CODE,NAME FROM T_L_GOODS_JS"), QStringLiteral("ID"), QStringLiteral("NAME"),
                  true, cbxITEM);
    row->addWidget(cbxITEM);
    QPushButton *btnQuery = DialogButton(this, QStringLiteral("btnQuery"), QStringLiteral("查询[&F]"));
    row->addWidget(btnQuery);
    row->addStretch(1);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmF_JSCost::LoadList);
    connect(edtCODE1, &QLineEdit::returnPressed, this, &TfrmF_JSCost::LoadList);
    connect(edtNAME1, &QLineEdit::returnPressed, this, &TfrmF_JSCost::LoadList);
    return filters;
}

QWidget *TfrmF_JSCost::BuildButtons()
{
    auto *buttons = new QWidget(this);
    // Makes a button and connects its click to the given member function.
    const auto add = [this](const char *name, const char *caption, void (TfrmF_JSCost::*run)()) {
        QPushButton *button = DialogButton(this, QLatin1String(name), QString::fromUtf8(caption));
        connect(button, &QPushButton::clicked, this, run);
        return static_cast<QWidget *>(button);
    };
    QPushButton *btnExit = DialogButton(this, QStringLiteral("btnExit"), QStringLiteral("退出[&Q]"));
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    QPushButton *btnExport = DialogButton(this, QStringLiteral("btnExport"), QStringLiteral("导出[&E]"));
    connect(btnExport, &QPushButton::clicked, this, [this] { ExportGridToFile(grdData, windowTitle()); });
    auto *row = new QHBoxLayout(buttons);
    row->addLayout(ButtonRow({add("btnIn", "进场消费[&I]", &TfrmF_JSCost::btnInClick),
                              add("btnOut", "出场结算[&O]", &TfrmF_JSCost::btnOutClick),
                              add("btnDelete", "取消选中入场数据[&D]", &TfrmF_JSCost::btnDeleteClick),
                              add("btnRemark", "添加备注[&R]", &TfrmF_JSCost::btnRemarkClick), btnExport, btnExit}));
    return buttons;
}

void TfrmF_JSCost::BuildPopup()
{
    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("pmList"));
    popup->addAction(QStringLiteral("取消选中入场数据[&D]"), this, &TfrmF_JSCost::btnDeleteClick);
    popup->addAction(QStringLiteral("添加备注[&R]"), this, &TfrmF_JSCost::btnRemarkClick);
    grdData->Table()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdData->Table(), &QWidget::customContextMenuRequested, this, [this, popup](const QPoint &at) {
        // The menu counts as an open dialog while it is shown; its delete and remark actions add
        // their own count.
        const DialogOpen open(dialogs_);
        popup->exec(grdData->Table()->viewport()->mapToGlobal(at));
    });
}

void TfrmF_JSCost::LoadList()
{
    // The item filter is the key of the combo's current entry.
    const DeskFilter filter{AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")), edtCODE1->text(), edtNAME1->text(),
                            GetComboKey(cbxITEM)};
    QString error;
    loading_ = true;
    // loading_ spans only the query.
    const bool loaded = pData->DBSQL(DeskListSql(filter), error);
    loading_ = false;
    if (!loaded)
        ShowError(error, QStringLiteral("错误"));
    // RowChanged runs after every load, a failed one included.
    RowChanged();
}

void TfrmF_JSCost::RowChanged()
{
    // The member data is cleared first, so a row without a member leaves the panel empty and
    // HasMember false.
    pClient->GetDS()->Close();
    T_L_YEWUYUAN_ID.clear();
    if (!HasRow())
        return;
    QString error;
    if (!LoadMemberRow(*pClient, Row("T_L_CLIENT_ID"), error))
        return;
    // The salesman is taken from the member only when TICHENG is 1; otherwise it stays empty and
    // goes empty into the check-out call.
    if (AccOpt.GetInteger(QStringLiteral("TICHENG")) == 1 && HasMember())
        T_L_YEWUYUAN_ID = Member("T_L_YEWUYUAN_ID");
}

bool TfrmF_JSCost::HasRow()
{
    DataSet *rows = pData->GetDS();
    return rows->Active() && !rows->IsEmpty();
}

QString TfrmF_JSCost::Row(const char *column)
{
    return pData->GetDS()->FieldByName(QLatin1String(column)).AsString();
}

bool TfrmF_JSCost::HasMember()
{
    return HasMemberRow(*pClient);
}

QString TfrmF_JSCost::Member(const char *column)
{
    return MemberColumn(*pClient, QLatin1String(column));
}

// A reload while a dialog is open would move the row the operator chose.
void TfrmF_JSCost::tmrRefreshTimer()
{
    // A tick during a dialog is skipped, not deferred; the next tick or the next change reloads.
    if (dialogs_ == 0)
        LoadList();
}

void TfrmF_JSCost::btnInClick()
{
    const DialogOpen open(dialogs_);
    // The item is chosen first, then the card is read.
    const std::optional<QString> item = PickTimedItem();
    if (!item)
        return;
    SetCardBusiness(kBusinessCode);
    // The card dialog asks for the password when JSCostPass is 1.
    const std::optional<QString> member = AskForMemberCard(AccOpt.GetInteger(QStringLiteral("JSCostPass")) == 1);
    if (!member)
        return;
    QString error;
    if (!WorkDB->doSQL(
            CheckInSql(CurrentOperatorId(), *member, *item, AppInfo.GetString(QStringLiteral("T_L_SHOP_ID"))), error)) {
        ShowError(ServerProtocol::FailureText(DeskText::CheckInFailed, error), QStringLiteral("错误"));
        return;
    }
    // Timed from the moment the check-in succeeded; if the reload and the info box take 300 ms,
    // the follow-up load comes 700 ms later, and after a box left open 5 s it comes at once.
    QElapsedTimer sinceCheckIn;
    sinceCheckIn.start();
    LoadList();
    ShowInfo(DeskText::CheckedIn, QStringLiteral("提示"));
    ShowDueOfCheckIn(sinceCheckIn.elapsed());
}

// The list loaded in the check-in's second shows the new row owing nothing,
// so it is loaded again once that second is over; the row the operator chose
// meanwhile stays chosen.
void TfrmF_JSCost::ShowDueOfCheckIn(qint64 elapsedMs)
{
    QTimer::singleShot(qMax<qint64>(0, kFirstDueMs - elapsedMs), this, [this] {
        // With a dialog open at that moment the follow-up load is dropped; the minute timer
        // catches up.
        if (dialogs_ > 0)
            return;
        const QString chosen = HasRow() ? Row("ID") : QString();
        LoadList();
        if (!chosen.isEmpty())
            pData->GetDS()->Locate(QStringLiteral("ID"), {chosen});
    });
}

// The row is taken before the checkout opens: what is settled is what the
// operator saw and was paid for.
void TfrmF_JSCost::btnOutClick()
{
    if (!HasRow())
        return;
    const DialogOpen open(dialogs_);
    // The row's values are copied before any dialog, so a later reload cannot change what is
    // settled.
    const DeskRow row{Row("ID"), Row("T_L_CLIENT_ID"), pData->GetDS()->FieldByName(QStringLiteral("COST")).AsCurrency(),
                      pData->GetDS()->FieldByName(QStringLiteral("NOWDATE")).AsDateTime()};
    const QString sale = SaleOf(row);
    // The same sale as a kept one resends its call, skipping the checks and the checkout.
    if (pending_.Matches(sale)) {
        Save(sale, row, pending_.Call());
        return;
    }
    // A kept call for a different sale is logged and dropped, so at most one is kept at a time.
    if (pending_.IsKept()) {
        LogError(pending_.GivenUpLine(windowTitle()));
        pending_.Clear();
    }
    // A cost of zero or less is refused, as for a row still in its first second.
    if (row.cost.ToFen() <= 0) {
        ShowWarning(DeskText::CostNotPositive, QStringLiteral("提示"));
        return;
    }
    if (!HasMember()) {
        ShowWarning(DeskText::NoMember, QStringLiteral("提示"));
        return;
    }
    // The card is checked with the row's client id.
    if (!CheckCardId(row.clientId, LastErrMsg)) {
        ShowWarning(LastErrMsg, QStringLiteral("提示"));
        return;
    }
    // A cancelled checkout saves nothing.
    if (!RunCheckout(row))
        return;
    const TimedCostCall call{
        {row.id, row.clientId, AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")), CurrentOperatorId()},
        T_L_YEWUYUAN_ID,
        row.cost,
        row.nowDate};
    // The SQL is built once here and is the exact text kept if the save fails.
    Save(sale, row, TimedCostCallSql(call, Param, ProbeTimedCostGroups()));
}

bool TfrmF_JSCost::RunCheckout(const DeskRow &row)
{
    // The request reads member columns from pClient through the lambda; its amount is the row's
    // cost.
    CheckoutRequest request = CheckoutRequest::OfMember(
        [this](const QString &column) { return MemberColumn(*pClient, column); }, windowTitle(), kCallType, row.cost);
    request.clientId = row.clientId;
    // Only whether the checkout returned a value matters here.
    return OpenCheckout(request).has_value();
}

// A failed save keeps the accepted checkout: the next check-out of the same
// row sends the same call instead of taking the money again.
void TfrmF_JSCost::Save(const QString &sale, const DeskRow &row, const QString &call)
{
    // The card code is read before LoadList, which reloads pClient through RowChanged and may move
    // to another row.
    const QString code = Member("CODE");
    QString error;
    if (!WorkDB->doSQL(call, error)) {
        // Keeps sale, row id and call text for a resend of the same sale.
        pending_.Keep(sale, row.id, call);
        ShowError(ServerProtocol::FailureText(DeskText::SaveFailed, error), QStringLiteral("错误"));
        return;
    }
    pending_.Clear();
    ShowInfo(DeskText::Saved, QStringLiteral("提示"));
    WriteOperLog(3, QStringLiteral("用户进行了[") + windowTitle() + QStringLiteral("]操作，会员卡号为：[") + code
                        + QStringLiteral("]"));
    // Reloads before printing, SMS and the cloud notice, all keyed by the row id.
    LoadList();
    ShowReportOutcome(notices_->PrintReceipt(row.id));
    notices_->SendSms(row.id);
    notices_->PushCloudNotice(kCallType, row.id);
}

void TfrmF_JSCost::btnDeleteClick()
{
    // The right is checked before the row, so an operator without it is warned even on an empty
    // list.
    if (!AllowedOrWarned(ScreenRight::kTimedCancel) || !HasRow())
        return;
    const DialogOpen open(dialogs_);
    // The id is read before the question, so the row asked about is the one cancelled.
    const QString id = Row("ID");
    if (!AskYesNo(DeskText::AskCancel, QStringLiteral("提示")))
        return;
    QString error;
    if (!WorkDB->doSQL(CancelCheckInSql(id), error)) {
        ShowError(ServerProtocol::FailureText(QStringLiteral("操作失败，请联系管理员！"), error),
                  QStringLiteral("错误"));
        return;
    }
    LoadList();
    // A row that is still there was settled meanwhile and stays.
    if (!WorkDB->DBSQL(QStringLiteral("select ID from T_L_COST_JS where ID=") + QuotedStr(id), error)) {
        ShowError(error, QStringLiteral("错误"));
        return;
    }
    // The row still exists, so the operator is warned and not told it is done.
    if (!WorkDB->GetDS()->IsEmpty()) {
        ShowWarning(DeskText::SettledMeanwhile, QStringLiteral("提示"));
        return;
    }
    ShowInfo(DeskText::Done, QStringLiteral("提示"));
}

void TfrmF_JSCost::btnRemarkClick()
{
    if (!HasRow())
        return;
    const DialogOpen open(dialogs_);
    // Id and current remark are read before the dialog, which opens with that remark filled in.
    const QString id = Row("ID");
    InputRequest request;
    request.caption = QStringLiteral("输入");
    request.label = QStringLiteral("请输入备注");
    request.text = Row("REMARK");
    const std::optional<QString> remark = AskForInput(request);
    // A cancelled dialog writes nothing; a confirmed empty text is written as the remark.
    if (!remark)
        return;
    QString error;
    if (!WorkDB->doSQL(RemarkSql(*remark, id), error)) {
        ShowError(ServerProtocol::FailureText(DeskText::RemarkFailed, error), QStringLiteral("错误"));
        return;
    }
    LoadList();
}
