/*
 * The content dialog under its own caption, which replaces the one the base constructor set.
 */
#include "report/forms/DataFieldSet.h"

#include "platform/ui/FormRegistry.h"

TESSVIK_REGISTER_FORM(TDataFieldSetFrm);

TDataFieldSetFrm::TDataFieldSetFrm(QWidget *parent) : TFrmAddParent(parent)
{
    setWindowTitle(QStringLiteral("设置数据项"));
}
