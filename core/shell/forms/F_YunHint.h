#pragma once
#include "platform/ui/BaseForm.h"

class QLabel;

// The notice of the cloud account (AppInfo YunHint: Width, Height, TYPE,
// Text, URL) at the bottom right of the screen. A "LABEL" notice shows its
// text as a link to URL; a "WEB" notice, having no page view here, shows
// its URL as a link that opens in the desktop's browser.
class TfrmF_YunHint : public TfrmBaseFormStyle {
    Q_OBJECT
public:
    explicit TfrmF_YunHint(QWidget *owner = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Fade(double from, double to, int milliseconds);
    QLabel *lblLink;
    bool fadedOut_ = false;
};
