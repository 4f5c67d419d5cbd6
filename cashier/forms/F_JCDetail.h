#pragma once
#include "platform/ui/BaseForm.h"

class DBPkg;
class GridView;

// "计次套餐商品明细": the goods and counts of the package top-up in Param
// MID, in the dictionary grid of its module; F6 designs the grid's styles,
// F5 saves its columns as the module's style.
class TfrmF_JCDetail : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_JCDetail(QWidget *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    GridView *grdData;
    DBPkg *pData;
};
