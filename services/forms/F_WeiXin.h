#pragma once
#include "platform/ui/BaseForm.h"

class KeyedComboBox;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QGridLayout;

// "微信对接设置": the WeChat official-account settings of the cloud account
// (its row of PV_YUNINFO.dbo.T_L_DBINFO). The secret is write-only: the box
// starts empty, and left empty the stored secret stays.
class TfrmF_WeiXin : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_WeiXin(QWidget *parent = nullptr);

private:
    void FormCreate();
    void LoadAccountRow();
    void cbxT_L_SHOPPropertiesChange();
    void btnOKClick();
    QLineEdit *AddLine(QGridLayout *grid, const QString &name, const QString &label, const QString &hint = {});
    QPlainTextEdit *AddMemo(QGridLayout *grid, const QString &name, const QString &label);

    QString AccountID;
    QLineEdit *edtAppID;
    QLineEdit *edtAppSecret;
    QLineEdit *edtURL;
    QLineEdit *edtToken;
    QCheckBox *chkAllowRegister;
    QCheckBox *chkCardBind;
    KeyedComboBox *cbxCLIENTLEVEL;
    KeyedComboBox *cbxT_L_SHOP;
    QLineEdit *edtWeiXinAddress;
    QLineEdit *edtWeiXinPhone;
    QPlainTextEdit *mmoWeiXinPri;
    QPlainTextEdit *mmoWeiXinContactUs;
    QPlainTextEdit *mmoWeiXinAboutUs;
};
