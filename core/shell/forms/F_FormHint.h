#pragma once
#include "platform/ui/BaseForm.h"

class QLabel;
class QTimer;

// The toast: shows Param pnlCaption at the bottom right of the screen, on
// top of everything, and closes itself after three seconds.
class TfrmF_FormHint : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_FormHint(QWidget *owner = nullptr);

private:
    QLabel *pnl1;
    QTimer *tmr1;
};
