#pragma once
#include "platform/ui/BaseForm.h"

class DbImage;
class QScrollArea;
class QSlider;

// "图片预览": a read-only picture of a blob field with four fit modes and
// zoom in whole percent (buttons, the keypad's plus and minus, the wheel).
class TfrmF_ImgView : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    enum class FitMode { Normal, Fit, Stretch, Proportional };

    explicit TfrmF_ImgView(QWidget *parent = nullptr);
    DbImage *Picture() const { return imgPIC; }
    int Zoom() const;
    FitMode Mode() const { return mode_; }
    // Saves the picture shown; false when there is none or it cannot be written.
    bool SavePicture(const QString &fileName) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void SetMode(FitMode mode);
    void ZoomBy(int (*step)(int));
    void ShowPicture();
    void SaveFromMenu();

    DbImage *imgPIC;
    QScrollArea *scroll_;
    QSlider *zoom_;
    FitMode mode_ = FitMode::Normal;
};
