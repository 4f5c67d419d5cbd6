#pragma once
#include "commission/forms/ItemPicker.h"

// "计时项目选择": picks timed items for a commission template.
class TfrmF_SelJSGoods : public ItemPicker {
    Q_OBJECT
public:
    explicit TfrmF_SelJSGoods(QWidget *parent = nullptr);
};
