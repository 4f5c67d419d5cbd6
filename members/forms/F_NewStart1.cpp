/*
 * Registers the opening count-goods editor, the shared opening editor set to the Count kind.
 */
#include "members/forms/F_NewStart1.h"

#include "platform/ui/FormRegistry.h"

TESSVIK_REGISTER_FORM(TfrmF_NewStart1);

TfrmF_NewStart1::TfrmF_NewStart1(QWidget *parent)
    : TfrmNewStartBase(QStringLiteral("frmF_NewStart1"), OpeningKind::Count, QStringLiteral("会员计次商品期初"), parent)
{
}
