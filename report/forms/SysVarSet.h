#pragma once
#include "report/forms/AddParent.h"

class QCheckBox;

// "设置单元格系统变量" (system items) or "设置单元格变量" (company values):
// the variable dialog; "最后一页打印" prints the value on the last page only.
class TSysVarSetFrm : public TFrmAddParent {
    Q_OBJECT
public:
    explicit TSysVarSetFrm(QWidget *parent = nullptr);
    bool IsSysProper = false;
    // Fills the list for the mode and preselects the item the cell shows.
    void IsSysProPerAddItem(bool system, const QStringList &varItems, const QString &cellText, bool lastPage);
    bool LastPage() const;

private:
    QCheckBox *CBEndPrint;
};
