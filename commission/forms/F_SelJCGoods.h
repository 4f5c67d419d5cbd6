#pragma once
#include "commission/forms/ItemPicker.h"

// "计次商品/服务项目选择": picks count goods for a commission template.
class TfrmF_SelJCGoods : public ItemPicker {
    Q_OBJECT
public:
    explicit TfrmF_SelJCGoods(QWidget *parent = nullptr);
};
