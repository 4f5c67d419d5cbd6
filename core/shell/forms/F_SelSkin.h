#pragma once
#include "platform/ui/BaseForm.h"

class QComboBox;

// The skin chooser: previews the chosen skin at once, stores it on OK only.
class TfrmF_SelSkin : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_SelSkin(QWidget *parent = nullptr);

private:
    void btnOKClick();
    QComboBox *cbxSkin;
};
