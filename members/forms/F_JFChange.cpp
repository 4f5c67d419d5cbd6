/*
 * Corrects a member's points by a signed number. The constructor builds the member panel and one
 * adjustment group of current, change and result rows. The current points from the member's row
 * are the preset. The three values and the remark become the save statement, and after the base
 * save a WeChat notice goes out for the new record. The rows' range is widened to the money limit
 * in both directions, so negative changes and results fit.
 */
#include "members/forms/F_JFChange.h"

#include "core/data/DBPkg.h"
#include "core/data/WebUtils.h"
#include "platform/base/SqlLiteral.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/NumericEdit.h"

TESSVIK_REGISTER_FORM(TfrmF_JFChange);

TfrmF_JFChange::TfrmF_JFChange(QWidget *parent) : TfrmCardOperation(QStringLiteral("TfrmF_JFChange"), parent)
{
    MemberPanel();
    edtREMARK = AdjustmentRows(Group(QStringLiteral("grpChange"), QStringLiteral("调整设置")), QStringLiteral("JF"),
                               QStringLiteral("积分"), QStringLiteral("积分"), edtNOWJF, edtCHANGEJF, edtLASTJF);
    // Points are kept in a money column.
    for (WholeNumberEdit *box : {edtNOWJF, edtCHANGEJF, edtLASTJF})
        box->SetRange(-NumberRule::kMostWhole, NumberRule::kMostWhole);
    Start();
}

void TfrmF_JFChange::TakePresets()
{
    PresetAdjustment(edtNOWJF, edtCHANGEJF, edtLASTJF,
                     qlonglong(pClient->GetDS()->FieldByName(QStringLiteral("JF")).AsInteger()));
}

QString TfrmF_JFChange::Statement(const QString &newId)
{
    return ChangeJFSql(Head(newId), edtNOWJF->Value(), edtCHANGEJF->Value(), edtLASTJF->Value(), edtREMARK->text());
}

void TfrmF_JFChange::AfterSave(const QString &newId)
{
    TfrmCardOperation::AfterSave(newId);
    // Only a row of the new record whose OPENID is not blank is selected, so members with no bound
    // account get no notice; newId is quoted with QuotedStr before it joins the query.
    PushWeChatMessage(QStringLiteral("JFTZ"),
                      QStringLiteral("select * from [VIW_PRINT_CHARGEJF] where ISNULL(OPENID,'')<>'' and ID=")
                          + QuotedStr(newId));
}
