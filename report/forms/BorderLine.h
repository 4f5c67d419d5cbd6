#pragma once
#include "report/TemplateEditing.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QSpinBox;

// "边框线设置": the four border lines and their widths (0 or 1).
class TBorderLineFrm : public QDialog {
    Q_OBJECT
public:
    explicit TBorderLineFrm(QWidget *parent = nullptr);
    void SetBorders(const CellBorders &borders);
    CellBorders Borders() const;

private:
    void TickAll(bool ticked);

    std::array<QCheckBox *, 4> lines_;
    std::array<QSpinBox *, 4> widths_;
};
