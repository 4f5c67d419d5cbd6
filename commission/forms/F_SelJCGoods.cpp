/*
 * Registers the count-goods picker, an ItemPicker set up over the T_L_GOODS_JC table.
 */
#include "commission/forms/F_SelJCGoods.h"

#include "platform/ui/FormRegistry.h"

TESSVIK_REGISTER_FORM(TfrmF_SelJCGoods);

TfrmF_SelJCGoods::TfrmF_SelJCGoods(QWidget *parent)
    : ItemPicker(QStringLiteral("frmF_SelJCGoods"), QStringLiteral("计次商品/服务项目选择"),
                 QStringLiteral("T_L_GOODS_JC"), QStringLiteral("无待选计次商品！"), parent)
{
}
