#pragma once
#include "platform/ui/BaseForm.h"

class QLineEdit;

// "保存搜索器": the name of a search to save, into Param FilterName.
class TfrmF_SaveFilter : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_SaveFilter(QWidget *parent = nullptr);

private:
    void btnOKClick();

    QLineEdit *edtName;
};
