/*
 * Records a quick money sale for a member through the shared TMemberMoneyForm. When a member is
 * loaded, MemberLoaded fixes the discount rate and shows it. OK checks the member, the
 * zero-balance rule and the amount. It then hands CheckOutAndSave three things: the sale text, the
 * due amount from FastCostDue, and a callback that builds the save SQL once the bill id is known.
 */
#include "cashier/forms/F_FastCost.h"

#include "cashier/GoodsPricing.h"
#include "cashier/MoneyCalls.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

TESSVIK_REGISTER_FORM(TfrmF_FastCost);

namespace {

// When FastZK is 1, the rate label is shown and the same flag is passed to FastCostDue.
bool FastZk()
{
    return AccOpt.GetInteger(QStringLiteral("FastZK")) == 1;
}

}   // namespace

TfrmF_FastCost::TfrmF_FastCost(QWidget *parent)
    : TMemberMoneyForm(QStringLiteral("frmF_FastCost"), QStringLiteral("快速消费"),
                       {QStringLiteral("FASTCOST"), QStringLiteral("KSXF"), QStringLiteral("FastCostClientID"),
                        QStringLiteral("消费失败，请联系管理员！"), QStringLiteral("恭喜，消费成功！"), true},
                       parent)
{
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_FastCost::btnOKClick);
    connect(btnSelYeWuYuan, &QPushButton::clicked, this, [this] { btnSelYeWuYuanClick(true); });
    BuildWindow(BuildEntry());
    edtCOSTAMT->setFocus();
}

QWidget *TfrmF_FastCost::BuildEntry()
{
    auto *entry = new QWidget(this);
    edtCOSTAMT = new MoneyEdit(entry);
    edtCOSTAMT->setObjectName(QStringLiteral("edtCOSTAMT"));
    mmoCOSTREMARK = new QPlainTextEdit(entry);
    mmoCOSTREMARK->setObjectName(QStringLiteral("mmoCOSTREMARK"));
    mmoCOSTREMARK->setMaximumHeight(60);
    lblInfo = new QLabel(entry);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setVisible(FastZk());
    auto *form = new QFormLayout(entry);
    form->addRow(QStringLiteral("金额："), edtCOSTAMT);
    form->addRow(QStringLiteral("备注："), mmoCOSTREMARK);
    form->addRow(QString(), lblInfo);
    // Enter in the amount presses the default button.
    connect(edtCOSTAMT, &QLineEdit::returnPressed, btnOK, &QPushButton::click);
    return entry;
}

void TfrmF_FastCost::keyPressEvent(QKeyEvent *event)
{
    // F8 clicks the salesman button only while that button is visible; otherwise the key goes to
    // the base form.
    if (event->key() == Qt::Key_F8 && btnSelYeWuYuan->isVisible()) {
        btnSelYeWuYuan->click();
        return;
    }
    TMemberMoneyForm::keyPressEvent(event);
}

// FUN_GETDISCRATE for the member and the operator's shop, else the member
// row's rate.
Currency TfrmF_FastCost::MemberRate() const
{
    // When the function is absent, the member row's DISCRATE is used. If that does not parse, the
    // rate falls back to one whole unit, that is 1.
    if (ObjectExists(QStringLiteral("FUN_GETDISCRATE")))
        return GetDiscountRate(MemberId(), AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")));
    Currency stored;
    return Currency::Parse(Member(QStringLiteral("DISCRATE")), stored) ? stored
                                                                       : Currency::FromUnits(Currency::UnitsPerWhole);
}

void TfrmF_FastCost::MemberLoaded()
{
    // With no member, the previous rate and label are left as they were.
    if (!HasMember())
        return;
    rate = MemberRate();
    lblInfo->setText(QStringLiteral("折扣率：") + rate.ToText());
}

void TfrmF_FastCost::FocusAfterReadCard()
{
    edtCOSTAMT->setFocus();
}

QString TfrmF_FastCost::Sale() const
{
    // The order is member id, amount, rate, remark, salesman, with one field per line.
    return QStringList{MemberId(), edtCOSTAMT->Value().ToText(), rate.ToText(), mmoCOSTREMARK->toPlainText(),
                       T_L_YEWUYUAN_ID}
        .join(QLatin1Char('\n'));
}

void TfrmF_FastCost::btnOKClick()
{
    if (!HasMember()) {
        ShowWarning(QStringLiteral("请先读卡！"));
        return;
    }
    // A non-empty text from ZeroBalanceRefusal means the sale is refused.
    if (const QString refusal = ZeroBalanceRefusal(MemberId(), Member(QStringLiteral("AMT"))); !refusal.isEmpty()) {
        ShowWarning(refusal);
        return;
    }
    const Currency amount = edtCOSTAMT->Value();
    // A zero or negative amount is refused, and focus goes back to the amount box.
    if (amount <= Currency()) {
        ShowWarning(QStringLiteral("金额必须大于0！"));
        edtCOSTAMT->setFocus();
        return;
    }
    // The callback captures the checked amount by value and receives the bill id from
    // CheckOutAndSave.
    CheckOutAndSave(Sale(), FastCostDue(amount, rate, FastZk()), [this, amount](const QString &billId) {
        const FastCostCall call{
            {billId, MemberId(), AppInfo.GetString(QStringLiteral("T_L_SHOP_ID")), CurrentOperatorId()},
            T_L_YEWUYUAN_ID,
            amount,
            mmoCOSTREMARK->toPlainText()};
        return FastCostCallSql(call, Param, ProbeFastCostGroups());
    });
}
