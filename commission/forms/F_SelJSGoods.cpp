/*
 * Registers the timed-item picker, an ItemPicker set up over the T_L_GOODS_JS table.
 */
#include "commission/forms/F_SelJSGoods.h"

#include "platform/ui/FormRegistry.h"

TESSVIK_REGISTER_FORM(TfrmF_SelJSGoods);

TfrmF_SelJSGoods::TfrmF_SelJSGoods(QWidget *parent)
    : ItemPicker(QStringLiteral("frmF_SelJSGoods"), QStringLiteral("计时项目选择"), QStringLiteral("T_L_GOODS_JS"),
                 QStringLiteral("无待选计时项目！"), parent)
{
}
