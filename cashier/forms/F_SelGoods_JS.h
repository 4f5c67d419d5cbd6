#pragma once
#include "platform/ui/BaseForm.h"

class DBPkg;
class GridView;

// "选择计时项目": the running timed items; the picked one's ID goes back in
// Param T_L_GOODS_JS_ID.
class TfrmF_SelGoods_JS : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_SelGoods_JS(QWidget *parent = nullptr);

private:
    void btnOKClick();

    DBPkg *pData = nullptr;
    GridView *grdData = nullptr;
};
