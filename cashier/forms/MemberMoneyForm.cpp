/*
 * Runs the shared flow of a money window for one member. The constructor sets up the DBPkg on
 * MainConn, the card business and the notices, and makes the buttons. A subclass then calls
 * BuildWindow with its entry widget, which lays out the member panel and loads the first member.
 * The subclass's OK path calls CheckOutAndSave, which checks the card, runs the checkout and sends
 * one SQL call, keeping it in pending_ when it fails. Closing with a kept checkout asks first, and
 * the destructor clears the handed-over member key in Param.
 */
#include "cashier/forms/MemberMoneyForm.h"

#include "cashier/CardCheck.h"
#include "cashier/CheckoutHandover.h"
#include "cashier/SaleNotices.h"
#include "cashier/forms/MemberPanel.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/MemberRow.h"
#include "core/data/RecordIds.h"
#include "core/data/ServerProtocol.h"
#include "core/data/Utils.h"
#include "core/shell/CardInputHandover.h"
#include "core/shell/Forms.h"
#include "platform/base/LogFile.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/MessageBoxes.h"
#include "report/forms/ReportNotices.h"
#include "screens/LookupHandover.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TMemberMoneyForm::TMemberMoneyForm(const QString &componentName, const QString &caption, Road road, QWidget *parent)
    : TfrmBaseFormStyle(componentName, parent), pClient(new DBPkg(this)), road_(std::move(road))
{
    setWindowTitle(caption);
    pClient->SetConn(MainConn);
    // Set before any card dialog can open, so the dialog and CheckCardId see this window's modal
    // type.
    SetCardBusiness(road_.modalType);
    notices_ = MakeSaleNotices(*this);
    // Only creates the buttons; they are placed when the subclass calls BuildWindow.
    BuildButtons();
}

TMemberMoneyForm::~TMemberMoneyForm()
{
    // Empties the handover key so that a later window of the same kind does not reload this
    // member.
    Param.Insert(road_.memberKey, QString());
}

void TMemberMoneyForm::BuildWindow(QWidget *entry)
{
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnReadCard);
    buttons->addWidget(btnSelYeWuYuan);
    buttons->addWidget(lblYEWUYUAN, 1);
    buttons->addLayout(ButtonRow({btnOK, btnCancel}));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(BuildMemberPanel(this, pClient));
    layout->addWidget(entry);
    layout->addLayout(buttons);
    ApplyFormLook(this);
    SetDialogBorder(this);
    // Runs last, after the panel bound to pClient exists, so the loaded row shows in its boxes.
    LoadFirstMember();
}

void TMemberMoneyForm::BuildButtons()
{
    btnReadCard = DialogButton(this, QStringLiteral("btnReadCard"), QStringLiteral("读卡[&C]"));
    btnSelYeWuYuan = DialogButton(this, QStringLiteral("btnSelYeWuYuan"), QStringLiteral("选择业务员[F8]"));
    // The salesman button is visible only when the TICHENG option is 1, the same condition under
    // which LoadMember copies the member's salesmen.
    btnSelYeWuYuan->setVisible(AccOpt.GetInteger(QStringLiteral("TICHENG")) == 1);
    btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定[&O]"));
    btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消[&C]"));
    lblYEWUYUAN = new QLabel(this);
    lblYEWUYUAN->setObjectName(QStringLiteral("lblYEWUYUAN"));
    connect(btnReadCard, &QPushButton::clicked, this, &TMemberMoneyForm::btnReadCardClick);
    // Cancel goes through close(), so closeEvent's check of a kept checkout also runs for it.
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

void TMemberMoneyForm::LoadFirstMember()
{
    const QString handedOver = Param.GetString(road_.memberKey);
    // A member handed over in Param wins; the card dialog opens only without one, and if it
    // returns nothing, no member is loaded.
    if (!handedOver.isEmpty()) {
        LoadMember(handedOver);
        return;
    }
    if (const std::optional<QString> member = AskForMemberCard())
        LoadMember(*member);
}

void TMemberMoneyForm::btnReadCardClick()
{
    // Set again before each dialog so the card dialog sees this window's modal type even if it was
    // changed meanwhile.
    SetCardBusiness(road_.modalType);
    if (const std::optional<QString> member = AskForMemberCard())
        LoadMember(*member);
    // Runs whether or not the dialog returned a member.
    FocusAfterReadCard();
}

void TMemberMoneyForm::LoadMember(const QString &id)
{
    // A failed load only shows the error; HasMember then decides the salesman copy, and
    // MemberLoaded runs in either case.
    if (!LoadMemberRow(*pClient, id, LastErrMsg))
        ShowError(ServerProtocol::FailureText(MSG_READFAIL, LastErrMsg));
    if (HasMember() && AccOpt.GetInteger(QStringLiteral("TICHENG")) == 1)
        T_L_YEWUYUAN_ID = Member(QStringLiteral("T_L_YEWUYUAN_ID"));
    MemberLoaded();
}

void TMemberMoneyForm::btnSelYeWuYuanClick(bool startFromChosen)
{
    // The lookup's top-left is placed just below the button.
    const QPoint below = btnSelYeWuYuan->mapToGlobal(QPoint(0, btnSelYeWuYuan->height()));
    const std::optional<LookupPick> pick = OpenLookup(
        QStringLiteral("TfrmBEFindList_Muti"),
        {QStringLiteral("T_L_YEWUYUAN"), below, startFromChosen ? T_L_YEWUYUAN_ID : QString()});
    if (!pick)
        return;
    // A cancelled lookup changes nothing, while a cleared pick empties both the ID and the label.
    T_L_YEWUYUAN_ID = pick->cleared ? QString() : pick->id;
    lblYEWUYUAN->setText(pick->cleared ? QString() : QStringLiteral("业务员：") + pick->name);
}

bool TMemberMoneyForm::HasMember() const
{
    return HasMemberRow(*pClient);
}

QString TMemberMoneyForm::Member(const QString &column) const
{
    return MemberColumn(*pClient, column);
}

void TMemberMoneyForm::CheckOutAndSave(const QString &sale, Currency due,
                                       const std::function<QString(const QString &)> &makeCall)
{
    // A retry of the same sale resends the kept call with its kept bill ID, skipping the card
    // check and a second checkout.
    if (pending_.Matches(sale)) {
        Save(sale, pending_.BillId(), pending_.Call());
        return;
    }
    // A different sale abandons the kept checkout; it is logged as given up before this sale
    // starts from the card check.
    if (pending_.IsKept()) {
        LogError(pending_.GivenUpLine(windowTitle()));
        pending_.Clear();
    }
    if (!CheckCardId(MemberId(), LastErrMsg)) {
        ShowWarning(LastErrMsg);
        return;
    }
    if (!RunCheckout(due))
        return;
    // The bill ID is made only after an accepted checkout and is passed both to makeCall and to
    // AfterSaved.
    const QString billId = NewRecordId();
    Save(sale, billId, makeCall(billId));
}

bool TMemberMoneyForm::RunCheckout(Currency due)
{
    // Lets the checkout read any member column without holding pClient.
    const auto member = [this](const QString &column) { return Member(column); };
    return OpenCheckout(CheckoutRequest::OfMember(member, windowTitle(), road_.callType, due)).has_value();
}

void TMemberMoneyForm::Save(const QString &sale, const QString &billId, const QString &call)
{
    QString error;
    if (!WorkDB->doSQL(call, error)) {
        // Keeps the sale, bill ID and exact call so that the next OK for the same sale resends
        // them unchanged.
        pending_.Keep(sale, billId, call);
        ShowError(ServerProtocol::FailureText(road_.failure, error));
        return;
    }
    // The pending checkout is cleared only once the call has succeeded.
    pending_.Clear();
    AfterSaved(billId);
}

// In the order of the original window: the box, the log line, the window's
// result, then the receipt, the SMS and the cloud notice.
void TMemberMoneyForm::AfterSaved(const QString &billId)
{
    ShowInfo(road_.success);
    if (road_.writesLog)
        WriteOperLog(3, QStringLiteral("用户进行了[") + windowTitle() + QStringLiteral("]操作，会员卡号为：[")
                            + Member(QStringLiteral("CODE")) + QStringLiteral("]"));
    // Disabling OK stops a second save of the same bill from this window.
    btnOK->setEnabled(false);
    SetModalResult(mrOk);
    ShowReportOutcome(notices_->PrintReceipt(billId));
    notices_->SendSms(billId);
    notices_->PushCloudNotice(road_.callType, billId);
}

void TMemberMoneyForm::closeEvent(QCloseEvent *event)
{
    if (pending_.IsKept()) {
        // Answering No keeps the window open with the checkout still kept; Yes logs it as given
        // up, clears it and closes.
        if (!AskYesNo(PendingText::CloseUnsaved, QStringLiteral("提示"), BoxIcon::Warning, true)) {
            event->ignore();
            return;
        }
        LogError(pending_.GivenUpLine(windowTitle()));
        pending_.Clear();
    }
    TfrmBaseFormStyle::closeEvent(event);
}
