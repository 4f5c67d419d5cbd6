#pragma once
#include "members/forms/F_NewStartBase.h"

// "会员金额期初": one member's opening stored value.
class TfrmF_NewStart : public TfrmNewStartBase {
    Q_OBJECT
public:
    explicit TfrmF_NewStart(QWidget *parent = nullptr);
};
