/*
 * Shows the input box for one text or number. FormShow reads an InputRequest from Param and sets
 * the caption and label. For a text request it fills the plain edit; for a number request it hides
 * that edit and uses the money edit instead. btnOkClick reads the same request again and lets
 * AnswerInput judge the typed value. On refusal it warns and refocuses; otherwise it hands the
 * answer back and closes with mrOk.
 */
#include "screens/forms/F_Input.h"

#include "core/data/Globals.h"
#include "platform/base/Pkg.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/NumericEdit.h"
#include "screens/InputHandover.h"
#include "screens/SmallDialogRules.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TESSVIK_REGISTER_FORM(TfrmF_Input);

namespace {

// "Text" may hold a number or a text; a missing or wrong one reads as 0.
Currency NumberIn(const QVariant &text)
{
    Currency value;
    // The text is trimmed before parsing, so " 12.5 " reads as 12.5; the parsed value is used only
    // when Parse succeeds, and anything else gives a default Currency.
    return Currency::Parse(Pkg::ValueText(text).trimmed(), value) ? value : Currency();
}

}   // namespace

TfrmF_Input::TfrmF_Input(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_Input"), parent)
{
    setFixedSize(336, 117);
    SetDialogBorder(this);
    lblInput = new QLabel(this);
    lblInput->setObjectName(QStringLiteral("lblInput"));
    lblInput->move(24, 16);
    edtInput = new QLineEdit(this);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    edtInput->setGeometry(24, 40, 289, 21);
    edtInput1 = new MoneyEdit(this);
    edtInput1->setObjectName(QStringLiteral("edtInput1"));
    // "#0.##": as many decimals as typed, no grouping.
    edtInput1->SetShownAs([](Currency value) { return value.ToText(); });
    // The money edit takes the plain edit's rectangle, so whichever edit FormShow shows sits in
    // the same place.
    edtInput1->setGeometry(edtInput->geometry());
    edtInput1->hide();
    QPushButton *btnOk = DialogButton(this, QStringLiteral("btnOk"), QStringLiteral("确定(&O)"));
    QPushButton *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    btnOk->setGeometry(156, 76, 75, 25);
    btnCancel->setGeometry(238, 76, 75, 25);
    connect(btnOk, &QPushButton::clicked, this, &TfrmF_Input::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmF_Input::reject);
    ApplyFormLook(this);
}

void TfrmF_Input::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    // This runs after the base show on every show, so Param is read afresh each time the dialog
    // appears.
    FormShow();
}

void TfrmF_Input::FormShow()
{
    const InputRequest request = InputRequest::FromParam(Param);
    setWindowTitle(request.caption);
    lblInput->setText(request.label);
    lblInput->adjustSize();
    // A text request leaves the money edit hidden. A number request hides the plain edit and gives
    // the money edit the rule built from the request's integer flag and rule.
    if (!request.number) {
        edtInput->setText(Pkg::ValueText(request.text));
        edtInput->setFocus();
        return;
    }
    edtInput->hide();
    edtInput1->SetRule(InputNumberRule(request.integer, request.rule));
    edtInput1->SetValue(NumberIn(request.text));
    edtInput1->show();
    edtInput1->setFocus();
}

void TfrmF_Input::btnOkClick()
{
    const InputRequest request = InputRequest::FromParam(Param);
    const bool number = request.number;
    // Both edits are read whichever one is shown. A non-empty refusal means the value was rejected
    // and nothing is handed back.
    const InputAnswer answer = AnswerInput(number, request.integer, request.mustInput, edtInput->text(),
                                           edtInput1->Value().ToDouble());
    if (!answer.refusal.isEmpty()) {
        ShowWarning(answer.refusal);
        (number ? static_cast<QWidget *>(edtInput1) : edtInput)->setFocus();
        return;
    }
    // The answer is handed back before SetModalResult, so it is in place by the time the dialog
    // closes.
    HandBackInput(Param, answer.text);
    SetModalResult(mrOk);
}
