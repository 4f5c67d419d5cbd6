/*
 * Takes a typed or IC-read code and turns it into one member ID in Param. OK refuses a blank code
 * and, when CardReadOnly is 1, a code typed by hand, judged from tt, the time of its first
 * character. It then counts the matching members: none or one goes to the check by code, several
 * go to a chooser and a check by the chosen ID. Every check ends in Answer, and only an accepted
 * check writes Param and closes with mrOk.
 */
#include "cashier/forms/F_CardInput.h"

#include "cashier/CardCheck.h"
#include "cashier/MemberIdentification.h"
#include "cashier/SelClientHandover.h"
#include "cashier/forms/WalkInTick.h"
#include "core/data/CardNumber.h"
#include "core/data/Globals.h"
#include "core/shell/CardInputHandover.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TESSVIK_REGISTER_FORM(TfrmF_CardInput);

TfrmF_CardInput::TfrmF_CardInput(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_CardInput"), parent)
{
    setWindowTitle(QStringLiteral("请刷卡"));
    setFixedSize(360, 130);
    SetDialogBorder(this);
    auto *label = new QLabel(QStringLiteral("卡号/手机号："), this);
    label->setObjectName(QStringLiteral("lblCODE"));
    label->move(20, 24);
    edtCODE = new QLineEdit(this);
    edtCODE->setObjectName(QStringLiteral("edtCODE"));
    edtCODE->setToolTip(QStringLiteral("系统设置中设置了只允许刷卡，不允许手动输入！"));
    edtCODE->setGeometry(110, 20, 150, 24);
    auto *btnIC = DialogButton(this, QStringLiteral("btnIC"), QStringLiteral("IC读卡"));
    btnIC->setGeometry(270, 20, 70, 24);
    chkSK = AddWalkInTick(this);
    chkSK->move(110, 56);
    auto *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(&O)"));
    auto *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    btnOK->setGeometry(184, 90, 75, 25);
    btnCancel->setGeometry(265, 90, 75, 25);

    connect(edtCODE, &QLineEdit::textChanged, this, [this](const QString &text) {
        // tt is stamped whenever the box holds exactly one character, so it marks the start of
        // each entry; IsTypedByHand compares it with the time at OK.
        if (text.size() == 1)
            tt = MonotonicMs();
    });
    connect(edtCODE, &QLineEdit::returnPressed, this, &TfrmF_CardInput::btnOKClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_CardInput::btnOKClick);
    connect(btnIC, &QPushButton::clicked, this, &TfrmF_CardInput::btnICClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmF_CardInput::reject);
    ApplyFormLook(this);
    edtCODE->setFocus();
}

void TfrmF_CardInput::keyPressEvent(QKeyEvent *event)
{
    // F2 ticks the walk-in box only while it is shown, and is never passed on to the base form.
    if (event->key() == Qt::Key_F2) {
        if (!chkSK->isHidden())
            chkSK->setChecked(true);
        return;
    }
    TfrmBaseFormStyle::keyPressEvent(event);
}

void TfrmF_CardInput::Refuse(const QString &message)
{
    ShowWarning(message);
    edtCODE->setFocus();
}

void TfrmF_CardInput::btnOKClick()
{
    if (edtCODE->text().trimmed().isEmpty())
        return Refuse(QStringLiteral("请输入卡号！"));
    if (AccOpt.GetInteger(QStringLiteral("CardReadOnly")) == 1 && IsTypedByHand(tt, MonotonicMs())) {
        ShowWarning(QStringLiteral("系统设置值允许刷卡，不允许手动输入卡号！"));
        // The box is cleared so the next entry's first character stamps tt again.
        edtCODE->clear();
        edtCODE->setFocus();
        return;
    }
    const int matches = MatchingMembers(edtCODE->text());
    // A negative count means the query failed.
    if (matches < 0)
        return ShowError(MSG_READFAIL);
    // 0 and 1 matches both go to the check by code, which gives the answer itself.
    if (matches < 2)
        return CheckCard();
    // With several matches the operator chooses one; a cancelled choice does nothing.
    if (const std::optional<QString> member = ChooseMemberOfCode(edtCODE->text()))
        CheckCardID(*member);
}

void TfrmF_CardInput::CheckCard()
{
    const CheckAnswer answer = RunCheck(CheckCardSql(edtCODE->text(), CardBusiness(), true));
    // The member ID here comes from the check's clientId column.
    Answer(answer, answer.clientId);
}

void TfrmF_CardInput::CheckCardID(const QString &id)
{
    // The ID that was checked is the answer, not a result column.
    Answer(RunCheck(CheckCardIdSql(id, CardBusiness(), true)), id);
}

void TfrmF_CardInput::Answer(const CheckAnswer &answer, const QString &id)
{
    switch (answer.kind) {
    case CheckAnswer::Failed:
        return ShowError(MSG_READFAIL);
    case CheckAnswer::NoRow:
        return ShowWarning(QStringLiteral("卡号不存在，请重新输入！"));
    case CheckAnswer::Refused:
        return Refuse(answer.message);
    case CheckAnswer::Accepted:
        return Accept(id);
    }
}

void TfrmF_CardInput::Accept(const QString &id)
{
    // The answer is written to Param before the form closes, so the opener finds it after mrOk.
    CardAnswer{id, false}.ToParam(Param);
    SetModalResult(mrOk);
}

void TfrmF_CardInput::btnICClick()
{
    // tt is stamped again after the read number is set, so the IC read counts from now rather than
    // from an earlier first character; an empty read stops before OK.
    edtCODE->setText(ReadCardNo());
    tt = MonotonicMs();
    if (!edtCODE->text().trimmed().isEmpty())
        btnOKClick();
}
