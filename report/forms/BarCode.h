#pragma once
#include <QDialog>

#include <optional>

class QLineEdit;

// "条形码设置": the bar-code step, digits only.
class TBarCodeFrm : public QDialog {
    Q_OBJECT
public:
    explicit TBarCodeFrm(QWidget *parent = nullptr);
    void SetStep(int step);
    // None when the step is empty: nothing changes.
    std::optional<int> Step() const;

private:
    QLineEdit *edtBarCodeStepHE;
};
