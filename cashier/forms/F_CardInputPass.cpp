/*
 * Identifies a member by code and then, unless the member still has the initial password, by
 * password. Param's card answer is emptied at construction and set to the checked member before
 * the password test, so after a wrong password that member stays in Param while the form stays
 * open. A failed password shows its verdict in the top label instead of a message box.
 */
#include "cashier/forms/F_CardInputPass.h"

#include "cashier/CardCheck.h"
#include "cashier/MemberIdentification.h"
#include "cashier/forms/WalkInTick.h"
#include "core/data/CardNumber.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "core/shell/CardInputHandover.h"
#include "platform/ui/DialogButtons.h"
#include "platform/ui/FormLook.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TESSVIK_REGISTER_FORM(TfrmF_CardInputPass);

TfrmF_CardInputPass::TfrmF_CardInputPass(QWidget *parent)
    : TfrmBaseFormStyle(QStringLiteral("frmF_CardInputPass"), parent)
{
    setWindowTitle(QStringLiteral("请刷卡"));
    SetDialogBorder(this);
    // Emptied here so an answer left in Param by an earlier form is not read as this one's.
    CardAnswer{}.ToParam(Param);
    lblInfo = new QLabel(QStringLiteral("请刷卡……"), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    edtCODE = new QLineEdit(this);
    edtCODE->setObjectName(QStringLiteral("edtCODE"));
    edtPassword = new QLineEdit(this);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    chkSK = AddWalkInTick(this);
    auto *btnIC = DialogButton(this, QStringLiteral("btnIC"), QStringLiteral("IC读卡"));
    auto *btnOK = DialogButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(&O)"));
    auto *btnCancel = DialogButton(this, QStringLiteral("btnCancel"), QStringLiteral("取消(&C)"));
    auto *fields = new QFormLayout;
    fields->addRow(lblInfo);
    fields->addRow(QStringLiteral("卡号/手机号："), edtCODE);
    fields->addRow(QStringLiteral("密码："), edtPassword);
    fields->addRow(chkSK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(ButtonRow({btnIC, btnOK, btnCancel}));
    connect(edtCODE, &QLineEdit::returnPressed, this, &TfrmF_CardInputPass::btnOKClick);
    connect(edtPassword, &QLineEdit::returnPressed, this, &TfrmF_CardInputPass::btnOKClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmF_CardInputPass::btnOKClick);
    connect(btnIC, &QPushButton::clicked, this, &TfrmF_CardInputPass::btnICClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmF_CardInputPass::reject);
    ApplyFormLook(this);
    edtCODE->setFocus();
}

void TfrmF_CardInputPass::Refuse(const QString &message)
{
    ShowWarning(message);
    edtCODE->setFocus();
}

void TfrmF_CardInputPass::btnOKClick()
{
    // A blank code is refused only while Param holds no member; once a code was accepted, such as
    // before a wrong password, a blank code gets past this guard.
    if (edtCODE->text().trimmed().isEmpty() && CardAnswer::FromParam(Param).memberId.isEmpty())
        return Refuse(QStringLiteral("请输入卡号！"));
    // The code is checked directly, with no count of matching members and no chooser.
    const CheckAnswer answer = RunCheck(CheckCardSql(edtCODE->text(), CardBusiness(), false));
    switch (answer.kind) {
    case CheckAnswer::Failed:
        return ShowError(MSG_READFAIL);
    case CheckAnswer::NoRow:
        return Refuse(QStringLiteral("卡号不存在，请重新输入！"));
    case CheckAnswer::Refused:
        return Refuse(answer.message);
    case CheckAnswer::Accepted:
        break;
    }
    CardAnswer{answer.clientId}.ToParam(Param);
    // The database compares: the initial password first, then the entry.
    if (HasInitialPassword(answer.clientId))
        return SetModalResult(mrOk);
    // Reached only when the initial password is not in use; the entry is compared for this member.
    const PasswordVerdict verdict = MemberPasswordVerdict(answer.clientId, edtPassword->text());
    if (verdict.matched)
        return SetModalResult(mrOk);
    // On a mismatch focus returns to the password box, and the label text depends on whether
    // anything was typed; the member stays in Param.
    edtPassword->setFocus();
    lblInfo->setText(verdict.Text(AskPasswordText(answer.name, !edtPassword->text().isEmpty())));
}

void TfrmF_CardInputPass::btnICClick()
{
    // This form keeps no entry timing, so an IC read only fills the box and runs OK when something
    // was read.
    edtCODE->setText(ReadCardNo());
    if (!edtCODE->text().trimmed().isEmpty())
        btnOKClick();
}
