#pragma once
#include <QDialog>

#include <cstdint>

class QLabel;

// "颜色设置": a sample with the cell's text and background colours, each
// changed through the colour dialog.
class TColorSetFrm : public QDialog {
    Q_OBJECT
public:
    explicit TColorSetFrm(QWidget *parent = nullptr);
    void SetColors(uint32_t textColor, uint32_t backColor);
    uint32_t TextColor() const { return text_; }
    uint32_t BackColor() const { return back_; }

private:
    void PickColor(uint32_t &color, const QString &title);
    void ShowSample();

    QLabel *pnlSample;
    uint32_t text_ = 0, back_ = 0xFFFFFF;
};

// The same dialog opened from a content dialog's "颜色" button.
class TColorForm : public TColorSetFrm {
    Q_OBJECT
public:
    using TColorSetFrm::TColorSetFrm;
};
