#pragma once
#include <QDialog>

class QCheckBox;
class QRadioButton;

// "行属性设置": whether the line's band applies to variables only, and a
// fixed row height. Only an OK button; closing the window cancels.
class TFrmBandPrintProperty : public QDialog {
    Q_OBJECT
public:
    explicit TFrmBandPrintProperty(QWidget *parent = nullptr);
    void SetValues(const QString &bandPrintProperty, bool fixRowHeight);
    QString BandPrintProperty() const;
    bool FixRowHeight() const;

private:
    QRadioButton *VarRadioButton, *BandRadioButton;
    QCheckBox *CbIsFixRowHeight;
};
