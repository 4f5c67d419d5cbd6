/*
 * Shared helpers for the lookup dialogs. They frame a dialog and place it on its screen from the
 * request in Param, and read a picked NAME back out of the rows. PanelDrag is an event filter that
 * lets panels drag their dialog.
 */
#include "screens/forms/LookupFrame.h"

#include "core/data/Globals.h"
#include "platform/dataset/DataSet.h"
#include "screens/LookupHandover.h"
#include "screens/LookupQueries.h"

#include <QDialog>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

void SetupLookupWindow(QDialog *dialog, const QSize &size)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // The selector matches the dialog's object name, so the border is drawn on the dialog itself
    // and not on its children.
    dialog->setStyleSheet(QStringLiteral("#%1 { border: 1px solid palette(dark); }").arg(dialog->objectName()));
    dialog->resize(size);
    const QScreen *screen = dialog->screen() ? dialog->screen() : QGuiApplication::primaryScreen();
    // Without any screen, placement falls back to a 1024 × 768 area.
    const QRect whole = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // The taskbar height is the full height minus the available height, for example 1080 − 1040 =
    // 40.
    const int taskbar = screen ? whole.height() - screen->availableGeometry().height() : 0;
    const QPoint corner = LookupRequest::FromParam(Param).at;
    // PlaceLookupDialog takes the corner as top first, then left.
    dialog->move(PlaceLookupDialog(size, corner.y(), corner.x(), whole.size(), taskbar));
}

std::optional<QString> PickedName(DataSet &rows)
{
    if (rows.FindField(QStringLiteral("NAME")) < 0)
        return std::nullopt;
    return rows.FieldByName(QStringLiteral("NAME")).AsString();
}

PanelDrag::PanelDrag(QDialog *dialog, bool onlyWhenShown)
    : QObject(dialog), dialog_(dialog), onlyWhenShown_(onlyWhenShown)
{
}

void PanelDrag::Watch(QWidget *panel)
{
    panel->installEventFilter(this);
}

bool PanelDrag::eventFilter(QObject *watched, QEvent *event)
{
    // While the dialog is hidden and onlyWhenShown is set, every event passes through untouched.
    if (onlyWhenShown_ && !dialog_->isVisible())
        return QObject::eventFilter(watched, event);
    auto *mouse = static_cast<QMouseEvent *>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() != Qt::LeftButton)
            break;
        last_ = mouse->globalPosition().toPoint();
        // When the window system takes over the move, dragging_ stays false and the press is not
        // consumed; otherwise the press is consumed and manual dragging begins.
        dragging_ = !(dialog_->windowHandle() && dialog_->windowHandle()->startSystemMove());
        return dragging_;
    case QEvent::MouseMove:
        if (!dragging_)
            break;
        // The dialog moves by the mouse's change since the last event: from (100,100) to (105,98)
        // shifts it by (5,−2).
        dialog_->move(dialog_->pos() + mouse->globalPosition().toPoint() - last_);
        last_ = mouse->globalPosition().toPoint();
        return true;
    case QEvent::MouseButtonRelease:
        // Release ends a manual drag without consuming the event.
        dragging_ = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
