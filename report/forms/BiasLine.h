#pragma once
#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;

// "斜线设置": the six diagonals, all unticked when shown.
class TBiasLineFrm : public QDialog {
    Q_OBJECT
public:
    explicit TBiasLineFrm(QWidget *parent = nullptr);
    uint32_t Mask() const;

private:
    std::array<QCheckBox *, 6> ticks_;
};
