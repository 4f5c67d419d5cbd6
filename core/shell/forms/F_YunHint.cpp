/*
 * Shows the cloud notice from AppInfo's YunHint package in a non-modal, always-on-top dialog. The
 * dialog is placed at the bottom right and sized by the package's Width and Height. It fades in
 * over one second when shown. The first close request is ignored and starts a half-second fade
 * out. When that fade ends it calls close again, and fadedOut_ then lets the close go through.
 */
#include "core/shell/forms/F_YunHint.h"

#include "core/data/Globals.h"
#include "platform/ui/FormRegistry.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace {

QString Link(const QString &url, const QString &text)
{
    // Both url and text are HTML-escaped, so a quote in the URL cannot end the href attribute and
    // markup in the text shows as plain characters.
    return QStringLiteral("<a href=\"") + url.toHtmlEscaped() + QStringLiteral("\">") + text.toHtmlEscaped()
           + QStringLiteral("</a>");
}

}

TESSVIK_REGISTER_FORM(TfrmF_YunHint);

TfrmF_YunHint::TfrmF_YunHint(QWidget *owner) : TfrmBaseFormStyle(QStringLiteral("frmF_YunHint"), owner)
{
    setWindowTitle(QStringLiteral("来自云端的消息……"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setModal(false);
    Pkg hint;
    hint.Expr(AppInfo.GetString(QStringLiteral("YunHint")));
    lblLink = new QLabel(this);
    lblLink->setObjectName(QStringLiteral("lblLink"));
    lblLink->setWordWrap(true);
    lblLink->setAlignment(Qt::AlignCenter);
    lblLink->setOpenExternalLinks(true);
    const QString type = hint.GetString(QStringLiteral("TYPE")).toUpper();
    const QString url = hint.GetString(QStringLiteral("URL"));
    // TYPE is upper-cased first, so "label" or "Web" match as well. Any other TYPE leaves the
    // label empty.
    if (type == QStringLiteral("LABEL"))
        lblLink->setText(Link(url, hint.GetString(QStringLiteral("Text"))));
    else if (type == QStringLiteral("WEB"))
        lblLink->setText(Link(url, url));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblLink);
    PlaceAtBottomRight(this,
                       QSize(hint.GetInteger(QStringLiteral("Width")), hint.GetInteger(QStringLiteral("Height"))));
}

void TfrmF_YunHint::showEvent(QShowEvent *event)
{
    TfrmBaseFormStyle::showEvent(event);
    Fade(0.0, 1.0, 1000);
}

void TfrmF_YunHint::closeEvent(QCloseEvent *event)
{
    if (fadedOut_) {
        TfrmBaseFormStyle::closeEvent(event);
        return;
    }
    // fadedOut_ is set before the fade starts. The close that the animation sends at its end
    // therefore reaches the base class instead of starting another fade.
    event->ignore();
    fadedOut_ = true;
    Fade(1.0, 0.0, 500);
}

void TfrmF_YunHint::Fade(double from, double to, int milliseconds)
{
    auto *animation = new QPropertyAnimation(this, "windowOpacity", this);
    animation->setDuration(milliseconds);
    animation->setStartValue(from);
    animation->setEndValue(to);
    // Only a fade to zero closes the window; the fade in just ends.
    if (to == 0.0)
        connect(animation, &QPropertyAnimation::finished, this, &QWidget::close);
    // DeleteWhenStopped frees the animation once it finishes, so repeated fades do not pile up
    // animation objects.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
