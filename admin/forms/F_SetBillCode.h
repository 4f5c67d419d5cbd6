#pragma once
#include "admin/SettingsRules.h"
#include "platform/ui/BaseForm.h"

class DBPkg;
class KeyedComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// "单据/商品编号设置": the number format of one bill module (or of the goods
// codes) in T_F_BILLCODE, with a preview of the period's first number.
class TfrmF_SetBillCode : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_SetBillCode(QWidget *parent = nullptr);

private:
    void BuildControls();
    void ModuleChanged();
    void ShowFormat(const BillCodeFormat &format);
    BillCodeFormat EnteredFormat() const;
    void ShowPreview();
    void btnOKClick();
    bool SaveFormat(const QString &module, const BillCodeFormat &format);

    DBPkg *pRow;
    KeyedComboBox *cbx1;
    QLineEdit *edtHead;
    QRadioButton *rdb1;
    QRadioButton *rdb2;
    QSpinBox *edt2;
    QCheckBox *chk1;
    QLineEdit *edtButtom;
    QLabel *lblBillCode;
};
