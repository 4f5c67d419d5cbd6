#pragma once
#include "platform/ui/BaseForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

// The edit dialog of a print template (Param PrintSetID: "" for a new one):
// module, name and the default flag.
class TfrmF_PrintSetEdit : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_PrintSetEdit(QWidget *parent = nullptr);

private:
    void LoadModules();
    void LoadRow();
    void btnOKClick();

    QString PrintSetID;
    QComboBox *cbxMod;
    QLineEdit *edtName;
    QCheckBox *chkBDEFAULT;
};
