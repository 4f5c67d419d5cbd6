#pragma once
#include <QDialog>

class QSpinBox;

// "横向拆分单元格": how many columns a cell is split into, 2 to 50.
class THorizontalSplitFrm : public QDialog {
    Q_OBJECT
public:
    explicit THorizontalSplitFrm(QWidget *parent = nullptr);
    int Count() const;

private:
    QSpinBox *spnVSplitCount;
};
