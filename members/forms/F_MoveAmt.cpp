/*
 * Moves stored value to another member's card. The transfer base supplies the flow, the receiver
 * and the remark; this form adds one money row, refuses amounts that are not positive, shows the
 * member's AMT balance and builds the statement from amount, receiver and remark.
 */
#include "members/forms/F_MoveAmt.h"

#include "platform/ui/FormRegistry.h"
#include "platform/ui/NumericEdit.h"

TESSVIK_REGISTER_FORM(TfrmF_MoveAmt);

TfrmF_MoveAmt::TfrmF_MoveAmt(QWidget *parent) : TfrmCardTransfer(QStringLiteral("TfrmF_MoveAmt"), parent)
{
    MemberPanel();
    edtINAMT = Named<MoneyEdit>(QStringLiteral("edtINAMT"), this);
    BuildRows(edtINAMT, QStringLiteral("转入金额："));
    Start();
}

bool TfrmF_MoveAmt::AmountPositive() const
{
    // Only an amount strictly above a default-constructed Currency passes; anything else gets the
    // AmountRefusal text.
    return edtINAMT->Value() > Currency();
}

QString TfrmF_MoveAmt::InfoText() const
{
    return QStringLiteral("当前会员余额：") + MemberText(QStringLiteral("AMT")) + QStringLiteral("元");
}

QString TfrmF_MoveAmt::Statement(const QString &newId)
{
    return MoveAmtSql(Head(newId), edtINAMT->Value(), ReceiverId(), edtREMARK->text());
}
