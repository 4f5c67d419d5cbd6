#pragma once
#include "platform/ui/BaseForm.h"

class GridView;

// "数据备份": exports the members with their balances and the count
// balances, each to a file of its own.
class TfrmF_Backup : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_Backup(QWidget *parent = nullptr);

private:
    GridView *grdData;
    GridView *grdJC;
};
