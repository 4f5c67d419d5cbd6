#pragma once
#include "admin/forms/DataFileForm.h"

// "备份数据": backs the shop database up into a file the operator names.
class TfrmF_DataBackup : public TfrmDataFileForm {
    Q_OBJECT
public:
    explicit TfrmF_DataBackup(QWidget *parent = nullptr);

private:
    void Browse() override;
    void btnOKClick() override;
};
