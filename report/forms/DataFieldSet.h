#pragma once
#include "report/forms/AddParent.h"

// "设置数据项": a master or detail field of the print view for the cell.
class TDataFieldSetFrm : public TFrmAddParent {
    Q_OBJECT
public:
    explicit TDataFieldSetFrm(QWidget *parent = nullptr);
};
