/*
 * Shows one phone call's window: the constructor takes the number from CallNumber, looks it up in
 * VIW_T_L_CLIENT by MOBILE or Phone into pClient, and builds an editor for T_L_CLIENT on pData.
 * Refresh then sets bEdit: with a match it loads that member for editing together with its count
 * balances; without one it appends a new row that carries the number. The history tabs query only
 * when they are shown. PhoneMessage updates the call buttons and CallRecordID from driver
 * messages, and FormClose writes the call remark to the stored call record or, while the call
 * still runs, hands it to the driver.
 */
#include "services/forms/ComingCall.h"

#include "core/data/CallerColumns.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/NewMemberCash.h"
#include "core/data/Privileges.h"
#include "core/data/RecordIds.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/MainPhone.h"
#include "core/shell/ModuleFormHandover.h"
#include "core/shell/PhoneHandover.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"
#include "platform/base/SystemRows.h"
#include "platform/dataset/DataSet.h"
#include "platform/devices/PhoneBox.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/MessageBus.h"
#include "platform/ui/MycxDBLookupEdit.h"
#include "screens/Binding.h"
#include "screens/DictGrid.h"
#include "screens/EditLayout.h"
#include "screens/EditRules.h"
#include "screens/RecordChecks.h"
#include "services/forms/CallLists.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_ComingCall);

namespace {

constexpr int kCallRecordStored = 1025;

// module names the dictionary grid, source is the table or view queried by member ID, and order is
// appended after the ID.
struct HistoryTab {
    const char *caption, *module, *source, *order;
};
// The calls tab must stay last: BuildControls adds the remark box to the last page and reads the
// grid from histories.last().
constexpr HistoryTab kHistoryTabs[] = {
    {" 消费记录 ", "RPT_T_L_COST", "RPT_T_L_COST", " order by CREATEDATE DESC"},
    {" 充值记录 ", "RPT_T_L_CHARGE", "RPT_T_L_CHARGE", " order by CREATEDATE DESC"},
    {" 积分记录 ", "RPT_T_L_JF", "RPT_T_L_JF", " order by CREATEDATE DESC"},
    {" 积分兑换 ", "RPT_T_L_JFDH", "RPT_T_L_JFDH", " order by CREATEDATE DESC"},
    {" 通话记录 ", "RPT_T_L_CALL", "VIW_T_L_CALLRECORD", " order by BEGINDATE DESC"},
};

bool PhoneHungUp()
{
    // Returns false when there is no phone driver.
    return PhoneDriver() && PhoneDriver()->Hangup();
}

// Whether the operator may open the member form, which alone saves a stored
// member's card keys, level, type and shop, and the walk-in member.
bool OpensMemberForm()
{
    const QString user = CurrentOperatorId();
    return HasPrivilege(user, ModuleRight::Edit(QStringLiteral("T_L_CLIENT")))
           || HasPrivilege(user, ScreenRight::kMemberInfo);
}

}

TfrmF_ComingCall::TfrmF_ComingCall(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_ComingCall"), parent)
{
    // The window is deleted once it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    number = CallNumber();
    MainBus().send(WM_SETCALLWINDOW, reinterpret_cast<qintptr>(static_cast<QObject *>(this)),
                   reinterpret_cast<qintptr>(static_cast<QObject *>(this)));
    BuildControls();
    SetCallButtons();
    // pClient only holds the lookup by number; the editable member row lives in pData.
    pClient = new DBPkg(this);
    pClient->SetConn(MainConn);
    QString error;
    pClient->DBSQL(QStringLiteral("select * from VIW_T_L_CLIENT where (MOBILE=") + QuotedStr(number)
                       + QStringLiteral(") or (Phone=") + QuotedStr(number) + QStringLiteral(")"),
                   error);
    // Must come before Refresh, which uses pData, pnlClient and btnSave created here.
    MakeMemberControls();
    // When ModName is found in the module dictionary, its LBL replaces the title that
    // SetCallButtons set.
    if (LocateModule(ModName))
        setWindowTitle(ModDictDB->GetDS()->FieldByName(QStringLiteral("LBL")).AsString());
    ApplyFormLook(this);
    Refresh();
    pgc1->setCurrentIndex(0);
}

void TfrmF_ComingCall::BuildControls()
{
    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    auto *tabInfo = new QWidget;
    tabInfo->setObjectName(QStringLiteral("tabInfo"));
    pnlClient = new QWidget(tabInfo);
    pnlClient->setObjectName(QStringLiteral("pnlClient"));
    auto *bottom = new QGroupBox(QStringLiteral("计次项目余额"), tabInfo);
    pnlButtom = bottom;
    pnlButtom->setObjectName(QStringLiteral("pnlButtom"));
    balances.grid = new GridView(bottom);
    balances.grid->setObjectName(QStringLiteral("grdJC"));
    balances.data = CreateDictGrid(this, QStringLiteral("T_L_LAST_JC"), balances.grid);
    // The query ends at the ID; LoadHistory appends the quoted member ID and the empty order.
    balances.query = QStringLiteral("select * from VIW_T_L_ALL_LAST_JC where T_L_CLIENT_ID=");
    (new QVBoxLayout(bottom))->addWidget(balances.grid);
    auto *remark = new QGroupBox(QStringLiteral("本次通话备注，退出界面后自动保存"), tabInfo);
    pnlRemark = remark;
    pnlRemark->setObjectName(QStringLiteral("pnlRemark"));
    mmoCallRemark = new QPlainTextEdit(remark);
    mmoCallRemark->setObjectName(QStringLiteral("mmoCallRemark"));
    mmoCallRemark->setMaximumHeight(70);
    (new QVBoxLayout(remark))->addWidget(mmoCallRemark);
    auto *info = new QVBoxLayout(tabInfo);
    info->addWidget(pnlClient, 1);
    info->addWidget(pnlButtom);
    info->addWidget(pnlRemark);
    pgc1->addTab(tabInfo, QStringLiteral(" 会员信息 "));
    // Adds one tab per kHistoryTabs entry, so histories[i] belongs to tab i + 1, after the member
    // tab.
    for (const HistoryTab &tab : kHistoryTabs) {
        auto *page = new QWidget;
        auto *grid = new GridView(page);
        grid->setObjectName(QStringLiteral("grd") + QLatin1String(tab.module));
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(grid);
        histories.append(
            {grid, CreateDictGrid(this, QLatin1String(tab.module), grid),
             QStringLiteral("select * from ") + QLatin1String(tab.source) + QStringLiteral(" where T_L_CLIENT_ID="),
             QLatin1String(tab.order)});
        pgc1->addTab(page, QString::fromUtf8(tab.caption));
    }
    QWidget *callsPage = pgc1->widget(pgc1->count() - 1);
    mmoCallListRemark = new QPlainTextEdit(callsPage);
    mmoCallListRemark->setObjectName(QStringLiteral("mmoCallListRemark"));
    mmoCallListRemark->setReadOnly(true);
    mmoCallListRemark->setMaximumHeight(70);
    callsPage->layout()->addWidget(mmoCallListRemark);
    GridView *callGrid = histories.last().grid;
    // Clicking a call row shows that row's REMARK in the read-only box under the grid.
    connect(callGrid->Table(), &QTableView::clicked, this, [this, callGrid](const QModelIndex &index) {
        mmoCallListRemark->setPlainText(RowValue(callGrid, index.row(), QStringLiteral("REMARK")));
    });
    connect(pgc1, &QTabWidget::currentChanged, this, &TfrmF_ComingCall::pgc1Change);

    btnSave = DialogButton(this, QStringLiteral("btnSave"), QStringLiteral("保存会员 [&S]"));
    btnAccept = DialogButton(this, QStringLiteral("btnAccept"), QStringLiteral("接听通话[&A]"));
    btnHangup = DialogButton(this, QStringLiteral("btnHangup"), QStringLiteral("挂断通话[&H]"));
    auto *btnExit = DialogButton(this, QStringLiteral("btnExit"), QStringLiteral("退出[&E]"));
    connect(btnSave, &QPushButton::clicked, this, &TfrmF_ComingCall::btnSaveClick);
    // The button disables itself so the take-line command is not sent twice.
    connect(btnAccept, &QPushButton::clicked, this, [this] {
        btnAccept->setEnabled(false);
        PhoneBox().SendCmd(PhoneCommand::TakeLine);
    });
    connect(btnHangup, &QPushButton::clicked, this, [this] {
        btnHangup->setEnabled(false);
        PhoneBox().SendCmd(PhoneCommand::HangUp);
        // Hang-up sends both HangUp and HangUp2.
        PhoneBox().SendCmd(PhoneCommand::HangUp2);
    });
    connect(btnExit, &QPushButton::clicked, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pgc1, 1);
    layout->addLayout(ButtonRow({btnSave, btnAccept, btnHangup, btnExit}));
}

void TfrmF_ComingCall::SetCallButtons()
{
    // Accept stays enabled only until talking begins.
    const bool talking = CallFlagOn(CallFlag::TalkBegin);
    btnAccept->setEnabled(!talking);
    if (CallFlagOn(CallFlag::CallIn)) {
        setWindowTitle(QStringLiteral("来电【号码：") + number + QStringLiteral("，时间：")
                       + DateTimeToStr(CallMomentOf(CallMoment::CallIn)) + QStringLiteral("】"));
        // For an incoming call, hang-up is enabled only while talking.
        btnHangup->setEnabled(talking);
    } else {
        setWindowTitle(QStringLiteral("去电【号码：") + number + QStringLiteral("，时间：")
                       + DateTimeToStr(CallMomentOf(CallMoment::CallOut)) + QStringLiteral("】"));
        btnAccept->setVisible(false);
        // For an outgoing call, Accept is hidden and hang-up stays enabled unless PhoneHungUp
        // returns true; with no driver it returns false, so hang-up is enabled.
        btnHangup->setEnabled(!PhoneHungUp());
    }
}

void TfrmF_ComingCall::MakeMemberControls()
{
    pData = new DBPkg(this);
    pData->SetConn(MainConn);
    pData->SetDD(GetColumnDict(ModName));
    DBPkg *layoutRows = GetEditLayout(ModName);
    // A new member takes the editor's defaults in the boxes shown enabled:
    // the other columns are not the call window's to write.
    const QStringList shown = EnabledLayoutColumns(layoutRows);
    // Applies only to a new member; a row appended while bEdit is set is left alone.
    connect(pData->GetDS(), &DataSet::RowAppended, this, [this, shown] {
        if (bEdit)
            return;
        // The new row gets a fresh ID first, then defaults only for the columns shown enabled in
        // the layout.
        SetFieldValue(pData->GetDS(), QStringLiteral("ID"), NewRecordId());
        MakeDefaultValues(pData, QDateTime::currentDateTime(),
                          [&shown](const QString &column) { return shown.contains(column, Qt::CaseInsensitive); });
    });
    BuildEditControls(this, pnlClient, pData, ModName, layoutRows);
    for (TMycxDBLookupEdit *lookup : pnlClient->findChildren<TMycxDBLookupEdit *>())
        connect(lookup, &TMycxDBLookupEdit::ButtonClicked, this,
                [this](TMycxDBLookupEdit *box) { PickIntoLookupField(box, pData->GetDS()); });
    int right = 0, bottom = 0;
    // Returns the right and bottom extents of the placed controls through the two references.
    LayoutEditControls(layoutRows, this, right, bottom);
    pnlClient->setMinimumSize(right + 20, bottom + 10);
    BuildEditLabels(layoutRows, pnlClient);
    if (pData->pDD)
        MarkRequiredControls(this, pData->pDD->GetDS());
    // Size follows the layout; for example right 500 and bottom 300 give a window of 560 by 730.
    resize(right + 60, 200 + bottom + 130 + 100);
}

void TfrmF_ComingCall::Refresh()
{
    bEdit = !pClient->GetDS()->IsEmpty();
    QString error;
    if (bEdit) {
        const QString id = pClient->GetDS()->FieldByName(QStringLiteral("ID")).AsString();
        const bool loaded = pData->DBSQL(QStringLiteral("select * from T_L_CLIENT where ID=") + QuotedStr(id), error);
        const bool memberForm = OpensMemberForm();
        // Saving needs the member row to have loaded, and then either the member-form right or an
        // ID that is not a system row; a system row without that right is shown disabled.
        const bool savable = loaded && (memberForm || !IsSystemRowId(id));
        pnlClient->setEnabled(savable);
        btnSave->setEnabled(savable);
        if (!memberForm)
            ShowMemberFormColumnsReadOnly();
        // Only an existing member has balances to load.
        LoadHistory(balances);
        return;
    }
    // The "1=2" query returns no rows but opens the columns; Append then fires RowAppended for the
    // ID and defaults, and MOBILE is set afterwards, so the number overrides any default.
    if (pData->DBSQL(QStringLiteral("select * from T_L_CLIENT where 1=2"), error)) {
        pData->GetDS()->Append();
        SetFieldValue(pData->GetDS(), QStringLiteral("MOBILE"), number);
    } else {
        pnlClient->setEnabled(false);
        btnSave->setEnabled(false);
    }
    // The height is read before hiding, so the window shrinks by exactly the balances panel.
    const int shorter = pnlButtom->height();
    pnlButtom->hide();
    resize(width(), height() - shorter);
}

void TfrmF_ComingCall::ShowMemberFormColumnsReadOnly()
{
    // Each box is found by the name "edt" followed by the column; columns with no box are skipped.
    for (const QString &column : CallerColumns::kMemberFormOnly)
        if (QWidget *box = pnlClient->findChild<QWidget *>(QStringLiteral("edt") + column))
            box->setEnabled(false);
}

void TfrmF_ComingCall::LoadHistory(const History &history)
{
    // A new member has no ID to query by, and an entry without a data package is skipped.
    if (!bEdit || !history.data)
        return;
    const QString id = pClient->GetDS()->FieldByName(QStringLiteral("ID")).AsString();
    QString error;
    // Builds, for example, the cost query with the quoted ID followed by " order by CREATEDATE
    // DESC"; errors are ignored and the grid is requeried each time its tab is shown.
    history.data->DBSQL(history.query + QuotedStr(id) + history.order, error);
}

void TfrmF_ComingCall::pgc1Change(int index)
{
    // Tab 0 is the member info; tab 5, for example, loads histories[4], the calls.
    if (index >= 1 && index <= histories.size())
        LoadHistory(histories.at(index - 1));
}

bool TfrmF_ComingCall::CheckSave()
{
    DataSet *rows = pData->GetDS();
    if (!rows->Active()) {
        // Shown from LastErrMsg, as the refusals of the record checks after it.
        LastErrMsg = QStringLiteral("保存数据失败，原因是：数据集未打开！");
        return false;
    }
    rows->CheckBrowseMode();
    // The unique-field check is told whether the row is new.
    return CheckNotNullFields(pData, this) && CheckUniqueFields(pData, !bEdit, this);
}

void TfrmF_ComingCall::btnSaveClick()
{
    if (!CheckSave()) {
        ShowError(LastErrMsg, QStringLiteral("提示"));
        return;
    }
    DataSet *rows = pData->GetDS();
    // A new member is stamped with creation date and operator, and its ID is handed back through
    // Param before saving.
    if (!bEdit) {
        SetFieldValue(rows, QStringLiteral("CREATEDATE"), QDateTime::currentDateTime());
        SetFieldValue(rows, QStringLiteral("CREATEUSER"), CurrentOperatorId());
        HandBackRecordId(Param, rows->FieldByName(QStringLiteral("ID")).AsString());
    }
    rows->CheckBrowseMode();
    QString error;
    if (!pData->SaveData(ModName, QStringLiteral("ID"), error)) {
        LogError(error);
        ShowError(ServerProtocol::FailureText(QStringLiteral("数据保存失败，请联系管理员"), error),
                  QStringLiteral("错误"));
        return;
    }
    // Runs only for a new member, after the save has succeeded.
    if (!bEdit)
        RecordNewMemberCash(rows->FieldByName(QStringLiteral("ID")).AsString());
    ShowInfo(QStringLiteral("恭喜，数据保存成功"), QStringLiteral("提示"));
    RefreshAllLookupData();
    // After the first save the window edits the saved member, so a later save updates it instead
    // of creating a new one.
    bEdit = true;
    WriteOperLog(3, QStringLiteral("用户进行了[") + windowTitle() + QStringLiteral("]操作，操作的数据为：[")
                        + rows->FieldByName(QStringLiteral("NAME")).AsString() + QLatin1Char(']'));
}

void TfrmF_ComingCall::PhoneMessage(int msg, int, int lParam)
{
    if (msg == WM_SETCALLWINDOW) {
        btnAccept->setEnabled(false);
        // The driver's lParam decides whether hang-up is possible; Accept is always disabled here.
        btnHangup->setEnabled(lParam != 0);
    } else if (msg == kCallRecordStored) {
        // FormClose needs this ID to update the record's remark.
        CallRecordID = StoredCallId();
    }
}

void TfrmF_ComingCall::closeEvent(QCloseEvent *event)
{
    TfrmBaseFormStyle::closeEvent(event);
    // closed_ makes FormClose run once, and only for a close that was accepted.
    if (event->isAccepted() && !closed_) {
        closed_ = true;
        FormClose();
    }
}

void TfrmF_ComingCall::FormClose()
{
    // The call number is cleared on every close, even when there is no remark to keep.
    SetCallNumber(QString());
    const QString remark = mmoCallRemark->toPlainText();
    // A remark of only whitespace is not stored.
    if (remark.trimmed().isEmpty())
        return;
    // Without a stored record ID the remark goes to the driver only while the call runs; otherwise
    // it is dropped.
    if (CallRecordID.isEmpty()) {
        // The record is stored when the call ends; the driver keeps the remark till then.
        if (PhoneDriver() && CallRunning())
            PhoneDriver()->KeepRemark(remark);
        return;
    }
    QString error;
    // A failed update is only logged; the window is closing anyway.
    if (!WorkDB->doSQL(QStringLiteral("update T_L_CALLRECORD set REMARK=") + QuotedStr(remark)
                           + QStringLiteral(" where ID=") + QuotedStr(CallRecordID),
                       error))
        LogDataError(error);
}
