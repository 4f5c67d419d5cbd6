/*
 * Balance adjustment form: it builds the member panel, then the current, change and after amount
 * rows, then calls Start. TakePresets fills current and after with the member's AMT and zeroes the
 * change; the statement sends all three amounts and the remark.
 */
#include "members/forms/F_AmtChange.h"

#include "core/data/DBPkg.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/NumericEdit.h"

TESSVIK_REGISTER_FORM(TfrmF_AmtChange);

TfrmF_AmtChange::TfrmF_AmtChange(QWidget *parent) : TfrmCardOperation(QStringLiteral("TfrmF_AmtChange"), parent)
{
    MemberPanel();
    edtREMARK = AdjustmentRows(Group(QStringLiteral("grpChange"), QStringLiteral("调整设置")), QStringLiteral("AMT"),
                               QStringLiteral("余额"), QStringLiteral("金额"), edtNOWAMT, edtCHANGEAMT, edtLASTAMT);
    Start();
}

void TfrmF_AmtChange::TakePresets()
{
    PresetAdjustment(edtNOWAMT, edtCHANGEAMT, edtLASTAMT,
                     pClient->GetDS()->FieldByName(QStringLiteral("AMT")).AsCurrency());
}

QString TfrmF_AmtChange::MemberRefusal()
{
    // The card-number check runs only when the member check found nothing to refuse.
    const QString refusal = TfrmCardOperation::MemberRefusal();
    return refusal.isEmpty() ? CardNumberRefusal() : refusal;
}

QString TfrmF_AmtChange::Statement(const QString &newId)
{
    return ChangeAmtSql(Head(newId), edtNOWAMT->Value(), edtLASTAMT->Value(), edtCHANGEAMT->Value(), edtREMARK->text());
}
