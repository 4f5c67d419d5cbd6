#pragma once
#include <QString>

#include <functional>

class QWidget;

// The one wait window around a long operation: ShowWait shows it without
// blocking (a second call only changes its text; an empty text keeps the
// one shown), HideWait closes it. Both let the window paint at once.
void ShowWait(const QString &message);
void HideWait();
// The wait window while one is shown, else null.
QWidget *WaitWindow();

// Runs `work` on a thread of its own while the wait window shows the
// message; meanwhile the window's thread goes on with timers and painting,
// not with the operator's input. `work` must not throw nor touch widgets.
void RunWhileWaiting(const QString &message, const std::function<void()> &work);
