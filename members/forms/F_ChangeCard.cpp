/*
 * Card replacement form. The operator types the old card number and presses Enter, which loads
 * that member into pClient and fills the read-only info boxes, then enters the new number, an
 * optional face number, a fee and a remark. Read card fills the new number instead of identifying
 * a member, and at creation a member is looked up only when a code was handed over. On OK,
 * InputAccepted checks that the old box still holds the found member's code and that a new number
 * is given. It then checks that neither new number is recorded as lost and that neither is held by
 * another member, and only then is the statement built.
 */
#include "members/forms/F_ChangeCard.h"

#include "core/data/CardNumber.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"
#include "screens/EditRules.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

TESSVIK_REGISTER_FORM(TfrmF_ChangeCard);

namespace {

// Each box name is "edt" plus the member column that ShowMemberRow reads after dropping those
// three characters: "edtMOBILE" shows MOBILE.
const std::pair<const char *, const char *> kMemberBoxes[] = {{"edtName", "姓  名："},
                                                              {"edtMOBILE", "手  机："},
                                                              {"edtT_L_CLIENTTYPE_NAME", "类  别："},
                                                              {"edtT_L_CLIENTLEVEL_NAME", "级  别："},
                                                              {"edtENDDATE", "到期日期："},
                                                              {"edtT_L_SHOP_NAME", "门  店："},
                                                              {"edtAMT", "余  额："},
                                                              {"edtJF", "积  分："}};

}   // namespace

TfrmF_ChangeCard::TfrmF_ChangeCard(QWidget *parent) : TfrmCardOperation(QStringLiteral("TfrmF_ChangeCard"), parent)
{
    QFormLayout *card = Group(QStringLiteral("grpCard"), QStringLiteral("换卡设置"));
    edtO = Named<QLineEdit>(QStringLiteral("edtO"), this);
    edtO->setToolTip(QStringLiteral("直接刷卡或者输入卡号后按键盘回车键！"));
    edtN = Named<QLineEdit>(QStringLiteral("edtN"), this);
    edtCARDBACKNO = Named<QLineEdit>(QStringLiteral("edtCARDBACKNO"), this);
    edtA = Named<WholeNumberEdit>(QStringLiteral("edtA"), this);
    // The fee is whole yuan, from zero up to the editor's largest yuan value.
    edtA->SetUnit(WholeUnit::Yuan);
    edtA->SetRange(0, WholeNumberEdit::kMostYuan);
    chkLIMIT = new QCheckBox(QStringLiteral("挂失的卡号/卡面号禁用"), this);
    chkLIMIT->setObjectName(QStringLiteral("chkLIMIT"));
    chkLIMIT->setChecked(true);
    chkLIMIT->setToolTip(QStringLiteral("在新增会员的时候，挂失的卡号或者卡面号将不能再次使用"));
    card->addRow(QStringLiteral("旧卡号："), edtO);
    card->addRow(QString(), new QLabel(QStringLiteral("请在卡号输入后回车确认"), this));
    auto *members = new QGroupBox(QStringLiteral("会员信息"), this);
    members->setObjectName(QStringLiteral("grpClient"));
    auto *grid = new QGridLayout(members);
    int index = 0;
    // Two label-box pairs per grid row: index 5 (T_L_SHOP_NAME) sits in row 2, its label in column
    // 2 and its box in column 3.
    for (const auto &[name, label] : kMemberBoxes) {
        auto *box = Named<QLineEdit>(QString::fromLatin1(name), members);
        box->setReadOnly(true);
        grid->addWidget(new QLabel(QString::fromUtf8(label), members), index / 2, (index % 2) * 2);
        grid->addWidget(box, index / 2, (index % 2) * 2 + 1);
        memberBoxes_ << box;
        ++index;
    }
    card->addRow(members);
    card->addRow(QStringLiteral("新卡号："), edtN);
    card->addRow(QStringLiteral("新卡面号："), edtCARDBACKNO);
    card->addRow(QStringLiteral("换卡费用："), edtA);
    edtREMARK = RemarkRow(card, QStringLiteral("备  注："));
    card->addRow(chkLIMIT);
    connect(edtO, &QLineEdit::returnPressed, this, &TfrmF_ChangeCard::FindOldCard);
    // Typing in the old-number box only blanks the info boxes; pClient keeps the old member, and
    // InputAccepted's code comparison refuses until Enter finds the new one.
    connect(edtO, &QLineEdit::textEdited, this, [this] { ShowMemberRow(false); });
    Start();
    // These texts replace the ones Start gave the buttons, so they must come after it.
    btnOK->setText(QStringLiteral("确定(&0)"));
    findChild<QPushButton *>(QStringLiteral("btnCancel"))->setText(QStringLiteral("取消(&C)"));
    btnReadCard->setText(QStringLiteral("读卡"));
}

void TfrmF_ChangeCard::FindFirstMember()
{
    // Here the handed-over value is a card code, not an ID. Without one, nothing is looked up and
    // the form waits for Enter in the old-number box.
    const QString code = Param.GetString(Operation().handOverKey);
    if (code.isEmpty())
        return;
    edtO->setText(code);
    FindOldCard();
}

void TfrmF_ChangeCard::FindOldCard()
{
    // The query runs on pClient, so its result becomes the member row that HasMember and
    // MemberText read.
    if (!pClient->DBSQL(MemberByCodeSql(edtO->text()), LastErrMsg)) {
        ShowError(ServerProtocol::FailureText(MSG_READFAIL, LastErrMsg), QStringLiteral("错误"));
        return;
    }
    if (!HasMember()) {
        Refuse(QStringLiteral("卡号不存在！"), edtO);
        return;
    }
    ShowMemberRow(true);
    edtN->setFocus();
}

void TfrmF_ChangeCard::ShowMemberRow(bool shown)
{
    for (QLineEdit *box : memberBoxes_)
        box->setText(shown ? MemberText(box->objectName().mid(3)) : QString());
}

void TfrmF_ChangeCard::ReadCardClick()
{
    edtN->setText(ReadCardNo());
}

// The operation applies to the member found last: the old-card box must
// still hold that member's number.
bool TfrmF_ChangeCard::InputAccepted()
{
    // Spaces around the typed number are ignored and case does not matter.
    if (edtO->text().trimmed().compare(MemberCode(), Qt::CaseInsensitive) != 0) {
        Refuse(Operation().noMember, edtO);
        return false;
    }
    if (edtN->text().isEmpty()) {
        Refuse(QStringLiteral("请输入新会员卡号！"), edtN);
        return false;
    }
    // The lost-card checks run only when T_L_CHANGERECORD has a LIMIT column, and the face number
    // is checked only when one is given.
    if (ColumnExists(QStringLiteral("T_L_CHANGERECORD"), QStringLiteral("LIMIT"))
        && (!NotLost(edtN->text(), QStringLiteral("该卡号已经挂失，不能再次使用！"), edtN)
            || (!edtCARDBACKNO->text().isEmpty()
                && !NotLost(edtCARDBACKNO->text(), QStringLiteral("该卡面号已经挂失，不能再次使用！"), edtCARDBACKNO))))
        return false;
    return NumbersFree();
}

// A failed probe lets the number pass; the saving procedure checks again.
bool TfrmF_ChangeCard::NotLost(const QString &number, const QString &refusal, QWidget *box)
{
    QString error;
    // Only a successful query that returns a row refuses the number.
    if (!WorkDB->DBSQL(LostCardQuery(number), error) || WorkDB->GetDS()->IsEmpty())
        return true;
    Refuse(refusal, box);
    return false;
}

bool TfrmF_ChangeCard::NumbersFree()
{
    // A failed check of the new card number refuses with the read error, unlike the face-number
    // check below.
    if (!WorkDB->DBSQL(NumberHolderSql(QStringLiteral("CODE"), edtN->text()), LastErrMsg)) {
        ShowError(ServerProtocol::FailureText(MSG_READFAIL, LastErrMsg), QStringLiteral("错误"));
        return false;
    }
    if (!WorkDB->GetDS()->IsEmpty()) {
        Refuse(QStringLiteral("新卡号已被其他人使用！"), edtN);
        return false;
    }
    QString error;
    // An empty face number, a failed query or no holder all let it pass.
    if (edtCARDBACKNO->text().isEmpty()
        || !WorkDB->DBSQL(NumberHolderSql(QStringLiteral("CARDBACKNO"), edtCARDBACKNO->text()), error)
        || WorkDB->GetDS()->IsEmpty())
        return true;
    Refuse(QStringLiteral("新卡面号已被其他人使用！"), edtCARDBACKNO);
    return false;
}

QString TfrmF_ChangeCard::Statement(const QString &newId)
{
    const Replacement replacement{edtO->text(),      edtN->text(),          edtA->Value(),
                                  edtREMARK->text(), chkLIMIT->isChecked(), edtCARDBACKNO->text()};
    // Whether PRO_SAVECHANGERECORD takes @CARDBACKNO decides how the statement is built.
    return ChangeRecordSql(Head(newId), replacement,
                           ColumnExists(QStringLiteral("PRO_SAVECHANGERECORD"), QStringLiteral("@CARDBACKNO")));
}
