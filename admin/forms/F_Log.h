#pragma once
#include "platform/ui/BaseForm.h"

class DBPkg;
class GridView;

// "系统日志": the operation log, newest first, with its type as an icon;
// cleared or exported from here.
class TfrmF_Log : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_Log(QWidget *parent = nullptr);

private:
    void btnClearClick();

    GridView *grdData;
    DBPkg *data;
};
