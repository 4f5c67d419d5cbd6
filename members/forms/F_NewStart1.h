#pragma once
#include "members/forms/F_NewStartBase.h"

// "会员计次商品期初": one member's opening times of one count goods.
class TfrmF_NewStart1 : public TfrmNewStartBase {
    Q_OBJECT
public:
    explicit TfrmF_NewStart1(QWidget *parent = nullptr);
};
