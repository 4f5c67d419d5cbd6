/*
 * Shows the splash picture in a frameless fixed-size dialog that fades itself in and then closes.
 * showEvent loads the picture and starts the opacity animation. The one-second timer, already
 * running from construction, ends the dialog with mrOk once that animation has finished.
 */
#include "admin/forms/F_Spash.h"

#include "platform/base/ProgramFolder.h"
#include "platform/ui/FormRegistry.h"

#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>

TESSVIK_REGISTER_FORM(TfrmF_Spash);

namespace {

const int kFadeMs = 2500;

}   // namespace

TfrmF_Spash::TfrmF_Spash(QWidget *parent) : TfrmBaseFormStyle(QStringLiteral("frmF_Spash"), parent)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(500, 300);
    if (QScreen *screen = this->screen()) {
        const QRect area = screen->geometry();
        // Centres the window on its screen's full geometry; with no screen it keeps the default
        // position.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
    }
    img1 = new QLabel(this);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setGeometry(rect());
    img1->setScaledContents(true);
    fade_ = new QPropertyAnimation(this, "windowOpacity", this);
    fade_->setDuration(kFadeMs);
    fade_->setStartValue(0.0);
    fade_->setEndValue(1.0);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TfrmF_Spash::Timer1Timer);
    Timer1->start();
}

void TfrmF_Spash::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    const QString picture = ProgramPath(QStringLiteral("splash.jpg"));
    // A missing picture leaves the label empty, but the dialog still fades in and closes on time.
    if (QFile::exists(picture))
        img1->setPixmap(QPixmap(picture));
    fade_->start();
    repaint();
}

void TfrmF_Spash::Timer1Timer()
{
    // Both tests are needed. Before the first show the animation is also Stopped, but its current
    // time is 0, so timer ticks before the show do not close the dialog.
    if (fade_->state() == QAbstractAnimation::Stopped && fade_->currentTime() >= kFadeMs) {
        Timer1->stop();
        SetModalResult(mrOk);
    }
}
