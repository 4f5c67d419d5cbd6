/*
 * Builds the shared frame of the card-operation dialogs and answers the CardOperationSteps hooks
 * with database calls and message boxes. The constructor picks the operation from the form class,
 * keeps the card business in force so done can restore it, and switches to the operation's own
 * business when it names one. A derived form builds its boxes and then calls Start, which adds the
 * buttons and looks for the first member. OK hands the operation, this form as its steps, and a
 * fresh record ID to RunCardOperation. pClient holds the member row that MemberText, HasMember and
 * MemberCode read.
 */
#include "members/forms/CardOperation.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/MemberRow.h"
#include "core/data/RecordIds.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/CardInputHandover.h"
#include "core/shell/Forms.h"
#include "platform/ui/DataEditors.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "report/ReceiptPrint.h"
#include "report/forms/ReportNotices.h"
#include "screens/Binding.h"
#include "screens/EditLayout.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The panel's boxes in two columns, placed so the layout's labels fit left of them.
const char *const kPanelColumns[] = {"CODE", "NAME",    "T_L_CLIENTTYPE_NAME", "T_L_CLIENTLEVEL_NAME", "JF",
                                     "AMT",  "ENDDATE", "T_L_SHOP_NAME"};
constexpr int kBoxWidth = 150;
constexpr int kBoxHeight = 22;
constexpr int kRowHeight = 28;
constexpr int kLabelSpace = 75;

}   // namespace

// The form name drops the class's first four characters: "TfrmF_AmtChange" gives "frm" +
// "F_AmtChange". foundModalType_ is read before SetCardBusiness below replaces the business, so it
// holds the one in force when the form opened.
TfrmCardOperation::TfrmCardOperation(const QString &formClass, QWidget *parent)
    : TfrmBaseFormStyle(QLatin1String("frm") + formClass.mid(4), parent), operation_(CardOperationOf(formClass)),
      foundModalType_(CardBusiness())
{
    setWindowTitle(operation_.caption);
    body_ = new QVBoxLayout(this);
    pClient = new DBPkg(this);
    pClient->SetConn(MainConn);
    // A printer exists only for operations with a print view; AfterSave prints only when it
    // exists.
    if (!operation_.printView.isEmpty()) {
        printer = std::make_unique<ReceiptPrinter>(*this, QString());
    }
    if (!operation_.businessCode.isEmpty())
        SetCardBusiness(operation_.businessCode);
}

TfrmCardOperation::~TfrmCardOperation()
{
    delete pClient;
}

QGroupBox *TfrmCardOperation::MemberPanel()
{
    auto *panel = new QGroupBox(QStringLiteral("会员信息"), this);
    panel->setObjectName(QStringLiteral("grpClient"));
    int index = 0;
    for (const char *column : kPanelColumns) {
        auto *box = new DbLineEdit(panel);
        box->setObjectName(QStringLiteral("edt") + QLatin1String(column));
        box->setReadOnly(true);
        // Even indexes go in the left column and odd ones in the right. Index 3
        // (T_L_CLIENTLEVEL_NAME) is column 1, row 1: x = 75 + 225 = 300 and y = 24 + 28 = 52.
        box->setGeometry(kLabelSpace + (index % 2) * (kBoxWidth + kLabelSpace), 24 + (index / 2) * kRowHeight,
                         kBoxWidth, kBoxHeight);
        ++index;
    }
    // Eight boxes fill four rows: the width is 2 × 225 + 10 = 460 and the height is 24 + 112 + 6 =
    // 142.
    panel->setMinimumSize(2 * (kBoxWidth + kLabelSpace) + 10, 24 + 4 * kRowHeight + 6);
    BindPanelControls(panel, pClient->GetDS());
    BindFieldsByName(panel);
    BuildEditLabels(GetEditLayout(QStringLiteral("VIW_T_L_CLIENT")), panel);
    body_->addWidget(panel);
    return panel;
}

QFormLayout *TfrmCardOperation::Group(const QString &name, const QString &caption)
{
    auto *group = new QGroupBox(caption, this);
    group->setObjectName(name);
    body_->addWidget(group);
    return new QFormLayout(group);
}

void TfrmCardOperation::AddAdjustmentRows(QFormLayout *rows, const QString &what, const QString &changeWhat,
                                          const QList<QLineEdit *> &boxes)
{
    // The list must hold exactly the current, change and after boxes in that order.
    rows->addRow(QStringLiteral("当前") + what, boxes.at(0));
    rows->addRow(QStringLiteral("+ 调整") + changeWhat + QStringLiteral("（可正可负）"), boxes.at(1));
    rows->addRow(QStringLiteral("= 调后") + what, boxes.at(2));
}

QLineEdit *TfrmCardOperation::RemarkRow(QFormLayout *rows, const QString &label)
{
    auto *remark = Named<QLineEdit>(QStringLiteral("edtREMARK"), this);
    rows->addRow(label, remark);
    return remark;
}

QString TfrmCardOperation::CardNumberRefusal()
{
    QString error;
    // A failed call shows the read error and returns no refusal, so the operation goes on. An
    // empty result also means no refusal; otherwise the MSG column is the refusal text.
    if (!WorkDB->DBSQL(CheckCardNumberSql(MemberCode(), CardBusiness()), error)) {
        ShowError(ServerProtocol::FailureText(MSG_READFAIL, error), QStringLiteral("错误"));
        return {};
    }
    return WorkDB->GetDS()->IsEmpty() ? QString() : WorkDB->GetDS()->FieldByName(QStringLiteral("MSG")).AsString();
}

void TfrmCardOperation::Start()
{
    btnReadCard = DialogButton(this, QStringLiteral("btnReadCard"), QStringLiteral("读卡[&C]"));
    btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定[&O]"));
    auto *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消[&C]"));
    // Buttons are laid out as read card, OK, cancel.
    body_->addLayout(ButtonRow({btnReadCard, btnOK, btnCancel}));
    connect(btnReadCard, &QPushButton::clicked, this, &TfrmCardOperation::ReadCardClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmCardOperation::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmCardOperation::reject);
    SetDialogBorder(this);
    ApplyFormLook(this);
    // Runs last, so any TakePresets triggered by loading a member finds the buttons and the form's
    // boxes already built.
    FindFirstMember();
}

void TfrmCardOperation::FindFirstMember()
{
    // A member ID handed over under the operation's key is loaded directly; without one, the
    // identification dialog is shown.
    const QString id = Param.GetString(operation_.handOverKey);
    if (!id.isEmpty())
        LoadMember(id);
    else
        IdentifyMember();
}

QString TfrmCardOperation::MemberText(const QString &field) const
{
    return MemberColumn(*pClient, field);
}

void TfrmCardOperation::LoadMember(const QString &id)
{
    // LoadMemberRow fills pClient; presets are taken only when that left a member row.
    LoadMemberRow(*pClient, id, LastErrMsg);
    if (HasMember())
        TakePresets();
}

bool TfrmCardOperation::IdentifyMember()
{
    std::optional<QString> member;
    // A missing identification dialog class is reported and treated like a cancelled dialog: no
    // member is loaded.
    try {
        member = AskForMemberCard();
    } catch (const ClassNotFoundError &error) {
        ShowError(QString::fromUtf8(error.what()));
        return false;
    }
    if (!member)
        return false;
    LoadMember(*member);
    return true;
}

void TfrmCardOperation::ReadCardClick()
{
    IdentifyMember();
}

CallHead TfrmCardOperation::Head(const QString &newId) const
{
    // The call head carries the new record ID, the member's ID, and the shop and user from
    // AppInfo.
    return {newId, MemberText(QStringLiteral("ID")), AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")),
            AppInfo.GetString(QStringLiteral("USERID"))};
}

void TfrmCardOperation::Refuse(const QString &text, QWidget *focus)
{
    Warn(text);
    if (focus)
        focus->setFocus();
}

bool TfrmCardOperation::HasMember() const
{
    return HasMemberRow(*pClient);
}

QString TfrmCardOperation::MemberRefusal()
{
    QString error;
    // Unlike the card check, a failed call or an empty result is a refusal (the read-failure
    // text), so the operation stops. Otherwise MSG is returned, and an empty MSG lets it continue.
    if (!WorkDB->DBSQL(CheckMemberIdSql(MemberText(QStringLiteral("ID")), CardBusiness()), error)
        || WorkDB->GetDS()->IsEmpty())
        return MSG_READFAIL;
    return WorkDB->GetDS()->FieldByName(QStringLiteral("MSG")).AsString();
}

bool TfrmCardOperation::Confirmed(const QString &question)
{
    return AskOkCancel(question, QStringLiteral("提示"), BoxIcon::Warning);
}

bool TfrmCardOperation::Send(const QString &statement)
{
    return WorkDB->doSQL(statement, LastErrMsg);
}

void TfrmCardOperation::Warn(const QString &text)
{
    ShowWarning(text, QStringLiteral("提示"));
}

void TfrmCardOperation::Inform(const QString &text)
{
    ShowInfo(text, QStringLiteral("提示"));
}

// Called when Send failed, which left the call's error in LastErrMsg.
void TfrmCardOperation::Fail(const QString &text)
{
    ShowError(ServerProtocol::FailureText(text, LastErrMsg), QStringLiteral("错误"));
}

void TfrmCardOperation::Log(const QString &text)
{
    WriteOperLog(3, text);
}

void TfrmCardOperation::Accept()
{
    // OK is disabled before the result is set, so it cannot start the operation again while the
    // form closes.
    btnOK->setEnabled(false);
    SetModalResult(mrOk);
}

void TfrmCardOperation::AfterSave(const QString &newId)
{
    if (printer)
        ShowReportOutcome(printer->PrintAfterSave(newId));
}

void TfrmCardOperation::OkClick()
{
    // Each OK press gets a new record ID.
    RunCardOperation(operation_, *this, NewRecordId());
}

void TfrmCardOperation::done(int result)
{
    // After the base close, the handed-over member is cleared so the next opening does not reuse
    // it, and the business found at creation is restored.
    TfrmBaseFormStyle::done(result);
    Param.Insert(operation_.handOverKey, QString());
    SetCardBusiness(foundModalType_);
}
