/*
 * Registers the opening points editor, the shared opening editor set to the Points kind.
 */
#include "members/forms/F_NewStart2.h"

#include "platform/ui/FormRegistry.h"

TESSVIK_REGISTER_FORM(TfrmF_NewStart2);

TfrmF_NewStart2::TfrmF_NewStart2(QWidget *parent)
    : TfrmNewStartBase(QStringLiteral("frmF_NewStart2"), OpeningKind::Points, QStringLiteral("会员积分期初"), parent)
{
}
