#pragma once
#include "screens/forms/BaseEdit.h"

// The timed item's editor: a fixed layout whose controls edit the columns
// their names stand for; nothing is generated from the edit layout.
class TfrmF_T_L_GOODS_JS : public TfrmBaseEdit {
    Q_OBJECT
public:
    explicit TfrmF_T_L_GOODS_JS(QWidget *parent = nullptr);

protected:
    void MakeControl() override {}
    void SetPosition() override {}
    void MakeLabel() override {}
    void showEvent(QShowEvent *event) override;

private:
    void MakeFixedLayout();

    bool bound_ = false;
};
