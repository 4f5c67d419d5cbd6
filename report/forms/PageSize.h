#pragma once
#include <QDialog>

class QSpinBox;

// "页面设置" without a printer: the page size in pixels, 0 to 2000; OK
// stores it as the unit's saved page size.
class Tpageset : public QDialog {
    Q_OBJECT
public:
    explicit Tpageset(QWidget *parent = nullptr);

private:
    void accept() override;

    QSpinBox *MEPageWidth, *MEPageHeight;
};
