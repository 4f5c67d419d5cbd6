#pragma once
#include "platform/ui/BaseForm.h"

class QLabel;
class QPropertyAnimation;
class QTimer;

// The start-up picture "splash.jpg": 500 × 300, centred, borderless, fading
// in over 2.5 s; its one-second timer closes it at the first tick after.
class TfrmF_Spash : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_Spash(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Timer1Timer();

    QLabel *img1;
    QTimer *Timer1;
    QPropertyAnimation *fade_;
};
