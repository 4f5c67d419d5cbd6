#pragma once
#include "members/forms/F_NewStartBase.h"

// "会员积分期初": one member's opening points.
class TfrmF_NewStart2 : public TfrmNewStartBase {
    Q_OBJECT
public:
    explicit TfrmF_NewStart2(QWidget *parent = nullptr);
};
