/*
 * Registers the opening stored-value editor, the shared opening editor set to the Amount kind.
 */
#include "members/forms/F_NewStart.h"

#include "platform/ui/FormRegistry.h"

TESSVIK_REGISTER_FORM(TfrmF_NewStart);

TfrmF_NewStart::TfrmF_NewStart(QWidget *parent)
    : TfrmNewStartBase(QStringLiteral("frmF_NewStart"), OpeningKind::Amount, QStringLiteral("会员金额期初"), parent)
{
}
