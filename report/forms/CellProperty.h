#pragma once
#include "report/ReportModel.h"
#include "report/TemplateEditing.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QSpinBox;

// What "单元格综合属性设置" applies to the selected cells.
struct AllCellProperties {
    CellBorders Borders;
    uint32_t Diagonal = 0;
    LogFontRecord Font;
    uint32_t TextColor = 0;
    uint32_t BackColor = kWhite;
    int HorzAlign = 0;
    int VertAlign = 1;
};

// "单元格综合属性设置": borders, diagonals, alignment, font and colours at
// once; it starts from fixed values, never from the cells.
class TPropertyForm : public QDialog {
    Q_OBJECT
public:
    explicit TPropertyForm(QWidget *parent = nullptr);
    AllCellProperties Values() const;

private:
    void PickFont();
    void PickColor(uint32_t &color);

    std::array<QCheckBox *, 4> lines_;
    std::array<QSpinBox *, 4> widths_;
    std::array<QCheckBox *, 6> diagonals_;
    QComboBox *cbHorzAlign, *cbVertAlign;
    LogFontRecord font_;
    uint32_t text_ = 0, back_ = kWhite;
};
