/*
 * Moves points to another member's card, using the transfer base's flow with one whole-number row.
 * Its range, the points line and a statement are built from amount, receiver and remark.
 */
#include "members/forms/F_MoveJF.h"

#include "platform/ui/FormRegistry.h"
#include "platform/ui/NumericEdit.h"

TESSVIK_REGISTER_FORM(TfrmF_MoveJF);

TfrmF_MoveJF::TfrmF_MoveJF(QWidget *parent) : TfrmCardTransfer(QStringLiteral("TfrmF_MoveJF"), parent)
{
    MemberPanel();
    edtINJF = Named<WholeNumberEdit>(QStringLiteral("edtINJF"), this);
    // With a lower bound of 0 no negative count can be entered, so AmountPositive only has zero
    // left to refuse.
    edtINJF->SetRange(0, WholeNumberEdit::kMostCount);
    BuildRows(edtINJF, QStringLiteral("转入积分："));
    Start();
}

bool TfrmF_MoveJF::AmountPositive() const
{
    return edtINJF->Value() > 0;
}

QString TfrmF_MoveJF::InfoText() const
{
    return QStringLiteral("当前会员积分：") + MemberText(QStringLiteral("JF"));
}

QString TfrmF_MoveJF::Statement(const QString &newId)
{
    return MoveJFSql(Head(newId), edtINJF->Value(), ReceiverId(), edtREMARK->text());
}
