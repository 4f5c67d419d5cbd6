#pragma once
#include "platform/ui/BaseForm.h"

class QLineEdit;

// Picks the workbook a stock bill's lines are imported from; out Param
// ImportFileName (an existing file) with modal result 1.
class TfrmF_BillDetailImport : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_BillDetailImport(QWidget *parent = nullptr);

    void btnSELClick();
    void btnOKClick();

private:
    QLineEdit *edtFileName = nullptr;
};
