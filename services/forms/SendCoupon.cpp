/*
 * Sends electronic coupons by SMS, either to mobile numbers typed one per line or to members
 * ticked in a grid found through the member filter. Coupon types come from two queries. The view
 * rows kept in pCoupon feed the info labels, message template and validity, while the combo is
 * filled from the type table. A send checks the type, template, recipients, SMS account and text,
 * then asks for confirmation. It runs RunCouponSend with a progress bar and shows a summary that
 * can open the SMS log. Closing clears the coupon request from Param.
 */
#include "services/forms/SendCoupon.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/ModuleRights.h"
#include "core/data/SmsGateway.h"
#include "core/shell/Forms.h"
#include "core/shell/SendCouponHandover.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "screens/Binding.h"
#include "screens/DictGrid.h"
#include "services/CallQueries.h"
#include "services/CouponSending.h"
#include "services/forms/CallLists.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_SendCoupon);

namespace {

// Pause in milliseconds between sends to ticked members; typed numbers use kNumberPauseMs.
constexpr int kMemberPauseMs = 300;
constexpr int kNumberPauseMs = 500;

}   // namespace

TfrmF_SendCoupon::TfrmF_SendCoupon(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_SendCoupon"), parent)
{
    setWindowTitle(QStringLiteral("发送电子券"));
    resize(1000, 640);
    BuildControls();
    pData = CreateDictGrid(this, ModName, grdData);
    // The selection column is made editable so members can be ticked for sending.
    SetSelColumnEditable(grdData);
    pCoupon = new DBPkg(this);
    pCoupon->SetConn(MainConn);
    ApplyFormLook(this);
    LoadTypes();
    CloseUnlessAllowed(this, ScreenRight::kCouponSending);
}

void TfrmF_SendCoupon::BuildControls()
{
    cbxCoupon = new KeyedComboBox(this);
    cbxCoupon->setObjectName(QStringLiteral("cbxCoupon"));
    cbxCoupon->setMinimumWidth(200);
    lblInfo1 = new QLabel(this);
    lblInfo1->setObjectName(QStringLiteral("lblInfo1"));
    lblInfo2 = new QLabel(this);
    lblInfo2->setObjectName(QStringLiteral("lblInfo2"));
    auto *type = new QHBoxLayout;
    type->addWidget(new QLabel(QStringLiteral("券类型："), this));
    type->addWidget(cbxCoupon);
    type->addWidget(lblInfo1);
    type->addWidget(lblInfo2);
    type->addStretch();

    auto *text = new QGroupBox(QStringLiteral("短信发送内容"), this);
    mmoSMS = new QPlainTextEdit(text);
    mmoSMS->setObjectName(QStringLiteral("mmoSMS"));
    mmoSMS->setMaximumHeight(80);
    (new QVBoxLayout(text))->addWidget(mmoSMS);

    pgcSend = new QTabWidget(this);
    pgcSend->setObjectName(QStringLiteral("pgcSend"));
    pgcSend->addTab(BuildNumbersTab(), QStringLiteral("导入发送"));
    pgcSend->addTab(BuildSmsMemberPage(
                        grdData, [this] { FindMembers(pData, ModName, ReadMemberFilter(this)); },
                        [this](int value) {
                            // The select-all callback does nothing before a search has opened the
                            // member data.
                            if (pData->GetDS()->Active())
                                SetAllSel(pData->GetDS(), value);
                        }),
                    QStringLiteral("会员发送"));

    const SendBar bar = BuildSendBar(this, [this] { btnOKClick(); });
    pbSend = bar.progress;

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(type);
    layout->addWidget(text);
    layout->addWidget(pgcSend, 1);
    layout->addLayout(bar.row);
}

QWidget *TfrmF_SendCoupon::BuildNumbersTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabImport"));
    mmoNum = new QPlainTextEdit(tab);
    mmoNum->setObjectName(QStringLiteral("mmoNum"));
    mmoNum->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *notes = new QPlainTextEdit(
        QStringLiteral("每行一个11位手机号码\n手机号码不要带上特殊字符\n超长短信会被计算为多条短信"), tab);
    notes->setReadOnly(true);
    auto *layout = new QHBoxLayout(tab);
    layout->addWidget(mmoNum, 1);
    layout->addWidget(notes, 1);
    return tab;
}

// Stopped types are offered too: they may still be sent.
void TfrmF_SendCoupon::LoadTypes()
{
    QString error;
    // The view's rows stay in pCoupon for TypeChanged and RunSend; if this query fails the data
    // set stays inactive and the labels stay empty.
    pCoupon->DBSQL(QStringLiteral("select * from VIW_T_L_COUPON_TYPE"), error);
    DBPkg types;
    types.SetConn(MainConn);
    if (types.DBSQL(QStringLiteral("select ID,NAME from T_L_COUPON_TYPE"), error)) {
        DataSet *rows = types.GetDS();
        for (rows->First(); !rows->Eof(); rows->Next())
            cbxCoupon->AddKeyed(rows->FieldByName(QStringLiteral("NAME")).AsString(),
                                rows->FieldByName(QStringLiteral("ID")).AsString());
    }
    // Connected after filling, so adding items doesn't call TypeChanged for each one; the explicit
    // call below sets the labels once.
    connect(cbxCoupon, &QComboBox::currentIndexChanged, this, &TfrmF_SendCoupon::TypeChanged);
    const QString wanted = SendCouponRequest::FromParam(Param).couponTypeId;
    // A coupon type id handed in through Param preselects that type.
    if (!wanted.isEmpty())
        SelectComboByKey(cbxCoupon, wanted);
    TypeChanged();
}

void TfrmF_SendCoupon::TypeChanged()
{
    DataSet *types = pCoupon->GetDS();
    // No selection, or a type missing from the view, clears both info labels and leaves the SMS
    // text as it was.
    if (!types->Active() || !types->Locate(QStringLiteral("ID"), {cbxCoupon->SelectedKey()})) {
        lblInfo1->clear();
        lblInfo2->clear();
        return;
    }
    const auto field = [types](const char *name) { return types->FieldByName(QLatin1String(name)).AsString(); };
    lblInfo1->setText(QStringLiteral("券金额：") + field("AMT") + QStringLiteral("，最低消费额：") + field("AMTLIMIT")
                      + QStringLiteral("，时间：") + field("TIMELIMIT"));
    lblInfo2->setText(QStringLiteral("已发：") + field("SENDCOUNT") + QStringLiteral("，已用：") + field("USECOUNT"));
    mmoSMS->setPlainText(field("MSG"));
}

bool TfrmF_SendCoupon::CheckBeforeSend(QList<SmsRecipient> &recipients)
{
    const auto refuse = [](const QString &text) {
        ShowWarning(text, QStringLiteral("提示"));
        return false;
    };
    if (cbxCoupon->SelectedKey().isEmpty())
        return refuse(QStringLiteral("请选择优惠券类别！"));
    // The template must carry the coupon number placeholder; this is checked before the recipients
    // are read.
    if (!mmoSMS->toPlainText().contains(QStringLiteral("{券号}")))
        return refuse(QStringLiteral("短信内容中没有券号信息！"));
    const bool numbersTab = pgcSend->currentIndex() == 0;
    // The first tab takes typed numbers and the second ticked members; an empty text box gives no
    // recipients without parsing.
    recipients = numbersTab ? (mmoNum->toPlainText().isEmpty() ? QList<SmsRecipient>()
                                                               : TypedSmsRecipients(mmoNum->toPlainText()))
                            : TickedSmsMembers(pData->GetDS());
    if (recipients.isEmpty())
        return refuse(numbersTab ? QStringLiteral("没有待发送号码！") : QStringLiteral("没有待发送会员信息！"));
    // The SMS account is checked by its user name in the account options; a name of spaces alone
    // counts as unset.
    if (AccOpt.GetString(QStringLiteral("SmsUserName")).trimmed().isEmpty())
        return refuse(QStringLiteral("请先设置短信账户！"));
    if (mmoSMS->toPlainText().trimmed().isEmpty())
        return refuse(QStringLiteral("请输入短信内容！"));
    // The confirmation names the type, the current tab's caption and the recipient count, for
    // example 25.
    return AskOkCancel(QStringLiteral("即将发送券名称为[") + cbxCoupon->currentText()
                           + QStringLiteral("]，发送模式为：[") + pgcSend->tabText(pgcSend->currentIndex())
                           + QStringLiteral("]，发送条数为：") + QString::number(recipients.size())
                           + QStringLiteral("，确认发送？"),
                       QStringLiteral("提示"), BoxIcon::Warning, true);
}

void TfrmF_SendCoupon::btnOKClick()
{
    QList<SmsRecipient> recipients;
    if (CheckBeforeSend(recipients))
        RunSend(recipients);
}

void TfrmF_SendCoupon::RunSend(const QList<SmsRecipient> &recipients)
{
    const bool numbersTab = pgcSend->currentIndex() == 0;
    DataSet *types = pCoupon->GetDS();
    // Validity comes from the view row's TIMELIMIT; if the type isn't found it is sent empty.
    const QString validity = types->Active() && types->Locate(QStringLiteral("ID"), {cbxCoupon->SelectedKey()})
                                 ? types->FieldByName(QStringLiteral("TIMELIMIT")).AsString()
                                 : QString();
    CouponRunResult result;
    RunWithProgress(this, pbSend, recipients.size(), [&](const std::function<void()> &step) {
        // Typed numbers pause 500 ms between sends and members 300 ms; step advances the progress
        // bar, which runs up to the recipient count.
        result = RunCouponSend(DatabaseCouponSteps(CurrentSmsAccount(), numbersTab ? kNumberPauseMs : kMemberPauseMs),
                               {cbxCoupon->SelectedKey(), validity, mmoSMS->toPlainText()}, recipients, step);
    });
    // Coupons that went out but whose send record failed to save are listed by number before the
    // summary.
    if (!result.unconfirmed.isEmpty())
        ShowError(QStringLiteral("以下电子券已发出，但发送记录未能保存：") + result.unconfirmed.join(QLatin1Char(',')),
                  QStringLiteral("错误"));
    if (AskYesNo(SmsRunSummary(result), QStringLiteral("提示"), BoxIcon::Information))
        ShowFormModal(QStringLiteral("TfrmF_SmsLog"));
}

void TfrmF_SendCoupon::done(int result)
{
    // An empty request is written back so the next opening doesn't preselect this type.
    SendCouponRequest{}.ToParam(Param);
    TfrmBaseFormStyle::done(result);
}
