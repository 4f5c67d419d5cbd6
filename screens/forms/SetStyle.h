#pragma once
#include "platform/ui/BaseForm.h"

#include <QPointer>

class GridView;
class QCheckBox;
class QGroupBox;
class QLineEdit;

// "修改显示样式": the caption, width, order and visibility of one column of
// the grid named by Param grdAddress; nothing is edited once that grid has gone.
class TfrmSetStyle : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmSetStyle(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void InitShow();
    void btnOKClick();
    void SaveShow();

    QPointer<GridView> grd;
    QString ModName;
    QString SelectedFieldName;
    QGroupBox *pnlStyle;
    QLineEdit *edtCOL;
    QLineEdit *edtLBL;
    QLineEdit *edtWIDTH;
    QLineEdit *edtSEQ;
    QCheckBox *chkHide;
};
