/*
 * Spends counts of one count goods for a member read in the shared CountMemberFrame. The goods
 * combo is refilled each time the frame reads a member, and also on first show, and is then
 * narrowed to goods with counts left. Each change of goods redraws the balance line from
 * VIW_T_L_JC_LAST_USE. The OK button runs Checked, then PasswordGiven, then Save. Save writes
 * through CostJcSql on WorkDB, logs the operation, prints the receipt and closes the form with
 * mrOk.
 */
#include "cashier/forms/F_CostJC.h"

#include "cashier/CardCheck.h"
#include "cashier/CountOperations.h"
#include "cashier/SelGoodsHandover.h"
#include "cashier/forms/CountMemberFrame.h"
#include "cashier/forms/CountParts.h"
#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "core/data/ServerProtocol.h"
#include "core/shell/InputClientPassHandover.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"
#include "report/ReceiptPrint.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_CostJC);

namespace {

// Only the columns the list shows: the view's computed columns would keep the
// engine from streaming the rows straight into the data set.
const QString kGoodsList = QStringLiteral("select ID, CODE, NAME from VIW_T_L_GOODS_JC where isnull(ISSTOP,0)=0 ");

// The member's usable balance of the goods; false when it cannot be read.
bool ReadUsableBalance(DBPkg &balance, const QString &member, const QString &goods, QString &error)
{
    // The member and goods ids go in through QuotedStr. A true result only means the query ran;
    // callers still test IsNotNull to see whether a balance row exists.
    balance.SetConn(MainConn);
    return balance.DBSQL(QStringLiteral("select * from VIW_T_L_JC_LAST_USE WHERE T_L_CLIENT_ID=") + QuotedStr(member)
                             + QStringLiteral(" AND T_L_GOODS_JC_ID=") + QuotedStr(goods),
                         error);
}

}   // namespace

TfrmF_CostJC::TfrmF_CostJC(QWidget *parent) : TCountMemberForm(QStringLiteral("frmF_CostJC"), parent)
{
    setObjectName(QStringLiteral("frmF_CostJC"));
    setWindowTitle(QStringLiteral("计次会员消费"));
    printer = std::make_unique<ReceiptPrinter>(*this, QString());
    // The third setting is on only when the account option TICHENG is exactly 1.
    frame = new CountMemberFrame(this, {QStringLiteral("JCCOST"), QStringLiteral("CostJCClientID"),
                                        AccOpt.GetInteger(QStringLiteral("TICHENG")) == 1, true});
    MakeControls();
    ApplyFormLook(this);
    SetDialogBorder(this);
}

TfrmF_CostJC::~TfrmF_CostJC() = default;

void TfrmF_CostJC::MakeControls()
{
    auto *group = Named<QGroupBox>(this, QStringLiteral("grpCost"));
    group->setTitle(QStringLiteral("计次消费"));
    cbxGoods = Named<QComboBox>(group, QStringLiteral("cbxGoods"));
    btnPop = DialogButton(group, QStringLiteral("btnPop"), QStringLiteral("…[&F3]"));
    btnPop->setToolTip(QStringLiteral("弹窗选择"));
    edtQTY = Named<WholeNumberEdit>(group, QStringLiteral("edtQTY"));
    // The quantity starts at 1. Zero is inside the range, so refusing it is left to CostJcRefusal
    // in Checked.
    edtQTY->SetRange(0, WholeNumberEdit::kMostCount);
    edtQTY->SetValue(1);
    edtRemark = Named<QLineEdit>(group, QStringLiteral("edtRemark"));
    lblInfo = Named<QLabel>(group, QStringLiteral("lblInfo"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(Caption(group, QStringLiteral("计次商品：")), 0, 0);
    grid->addWidget(cbxGoods, 0, 1);
    grid->addWidget(btnPop, 0, 2);
    grid->addWidget(Caption(group, QStringLiteral("此次消费：")), 1, 0);
    grid->addWidget(edtQTY, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("次"), group), 1, 2);
    grid->addWidget(Caption(group, QStringLiteral("备    注：")), 2, 0);
    grid->addWidget(edtRemark, 2, 1, 1, 2);
    grid->addWidget(lblInfo, 3, 0, 1, 3);
    // LayOutCountForm supplies btnOK, so every connect below that uses btnOK must come after this
    // line.
    btnOK = LayOutCountForm(this, frame, group);
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    connect(f3, &QShortcut::activated, btnPop, &QPushButton::click);
    connect(cbxGoods, &QComboBox::currentIndexChanged, this, &TfrmF_CostJC::ShowBalance);
    connect(btnPop, &QPushButton::clicked, this, &TfrmF_CostJC::btnPopClick);
    // Enter in the quantity or the remark goes through the same btnOKClick path, so all the checks
    // still apply.
    connect(edtQTY, &QLineEdit::returnPressed, btnOK, &QPushButton::click);
    connect(edtRemark, &QLineEdit::returnPressed, btnOK, &QPushButton::click);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_CostJC::btnOKClick);
    // Every member read refills the goods list for that member.
    connect(frame, &CountMemberFrame::MemberRead, this, &TfrmF_CostJC::FillGoods);
}

// With a member only the goods of which it has counts left.
void TfrmF_CostJC::FillGoods()
{
    // Blocks currentIndexChanged while the combo refills, so ShowBalance is not fired once per
    // row; it runs once at the end instead.
    const QSignalBlocker quiet(cbxGoods);
    // The member filter is appended straight after kGoodsList, which ends with a space. This
    // yields "...=0 and ID IN (...)", and goods with TIMES of 0 are left out.
    FillCountList(cbxGoods,
                  frame->HasMember()
                      ? kGoodsList
                            + QStringLiteral("and ID IN (select T_L_GOODS_JC_ID from T_L_JC_LAST where T_L_CLIENT_ID=")
                            + QuotedStr(frame->MemberId()) + QStringLiteral(" AND TIMES>0)")
                      : kGoodsList,
                  true);
    ShowBalance();
}

void TfrmF_CostJC::ShowBalance()
{
    // The label is cleared first, so a missing goods, a missing member or a failed read leaves it
    // empty rather than showing the previous goods' balance.
    lblInfo->clear();
    const QString goods = ChosenKey(cbxGoods);
    if (goods.isEmpty() || !frame->HasMember())
        return;
    DBPkg balance;
    QString error;
    if (!ReadUsableBalance(balance, frame->MemberId(), goods, error))
        return;
    // When there is no balance row, the line is built with no count and no date.
    if (!balance.IsNotNull()) {
        lblInfo->setText(CostJcBalanceLine(std::nullopt, QString()));
        return;
    }
    DataSet *row = balance.GetDS();
    const QDateTime end = row->FieldByName(QStringLiteral("ENDDATE")).AsDateTime();
    // A null ENDDATE gives an invalid QDateTime and so an empty date text.
    lblInfo->setText(CostJcBalanceLine(row->FieldByName(QStringLiteral("TIMES")).AsInteger(),
                                       end.isValid() ? DateToStr(end.date()) : QString()));
}

// A goods the member has no counts of leaves the choice as it was.
void TfrmF_CostJC::btnPopClick()
{
    const std::optional<QString> picked = PickCountGoods(frame->MemberId());
    if (!picked)
        return;
    // Keys are compared upper-cased on both sides, so "ab1" matches an item whose data is "AB1".
    const QString chosen = picked->toUpper();
    for (int item = 0; item < cbxGoods->count(); ++item)
        if (cbxGoods->itemData(item).toString().toUpper() == chosen) {
            cbxGoods->setCurrentIndex(item);
            return;
        }
}

void TfrmF_CostJC::btnOKClick()
{
    // Both tests short-circuit: the password is asked only after every check passes, and Save runs
    // only when both succeed.
    if (Checked() && PasswordGiven())
        Save();
}

// Every check before the save, in its order; a refusal is shown.
bool TfrmF_CostJC::Checked()
{
    const CountOkInput input{frame->HasMember(), !ChosenKey(cbxGoods).isEmpty(), false, edtQTY->Value(), 0};
    // ShowCountRefusal returns true when it has shown a refusal, which stops the checks here.
    if (ShowCountRefusal(this, CostJcRefusal(input)))
        return false;
    QString message;
    if (!CheckCardId(frame->MemberId(), message)) {
        ShowWarning(message);
        return false;
    }
    // The shop rule runs first, and the database balance is read only if the rule allows.
    return ShopRuleAllows() && BalanceSuffices();
}

// The shop's own rule, when the database has one: an empty first column allows.
bool TfrmF_CostJC::ShopRuleAllows()
{
    // Without the procedure in the database, nothing is refused.
    if (!ObjectExists(QStringLiteral("PRO_CHECK_JCCOST")))
        return true;
    DBPkg check;
    check.SetConn(MainConn);
    QString error;
    if (!check.DBSQL(QStringLiteral("exec PRO_CHECK_JCCOST ") + QuotedStr(ChosenKey(cbxGoods)) + QLatin1Char(',')
                         + QuotedStr(frame->MemberId()),
                     error)
        || !check.IsNotNull()) {
        ShowError(ServerProtocol::FailureText(MSG_READFAIL, error));
        return false;
    }
    const QString refusal = check.GetDS()->FieldAt(0).AsString();
    if (refusal.isEmpty())
        return true;
    ShowWarning(refusal);
    return false;
}

bool TfrmF_CostJC::BalanceSuffices()
{
    DBPkg balance;
    QString error;
    if (!ReadUsableBalance(balance, frame->MemberId(), ChosenKey(cbxGoods), error)) {
        ShowError(ServerProtocol::FailureText(CountFormText::ReadFailed, error));
        return false;
    }
    // With TIMES 3, a quantity of 3 passes and a quantity of 4 shows NotEnough; a missing row also
    // shows NotEnough.
    if (balance.IsNotNull() && balance.GetDS()->FieldByName(QStringLiteral("TIMES")).AsInteger() >= edtQTY->Value())
        return true;
    ShowWarning(CountFormText::NotEnough);
    return false;
}

// The member's password, checked by the database, when the account asks for it.
bool TfrmF_CostJC::PasswordGiven()
{
    if (AccOpt.GetInteger(QStringLiteral("JCCostPass")) != 1)
        return true;
    return AskMemberPassword({frame->MemberId(), InputClientPassRequest::Card{frame->Value(QStringLiteral("CODE")),
                                                                              frame->Value(QStringLiteral("NAME"))}});
}

void TfrmF_CostJC::Save()
{
    // One id serves both the saved record and the receipt sent after it.
    const QString id = NewRecordId();
    QString error;
    if (!WorkDB->doSQL(CostJcSql({id, frame->MemberId(), AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")),
                                  AppInfo.GetString(QStringLiteral("UserID")), frame->Salesman(), ChosenKey(cbxGoods),
                                  edtQTY->Value(), edtRemark->text()}),
                       error)) {
        // On failure the form stays open with OK enabled, so the cashier can try again.
        ShowError(ServerProtocol::FailureText(QStringLiteral("计次消费失败，请联系管理员！"), error));
        return;
    }
    ShowInfo(QStringLiteral("恭喜，计次消费成功！"));
    WriteOperLog(3, QStringLiteral("用户进行了[") + windowTitle() + QStringLiteral("]操作，会员卡号为：[")
                        + frame->Value(QStringLiteral("CODE")) + QLatin1Char(']'));
    // OK is disabled before the receipt is sent, so another click or Enter cannot save a second
    // time while the form is still open.
    btnOK->setEnabled(false);
    SendCountReceipt(id, QStringLiteral("JCXF"), *printer);
    SetModalResult(mrOk);
}
