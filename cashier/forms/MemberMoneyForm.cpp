#include "cashier/forms/MemberMoneyForm.h"

#include "cashier/CardCheck.h"
#include "cashier/SaleNotices.h"
#include "cashier/forms/MemberPanel.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "core/data/Utils.h"
#include "core/shell/Forms.h"
#include "platform/base/LogFile.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/MessageBoxes.h"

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
    Param.Insert(QStringLiteral("ModalType"), road_.modalType);
    notices_ = MakeSaleNotices(*this);
    BuildButtons();
}

TMemberMoneyForm::~TMemberMoneyForm()
{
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
    LoadFirstMember();
}

void TMemberMoneyForm::BuildButtons()
{
    btnReadCard = DialogButton(this, QStringLiteral("btnReadCard"), QStringLiteral("读卡[&C]"));
    btnSelYeWuYuan = DialogButton(this, QStringLiteral("btnSelYeWuYuan"), QStringLiteral("选择业务员[F8]"));
    btnSelYeWuYuan->setVisible(AccOpt.GetInteger(QStringLiteral("TICHENG")) == 1);
    btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定[&O]"));
    btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消[&C]"));
    lblYEWUYUAN = new QLabel(this);
    lblYEWUYUAN->setObjectName(QStringLiteral("lblYEWUYUAN"));
    connect(btnReadCard, &QPushButton::clicked, this, &TMemberMoneyForm::btnReadCardClick);
    connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
}

void TMemberMoneyForm::LoadFirstMember()
{
    const QString handedOver = Param.GetString(road_.memberKey);
    if (!handedOver.isEmpty()) {
        LoadMember(handedOver);
        return;
    }
    ShowFormModal(QStringLiteral("TfrmF_CardInput"));
    if (Param.GetInteger(QStringLiteral("ModalResult")) == mrOk)
        LoadMember(Param.GetString(QStringLiteral("T_L_CLIENT_ID")));
}

void TMemberMoneyForm::btnReadCardClick()
{
    Param.Insert(QStringLiteral("ModalType"), road_.modalType);
    ShowFormModal(QStringLiteral("TfrmF_CardInput"));
    if (Param.GetInteger(QStringLiteral("ModalResult")) == mrOk)
        LoadMember(Param.GetString(QStringLiteral("T_L_CLIENT_ID")));
    FocusAfterReadCard();
}

void TMemberMoneyForm::LoadMember(const QString &id)
{
    if (!pClient->DBSQL(QStringLiteral("select * from VIW_T_L_CLIENT where ID=") + QuotedStr(id), LastErrMsg))
        ShowError(MSG_READFAIL);
    if (HasMember() && AccOpt.GetInteger(QStringLiteral("TICHENG")) == 1)
        T_L_YEWUYUAN_ID = Member(QStringLiteral("T_L_YEWUYUAN_ID"));
    MemberLoaded();
}

void TMemberMoneyForm::btnSelYeWuYuanClick(bool startFromChosen)
{
    const QPoint below = btnSelYeWuYuan->mapToGlobal(QPoint(0, btnSelYeWuYuan->height()));
    Param.Insert(QStringLiteral("SelModName"), QStringLiteral("T_L_YEWUYUAN"));
    Param.Insert(QStringLiteral("SelFormTop"), below.y());
    Param.Insert(QStringLiteral("SelFormLeft"), below.x());
    Param.Insert(QStringLiteral("SelID"), startFromChosen ? T_L_YEWUYUAN_ID : QString());
    ShowFormModal(QStringLiteral("TfrmBEFindList_Muti"));
    if (Param.GetInteger(QStringLiteral("ModalResult")) != mrOk)
        return;
    const bool clear = Param.GetBool(QStringLiteral("bClear"));
    T_L_YEWUYUAN_ID = clear ? QString() : Param.GetString(QStringLiteral("SelID"));
    lblYEWUYUAN->setText(clear ? QString() : QStringLiteral("业务员：") + Param.GetString(QStringLiteral("SelName")));
}

bool TMemberMoneyForm::HasMember() const
{
    const DataSet *member = pClient->GetDS();
    return member->Active() && !member->IsEmpty();
}

QString TMemberMoneyForm::Member(const QString &column) const
{
    DataSet *member = pClient->GetDS();
    if (!HasMember() || member->FindField(column) < 0)
        return QString();
    return member->FieldByName(column).AsString();
}

void TMemberMoneyForm::CheckOutAndSave(const QString &sale, Currency due,
                                       const std::function<QString(const QString &)> &makeCall)
{
    if (pending_.Matches(sale)) {
        Save(sale, pending_.BillId(), pending_.Call());
        return;
    }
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
    const QString billId = NewRecordId();
    Save(sale, billId, makeCall(billId));
}

bool TMemberMoneyForm::RunCheckout(Currency due)
{
    Param.Insert(QStringLiteral("ClientID"), MemberId());
    Param.Insert(QStringLiteral("ClientCode"), Member(QStringLiteral("CODE")));
    Param.Insert(QStringLiteral("ClientName"), Member(QStringLiteral("NAME")));
    Param.Insert(QStringLiteral("JF"), qint64(Member(QStringLiteral("JF")).toDouble()));
    Param.Insert(QStringLiteral("AMT"), Member(QStringLiteral("AMT")).toDouble());
    Param.Insert(QStringLiteral("CallType"), road_.callType);
    Param.Insert(QStringLiteral("CostAmt"), QVariant::fromValue(due));
    Param.Insert(QStringLiteral("Title"), QStringLiteral("【业务：") + windowTitle() + QStringLiteral(" | 会员：")
                                              + Member(QStringLiteral("NAME")) + QStringLiteral("】"));
    ShowFormModal(QStringLiteral("TfrmF_CostCash_Sale"));
    return Param.GetInteger(QStringLiteral("ModalResult")) == mrOk;
}

void TMemberMoneyForm::Save(const QString &sale, const QString &billId, const QString &call)
{
    QString error;
    if (!WorkDB->doSQL(call, error)) {
        pending_.Keep(sale, billId, call);
        ShowError(road_.failure);
        return;
    }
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
    btnOK->setEnabled(false);
    SetModalResult(mrOk);
    notices_->PrintReceipt(billId);
    notices_->SendSms(billId);
    notices_->PushCloudNotice(road_.callType, billId);
}

void TMemberMoneyForm::closeEvent(QCloseEvent *event)
{
    if (pending_.IsKept()) {
        if (!AskYesNo(PendingText::CloseUnsaved, QStringLiteral("提示"), BoxIcon::Warning, true)) {
            event->ignore();
            return;
        }
        LogError(pending_.GivenUpLine(windowTitle()));
        pending_.Clear();
    }
    TfrmBaseFormStyle::closeEvent(event);
}
