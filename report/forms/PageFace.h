#pragma once
#include "report/ReportModel.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;

struct PageFace {
    WinRect Margins;   // millimetres
    bool IsNewTable = true;
    int DataLine = 1;
    int TablePerPage = 1;
};

// "页面设置": margins in millimetres, data lines and tables per page.
class TPageFaceFrm : public QDialog {
    Q_OBJECT
public:
    explicit TPageFaceFrm(QWidget *parent = nullptr);
    void SetValues(const PageFace &face);
    PageFace Values() const;

private:
    QSpinBox *LeftEdit, *TopEdit, *RightEdit, *BottomEdit, *LineCountEdit, *TableCountEdit;
    QCheckBox *NewTableBox;
};
