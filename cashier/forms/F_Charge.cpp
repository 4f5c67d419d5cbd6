/*
 * Member stored-value top-up. Three linked money boxes hold what was paid, the gift and the total
 * credited, and each operator edit in one of them recomputes the others through the shared amounts
 * value. The constructor wires OK and the salesman picker, hands the amounts group to the base
 * form's window and focuses the paid box. On OK the boxes are copied back into amounts and checked
 * with CheckCharge. If the check passes, the base form gets a sale text, the paid amount and a
 * callback that turns the bill id into the save call's SQL.
 */
#include "cashier/forms/F_Charge.h"

#include "cashier/MoneyCalls.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TESSVIK_REGISTER_FORM(TfrmF_Charge);

TfrmF_Charge::TfrmF_Charge(QWidget *parent)
    : TMemberMoneyForm(QStringLiteral("frmF_Charge"), QStringLiteral("会员储值充值"),
                       {QStringLiteral("CHARGE"), QStringLiteral("CZCZ"), QStringLiteral("ChargeClientID"),
                        QStringLiteral("充值失败，请联系管理员！"), QStringLiteral("恭喜，充值成功！"), false},
                       parent)
{
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_Charge::btnOKClick);
    connect(btnSelYeWuYuan, &QPushButton::clicked, this, [this] { btnSelYeWuYuanClick(false); });
    // BuildAmounts must run before the setFocus below, because edtActualAmt only exists once the
    // group is built.
    BuildWindow(BuildAmounts());
    edtActualAmt->setFocus();
}

QWidget *TfrmF_Charge::BuildAmounts()
{
    auto *group = new QGroupBox(QStringLiteral("此次充值信息"), this);
    edtActualAmt = AmountBox(group, QStringLiteral("edtActualAmt"));
    edtGiftAMT = AmountBox(group, QStringLiteral("edtGiftAMT"));
    edtChargeAMT = AmountBox(group, QStringLiteral("edtChargeAMT"));
    edtRemark = new QLineEdit(group);
    edtRemark->setObjectName(QStringLiteral("edtRemark"));
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("实收金额："), edtActualAmt);
    form->addRow(QStringLiteral("赠送金额："), edtGiftAMT);
    form->addRow(QStringLiteral("充值金额："), edtChargeAMT);
    form->addRow(QStringLiteral("备    注："), edtRemark);
    connect(edtActualAmt, &QLineEdit::textEdited, this, &TfrmF_Charge::edtActualAmtChange);
    connect(edtGiftAMT, &QLineEdit::textEdited, this, &TfrmF_Charge::edtGiftAMTChange);
    connect(edtChargeAMT, &QLineEdit::textEdited, this, &TfrmF_Charge::edtChargeAMTChange);
    // Puts the starting amounts in the boxes. The change handlers are tied to textEdited, which Qt
    // emits for typing and not for setText, so they are not run from here.
    ShowAmounts();
    return group;
}

MoneyEdit *TfrmF_Charge::AmountBox(QWidget *owner, const QString &name)
{
    auto *box = new MoneyEdit(owner);
    box->setObjectName(name);
    // Each amount box is filtered by this form, so eventFilter sees its focus and Enter keys.
    box->installEventFilter(this);
    return box;
}

void TfrmF_Charge::ShowAmounts()
{
    edtActualAmt->SetValue(amounts.paid);
    edtGiftAMT->SetValue(amounts.gift);
    edtChargeAMT->SetValue(amounts.total);
}

// textEdited comes from the operator, and from a box brought back after a
// refused entry: the box typed in keeps its text.
void TfrmF_Charge::edtActualAmtChange()
{
    const Currency paid = edtActualAmt->Value();
    // The gift is looked up for exactly this paid amount, and WithPaid folds both into amounts.
    // The gift and total boxes are rewritten, while the paid box keeps the operator's text.
    amounts = WithPaid(amounts, paid, LookupChargeGift(paid));
    edtGiftAMT->SetValue(amounts.gift);
    edtChargeAMT->SetValue(amounts.total);
}

void TfrmF_Charge::edtGiftAMTChange()
{
    // A new gift leaves paid as it is, and only the total box is rewritten.
    amounts = WithGift(amounts, edtGiftAMT->Value());
    edtChargeAMT->SetValue(amounts.total);
}

void TfrmF_Charge::edtChargeAMTChange()
{
    // A typed total makes WithTotal derive a new gift, which is shown; the paid box is left alone.
    amounts = WithTotal(amounts, edtChargeAMT->Value());
    edtGiftAMT->SetValue(amounts.gift);
}

bool TfrmF_Charge::eventFilter(QObject *watched, QEvent *event)
{
    auto *box = qobject_cast<MoneyEdit *>(watched);
    // Entering a box that holds exactly zero empties it, so the operator types a fresh number
    // instead of editing the zero. A blank box stays blank.
    if (box && event->type() == QEvent::FocusIn && !box->IsBlank() && box->Value() == Currency())
        box->clear();
    if (box && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter in the gift box moves on to the total instead of saving; Enter in the paid or
            // total box presses OK. Returning true keeps the key from reaching the box.
            if (box == edtGiftAMT)
                edtChargeAMT->setFocus();
            else
                btnOK->click();
            return true;
        }
    }
    return TMemberMoneyForm::eventFilter(watched, event);
}

void TfrmF_Charge::FocusAfterReadCard()
{
    // After a card is read, the cursor goes to the total box.
    edtChargeAMT->setFocus();
}

bool TfrmF_Charge::LevelRefusesCharge() const
{
    // A level refuses top-ups only when a member is loaded, the NOTCHARGE column exists in the
    // member view and its value is 1. Without the column, no member is refused.
    return HasMember() && ColumnExists(QStringLiteral("VIW_T_L_CLIENT"), QStringLiteral("NOTCHARGE"))
           && Member(QStringLiteral("NOTCHARGE")).toInt() == 1;
}

QString TfrmF_Charge::Sale() const
{
    // Six values joined by newlines in this fixed order: member id, paid, gift, total, remark and
    // salesman id. The base form receives this text together with the paid amount.
    return QStringList{MemberId(),        amounts.paid.ToText(), amounts.gift.ToText(), amounts.total.ToText(),
                       edtRemark->text(), T_L_YEWUYUAN_ID}
        .join(QLatin1Char('\n'));
}

void TfrmF_Charge::btnOKClick()
{
    // What the boxes show is what is checked out and saved.
    amounts = {edtActualAmt->Value(), edtGiftAMT->Value(), edtChargeAMT->Value()};
    // CHARGEFUZHI equal to 1 is the third condition CheckCharge weighs, beside the member and
    // level checks.
    const ChargeCheck check{HasMember(), LevelRefusesCharge(), AccOpt.GetInteger(QStringLiteral("CHARGEFUZHI")) == 1};
    if (const std::optional<ChargeRefusal> refusal = CheckCharge(check, amounts)) {
        ShowWarning(refusal->text);
        // A refusal tied to the total puts the cursor there for correction; any other refusal only
        // warns.
        if (refusal->focus == ChargeFocus::Total)
            edtChargeAMT->setFocus();
        return;
    }
    // The callback runs with the bill id produced by checkout. Its SQL carries the amounts as they
    // stood when OK was pressed.
    CheckOutAndSave(Sale(), amounts.paid, [this](const QString &billId) {
        const ChargeCall call{
            {billId, MemberId(), AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")), CurrentOperatorId()},
            amounts.total,
            amounts.gift,
            amounts.paid,
            edtRemark->text(),
            T_L_YEWUYUAN_ID};
        return ChargeCallSql(call, Param, ProbeChargeGroups());
    });
}
