#pragma once
#include "platform/ui/BaseForm.h"

class QLineEdit;

// "备份数据": backs the shop database up into a file the operator names.
class TfrmF_DataBackup : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_DataBackup(QWidget *parent = nullptr);

private:
    void Browse();
    void btnOKClick();

    QLineEdit *edtFile;
};
