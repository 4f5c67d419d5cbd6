#pragma once
#include "report/forms/DesignDialogParts.h"

#include <QDialog>

// "单元格字体对齐": horizontal and vertical alignment of the selected cells.
class TFontAlignFrm : public QDialog {
    Q_OBJECT
public:
    explicit TFontAlignFrm(QWidget *parent = nullptr);
    const AlignRadios &Align() const { return align_; }

private:
    AlignRadios align_;
};
