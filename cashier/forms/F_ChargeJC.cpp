/*
 * Count top-up for a member. The operator picks a count goods, then one of its rules, whose amount
 * and count appear read-only; ComputeTopUpDue turns the quantity and the rule into the amount due
 * and the counts credited. The member frame reads the card and signals MemberRead, after which the
 * member's remaining count for the chosen goods is shown. Goods and rules are filled with signals
 * blocked and followed by one explicit change call, so the chain goods, rules, figures, balance
 * runs once per change. OK hands a refusal, the amount due and an SQL builder to CountTopUpRoad,
 * which also rules on closing.
 */
#include "cashier/forms/F_ChargeJC.h"

#include "cashier/CountOperations.h"
#include "cashier/forms/CountMemberFrame.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/NumericEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_ChargeJC);

TfrmF_ChargeJC::TfrmF_ChargeJC(QWidget *parent) : TCountMemberForm(QStringLiteral("frmF_ChargeJC"), parent)
{
    setObjectName(QStringLiteral("frmF_ChargeJC"));
    setWindowTitle(QStringLiteral("会员计次充值"));
    // The frame must exist before MakeControls, which lays it out and connects its MemberRead
    // signal.
    frame = new CountMemberFrame(this, {QStringLiteral("JCCHARGE"), QStringLiteral("ChargeJCClientID"), true, false});
    MakeControls();
    // Created after MakeControls because it takes *btnOK, which stays null until LayOutCountForm
    // returns it.
    road = std::make_unique<CountTopUpRoad>(*this, *frame, *btnOK,
                                            CountTopUpRoad::Texts{QStringLiteral("恭喜，计次充值成功！"),
                                                                  QStringLiteral("计次充值失败，请联系管理员！"),
                                                                  QStringLiteral("JCCZ")});
    ApplyFormLook(this);
    SetDialogBorder(this);
}

TfrmF_ChargeJC::~TfrmF_ChargeJC() = default;

void TfrmF_ChargeJC::MakeControls()
{
    auto *group = new QGroupBox(QStringLiteral("计次充值信息"), this);
    group->setObjectName(QStringLiteral("grpCharge"));
    cbxGoods = Named<QComboBox>(group, QStringLiteral("cbxGoods"));
    cbxRule = Named<QComboBox>(group, QStringLiteral("cbxRule"));
    edtChong = Named<QLineEdit>(group, QStringLiteral("edtChong"));
    edtCi = Named<QLineEdit>(group, QStringLiteral("edtCi"));
    // Read-only because only the chosen rule fills these two boxes.
    edtChong->setReadOnly(true);
    edtCi->setReadOnly(true);
    edtQTY = Named<WholeNumberEdit>(group, QStringLiteral("edtQTY"));
    // A starting bound until a rule is chosen; cbxRuleChange then resets the range to what
    // MostTopUpUnits allows for that rule.
    edtQTY->SetRange(0, WholeNumberEdit::kMostCount);
    edtQTY->SetValue(1);
    edtYingFu = Named<MoneyEdit>(group, QStringLiteral("edtYingFu"));
    RefuseNegativeAmounts(edtYingFu);
    edtCiShu = Named<WholeNumberEdit>(group, QStringLiteral("edtCiShu"));
    edtCiShu->SetRange(0, WholeNumberEdit::kMostCount);
    // The unit, number and date boxes start from today. They are kept apart here and rebuilt into
    // EndDateBoxes in CallSql to read the end date.
    const EndDateBoxes end = MakeEndDateBoxes(group, QDate::currentDate());
    cbxENDTYPE = end.unit;
    edtDATEQTY = end.number;
    edtCHAREENDDATE = end.date;
    edtRemark = Named<QLineEdit>(group, QStringLiteral("edtRemark"));
    lblInfo = Named<QLabel>(group, QStringLiteral("lblInfo"));
    auto *grid = new QGridLayout(group);
    grid->addWidget(Caption(group, QStringLiteral("商品：")), 0, 0);
    grid->addWidget(cbxGoods, 0, 1, 1, 5);
    grid->addWidget(Caption(group, QStringLiteral("充值计次规则：")), 1, 0);
    grid->addWidget(cbxRule, 1, 1, 1, 5);
    grid->addWidget(Caption(group, QStringLiteral("冲")), 2, 0);
    grid->addWidget(edtChong, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("元"), group), 2, 2);
    grid->addWidget(edtCi, 2, 3);
    grid->addWidget(new QLabel(QStringLiteral("次"), group), 2, 4);
    grid->addWidget(Caption(group, QStringLiteral("充值数量：")), 3, 0);
    grid->addWidget(edtQTY, 3, 1);
    grid->addWidget(Caption(group, QStringLiteral("应付金额：")), 4, 0);
    grid->addWidget(edtYingFu, 4, 1);
    grid->addWidget(Caption(group, QStringLiteral("冲入次数：")), 4, 2);
    grid->addWidget(edtCiShu, 4, 3, 1, 3);
    grid->addWidget(Caption(group, QStringLiteral("到期日期：")), 5, 0);
    grid->addWidget(cbxENDTYPE, 5, 1);
    grid->addWidget(edtDATEQTY, 5, 2);
    grid->addWidget(edtCHAREENDDATE, 5, 3, 1, 3);
    grid->addWidget(Caption(group, QStringLiteral("备    注：")), 6, 0);
    grid->addWidget(edtRemark, 6, 1, 1, 5);
    grid->addWidget(lblInfo, 7, 0, 1, 6);
    // Places the frame and the group and returns the OK button, which the returnPressed and
    // clicked connections below need.
    btnOK = LayOutCountForm(this, frame, group);
    connect(cbxGoods, &QComboBox::currentIndexChanged, this, &TfrmF_ChargeJC::cbxGoodsChange);
    connect(cbxRule, &QComboBox::currentIndexChanged, this, &TfrmF_ChargeJC::cbxRuleChange);
    // Also when a refused entry brings back the units of before it.
    connect(edtQTY, &QLineEdit::textChanged, this, &TfrmF_ChargeJC::Recompute);
    // Enter in the quantity or remark box presses OK, so a sale can be finished from the keyboard.
    connect(edtQTY, &QLineEdit::returnPressed, btnOK, &QPushButton::click);
    connect(edtRemark, &QLineEdit::returnPressed, btnOK, &QPushButton::click);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_ChargeJC::btnOKClick);
    // On a card read, the balance is refreshed for the goods already chosen and the cursor goes to
    // the quantity.
    connect(frame, &CountMemberFrame::MemberRead, this, [this] {
        ShowBalance();
        edtQTY->setFocus();
    });
}

void TfrmF_ChargeJC::FillGoods()
{
    // Blocked so that filling the list does not run cbxGoodsChange once per item; the explicit
    // call below runs it once for the final selection.
    const QSignalBlocker quiet(cbxGoods);
    // Goods whose ISSTOP is null count as not stopped, the same as 0.
    FillCountList(cbxGoods, QStringLiteral("select ID, CODE, NAME from VIW_T_L_GOODS_JC where isnull(ISSTOP,0)=0"),
                  true);
    cbxGoodsChange();
}

void TfrmF_ChargeJC::cbxGoodsChange()
{
    {
        // The rule list is rebuilt without signals and the block ends with the scope.
        // cbxRuleChange then runs once, even when no goods is chosen and the list stays empty.
        const QSignalBlocker quiet(cbxRule);
        const QString goods = ChosenKey(cbxGoods);
        cbxRule->clear();
        if (!goods.isEmpty())
            FillCountList(cbxRule, QStringLiteral("select * from T_L_GOODS_JC_DETAIL where MID=") + QuotedStr(goods),
                          false);
    }
    cbxRuleChange();
    // The balance depends on the goods, not the rule, so it is refreshed here and not in
    // cbxRuleChange.
    ShowBalance();
}

void TfrmF_ChargeJC::cbxRuleChange()
{
    // Cleared first, so a missing rule, a failed query or an empty result leaves both boxes blank.
    edtChong->clear();
    edtCi->clear();
    const QString rule = ChosenKey(cbxRule);
    DBPkg row;
    row.SetConn(MainConn);
    QString error;
    if (!rule.isEmpty()
        && row.DBSQL(QStringLiteral("select * from T_L_GOODS_JC_DETAIL where ID=") + QuotedStr(rule), error)
        && row.IsNotNull()) {
        edtChong->setText(row.GetDS()->FieldByName(QStringLiteral("AMT")).AsCurrency().ToText());
        edtCi->setText(row.GetDS()->FieldByName(QStringLiteral("NUMBER")).AsString());
    }
    // The bound comes from the rule's amount and count as text; Recompute then derives the due
    // amount and counts from the current quantity.
    edtQTY->SetRange(0, MostTopUpUnits(edtChong->text(), edtCi->text()));
    Recompute();
}

void TfrmF_ChargeJC::Recompute()
{
    // The rule figures are read back from the boxes' text, so blank boxes give whatever
    // ComputeTopUpDue yields for empty text.
    const TopUpDue due = ComputeTopUpDue(edtQTY->Value(), edtChong->text(), edtCi->text());
    edtYingFu->SetValue(due.due);
    edtCiShu->SetValue(due.counts);
}

void TfrmF_ChargeJC::ShowBalance()
{
    // Cleared first, so no balance of another goods or member remains when the lookup is skipped
    // or fails.
    lblInfo->clear();
    const QString goods = ChosenKey(cbxGoods);
    if (goods.isEmpty() || !frame->HasMember())
        return;
    DBPkg balance;
    balance.SetConn(MainConn);
    QString error;
    if (!balance.DBSQL(QStringLiteral("select * from VIW_T_L_ALL_LAST_JC where T_L_GOODS_JC_ID=") + QuotedStr(goods)
                           + QStringLiteral(" and T_L_CLIENT_ID=") + QuotedStr(frame->MemberId()),
                       error))
        return;
    // A member with no row for this goods is shown a balance of 0.
    const bool found = balance.IsNotNull();
    lblInfo->setText(
        ChargeJcBalanceLine(found ? balance.GetDS()->FieldByName(QStringLiteral("TIMES")).AsInteger() : 0));
}

void TfrmF_ChargeJC::btnOKClick()
{
    // The refusal is computed here from member, goods, rule, quantity and counts, and the road
    // decides what to do with it. The road also gets the group found by the object name grpCharge,
    // which MakeControls set.
    road->Ok(
        ChargeJcRefusal({frame->HasMember(), !ChosenKey(cbxGoods).isEmpty(), !ChosenKey(cbxRule).isEmpty(),
                         edtQTY->Value(), edtCiShu->Value()}),
        edtYingFu->Value(), [this](const QString &id) { return CallSql(id); },
        findChild<QWidget *>(QStringLiteral("grpCharge")));
}

QString TfrmF_ChargeJC::CallSql(const QString &id) const
{
    // The road calls this with the new bill id. The parameters of PRO_SAVECHARGEJC are probed and
    // passed with the values so the SQL fits the procedure as the database defines it.
    return ChargeJcSql({id, frame->MemberId(), AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")),
                        AppInfo.GetString(QStringLiteral("UserID")), ChosenKey(cbxGoods), ChosenKey(cbxRule),
                        edtYingFu->Value(), edtQTY->Value(), edtCiShu->Value(), edtRemark->text(),
                        CheckoutValues::FromParam(Param), frame->Salesman(),
                        EndDateBoxes{cbxENDTYPE, edtDATEQTY, edtCHAREENDDATE}.EndDate()},
                       ProbeCountParameters(QStringLiteral("PRO_SAVECHARGEJC")));
}

bool TfrmF_ChargeJC::MayClose() const
{
    // Whether the window may close is left entirely to the road.
    return road->MayClose();
}
