#pragma once
#include <QRect>
#include <QSize>

class QWidget;

// The part of the window's screen (the primary one before it is shown) that
// a window may cover, task bars left out; empty without a screen.
QRect AvailableScreenArea(const QWidget *window);

// The largest size the window itself may take there: the area less its frame
// (before the first show, room for a title bar).
QSize RoomOnScreen(const QWidget *window);

// Shrinks a window larger than that room to it and moves it inside, so that
// its edges and the buttons along them can be reached on a small screen.
void FitOnScreen(QWidget *window);
