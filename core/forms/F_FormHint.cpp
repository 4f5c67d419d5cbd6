/*
 * A modeless, always-on-top hint window that shows the text left in Param pnlCaption. It sits at
 * the screen's bottom right and closes after three seconds through a single-shot timer.
 * PlaceAtBottomRight gives any window a fixed size and that corner position.
 */
#include "core/forms/F_FormHint.h"

#include "core/Globals.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TfrmF_FormHint::TfrmF_FormHint(QWidget *owner) : TfrmBaseFormStyle(QStringLiteral("frmF_FormHint"), owner)
{
    setWindowTitle(QStringLiteral("提示"));
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setModal(false);
    pnl1 = new QLabel(Param.GetString(QStringLiteral("pnlCaption")), this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setAlignment(Qt::AlignCenter);
    pnl1->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnl1);
    PlaceAtBottomRight(this, QSize(321, 178));
    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setSingleShot(true);
    connect(tmr1, &QTimer::timeout, this, &QWidget::close);
    tmr1->start(3000);
}

void PlaceAtBottomRight(QWidget *window, const QSize &size)
{
    window->setFixedSize(size);
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the window keeps its fixed size but is not moved.
    if (!screen)
        return;
    const QRect whole = screen->geometry();
    const int taskBarHeight = whole.bottom() - screen->availableGeometry().bottom();
    // Example: on a 1920×1080 screen whose available area ends 40 pixels higher, a 321×178 window
    // goes to x 1599, y 838 (1080 − 178 − 40 − 24).
    window->move(whole.width() - size.width(), whole.height() - size.height() - taskBarHeight - 24);
}
