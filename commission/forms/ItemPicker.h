#pragma once
#include "platform/ui/BaseForm.h"

class DBPkg;
class GridView;
class QLineEdit;
class SelectionOrder;

// The picker of count goods or timed items: every row of its table by code
// and name, stopped ones included; "确定(&0)" or a double click hands the
// focused row's ID, or the selected rows' IDs in selection order, to
// Param GoodsString.
class ItemPicker : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    ItemPicker(const QString &componentName, const QString &caption, const QString &table, const QString &emptyText,
               QWidget *parent);
    ~ItemPicker() override;

    void btnFindClick();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString table_;
    QString emptyText_;
    bool shown_ = false;
    DBPkg *pData;
    QLineEdit *edtCODE;
    QLineEdit *edtNAME;
    GridView *grdData;
    SelectionOrder *picked_;
};
