/*
 * Edits one line's price in a dialog. The line's values are read from Param once, in the
 * constructor. The unit price is redrawn whenever the original price or the rate text changes. OK
 * writes the three values back to Param and sets mrOk; Cancel sets mrCancel.
 */
#include "cashier/forms/F_EditPrice.h"

#include "cashier/EditPriceHandover.h"
#include "cashier/ExactMoney.h"
#include "core/data/Globals.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/NumericEdit.h"

#include <QFormLayout>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_EditPrice);

TfrmF_EditPrice::TfrmF_EditPrice(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_EditPrice"), parent)
{
    setWindowTitle(QStringLiteral("修改价格信息"));
    SetDialogBorder(this);
    edtSCRPRICE = new MoneyEdit(this);
    edtSCRPRICE->setObjectName(QStringLiteral("edtSCRPRICE"));
    edtDISCRATE = new QLineEdit(this);
    edtDISCRATE->setObjectName(QStringLiteral("edtDISCRATE"));
    edtDISCRATE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A rate from 0 to 1 with four decimals; nothing above 1 can be typed.
    edtDISCRATE->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("0?(\\.[0-9]{0,4})?|1(\\.0{0,4})?")), edtDISCRATE));
    edtPRICE = new QLineEdit(this);
    edtPRICE->setObjectName(QStringLiteral("edtPRICE"));
    edtPRICE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtPRICE->setReadOnly(true);
    auto *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(&O)"));
    auto *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("原  价："), edtSCRPRICE);
    fields->addRow(QStringLiteral("折扣率："), edtDISCRATE);
    fields->addRow(QStringLiteral("单  价："), edtPRICE);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ButtonRow({btnOK, btnCancel}));
    ApplyFormLook(this);

    // The values are loaded before the connects, so setting the texts fires no ShowPrice, and the
    // first price shown is the one passed in, not a recomputed one.
    const EditPriceValues line = EditPriceValues::FromParam(Param);
    edtSCRPRICE->SetValue(line.scrPrice);
    edtDISCRATE->setText(line.discRate.ToText());
    edtPRICE->setText(line.price.ToText());
    connect(edtSCRPRICE, &QLineEdit::textChanged, this, &TfrmF_EditPrice::ShowPrice);
    connect(edtDISCRATE, &QLineEdit::textChanged, this, &TfrmF_EditPrice::ShowPrice);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_EditPrice::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

Currency TfrmF_EditPrice::Rate() const
{
    Currency rate;
    QString text = edtDISCRATE->text().trimmed();
    // The validator lets partial rates through. ".25" becomes "0.25" here, and "0." has its dot
    // chopped off to become "0".
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // Text that does not parse, such as an empty box, gives a zero rate, and so a zero price.
    return Currency::Parse(text, rate) ? rate : Currency();
}

void TfrmF_EditPrice::ShowPrice()
{
    edtPRICE->setText(Multiply(edtSCRPRICE->Value(), Rate()).ToText());
}

void TfrmF_EditPrice::btnOKClick()
{
    EditPriceValues{edtSCRPRICE->Value(), Rate(), edtSCRPRICE->Value().Times(Rate())}.ToParam(Param);
    SetModalResult(mrOk);
}
