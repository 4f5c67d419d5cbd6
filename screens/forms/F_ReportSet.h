#pragma once
#include "platform/ui/BaseForm.h"

class DBPkg;
class GridView;
class QLineEdit;
class QPlainTextEdit;

// "报表设置": a report module's find rows and report query. Only for
// operators with its privilege, as every report user runs what it saves.
class TfrmF_ReportSet : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_ReportSet(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void btnFindClick();
    void btnSaveClick();

    DBPkg *pFind;
    QLineEdit *edtMOD;
    QLineEdit *edtLBL;
    GridView *grdFind;
    QPlainTextEdit *mmo1;
    QPlainTextEdit *mmo2;
    QString foundModule_;   // the module whose rows the grid holds
    bool checked_ = false;
};
