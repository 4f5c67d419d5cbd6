#pragma once
#include <QString>

class QWidget;

// The one wait window around a long operation: ShowWait shows it without
// blocking (a second call only changes its text; an empty text keeps the
// one shown), HideWait closes it. Both let the window paint at once.
void ShowWait(const QString &message);
void HideWait();
// The wait window while one is shown, else null.
QWidget *WaitWindow();
