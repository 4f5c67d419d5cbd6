/*
 * Adds the receiving member to the card-operation frame. BuildRows lays out the receiver's card
 * number, name, the form's amount box and the remark, and keeps the receiver's ID in the card
 * box's tooltip. Any change to the number clears that ID, and leaving the box looks it up again.
 * InputAccepted refuses, in order, the same card on both sides, an unknown receiver and a
 * non-positive amount; the derived form supplies the amount test and its text.
 */
#include "members/forms/CardTransfer.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"

#include <QFormLayout>
#include <QLabel>

TfrmCardTransfer::TfrmCardTransfer(const QString &formClass, QWidget *parent) : TfrmCardOperation(formClass, parent) { }

void TfrmCardTransfer::BuildRows(QLineEdit *amountBox, const QString &amountLabel)
{
    amountBox_ = amountBox;
    QFormLayout *rows = Group(QStringLiteral("grpMove"), QStringLiteral("转账设置"));
    edtIN = Named<QLineEdit>(QStringLiteral("edtIN"), this);
    edtINNAME = Named<QLineEdit>(QStringLiteral("edtINNAME"), this);
    edtINNAME->setReadOnly(true);
    lblInfo = Named<QLabel>(QStringLiteral("lblInfo"), this);
    rows->addRow(QStringLiteral("转入卡号："), edtIN);
    rows->addRow(QStringLiteral("转入姓名："), edtINNAME);
    rows->addRow(amountLabel, amountBox);
    edtREMARK = RemarkRow(rows, QStringLiteral("备  注："));
    rows->addRow(lblInfo);
    // A changed number forgets the member found for the old one at once, so
    // an OK pressed before the focus leaves never sends to that member.
    connect(edtIN, &QLineEdit::textChanged, this, &TfrmCardTransfer::ForgetReceiver);
    connect(edtIN, &QLineEdit::editingFinished, this, &TfrmCardTransfer::FindReceiver);
}

QString TfrmCardTransfer::ReceiverId() const
{
    return edtIN->toolTip();
}

void TfrmCardTransfer::ForgetReceiver()
{
    edtIN->setToolTip(QString());
    edtINNAME->clear();
}

void TfrmCardTransfer::FindReceiver()
{
    ForgetReceiver();
    // A failed query or no match leaves the ID empty, which InputAccepted reports as a card that
    // does not exist.
    if (!WorkDB->DBSQL(ReceiverSql(edtIN->text()), LastErrMsg) || WorkDB->GetDS()->IsEmpty())
        return;
    edtINNAME->setText(WorkDB->GetDS()->FieldByName(QStringLiteral("NAME")).AsString());
    edtIN->setToolTip(WorkDB->GetDS()->FieldByName(QStringLiteral("ID")).AsString());
}

bool TfrmCardTransfer::InputAccepted()
{
    // Compared in upper case, so "ab12" and "AB12" count as the same card.
    if (MemberCode().toUpper() == edtIN->text().toUpper()) {
        Refuse(QStringLiteral("转入转出卡号不能相同！"), edtIN);
        return false;
    }
    // Looks the number up again when OK is pressed before editingFinished ran for the current
    // text.
    if (ReceiverId().isEmpty())
        FindReceiver();
    if (ReceiverId().isEmpty()) {
        Refuse(QStringLiteral("转入卡号不存在！"), edtIN);
        return false;
    }
    if (!AmountPositive()) {
        Refuse(AmountRefusal(), amountBox_);
        return false;
    }
    return true;
}

void TfrmCardTransfer::TakePresets()
{
    lblInfo->setText(InfoText());
}
