/*
 * Fits a window onto its screen. The area comes from the window's screen or the primary one, the
 * room is that area less the frame, and FitOnScreen shrinks the window to the room, then clamps
 * its position inside the area.
 */
#include "platform/ui/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

// A window manager's title bar and borders, before the window has a frame.
constexpr QSize kFrameAllowance(8, 40);

QSize FrameOf(const QWidget *window)
{
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    // A top-level window not yet created gets kFrameAllowance instead of its measured frame.
    return window->isWindow() && !window->testAttribute(Qt::WA_WState_Created) ? kFrameAllowance : frame;
}

}

QRect AvailableScreenArea(const QWidget *window)
{
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize RoomOnScreen(const QWidget *window)
{
    const QRect area = AvailableScreenArea(window);
    // Without a screen the room is unbounded, so bounding a size by it changes nothing.
    return area.isEmpty() ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX) : area.size() - FrameOf(window);
}

void FitOnScreen(QWidget *window)
{
    const QRect area = AvailableScreenArea(window);
    if (area.isEmpty())
        return;
    window->resize(window->size().boundedTo(RoomOnScreen(window)));
    const QSize outer = window->size() + FrameOf(window);
    // QRect's right and bottom are inclusive, hence the +1. The max keeps the upper bound at or
    // above the lower, as std::clamp requires, so a window larger than the area sits at its left
    // or top edge.
    window->move(std::clamp(window->x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
                 std::clamp(window->y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
}
