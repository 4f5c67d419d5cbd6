/*
 * Delivers main-window messages to one replaceable handler on a single process-wide bus, either at
 * once or through the event loop.
 */
#include "platform/ui/MessageBus.h"

#include <QMetaObject>
#include <QPointer>

void MessageBus::setHandler(Handler handler)
{
    handler_ = std::move(handler);
}

void MessageBus::post(int msg, qintptr wParam, qintptr lParam)
{
    // The handler is read when the queued call runs, not when it is posted.
    QMetaObject::invokeMethod(
        this, [this, msg, wParam, lParam] { send(msg, wParam, lParam); }, Qt::QueuedConnection);
}

qintptr MessageBus::send(int msg, qintptr wParam, qintptr lParam)
{
    return handler_ ? handler_(msg, wParam, lParam) : 0;
}

MessageBus &MainBus()
{
    static MessageBus bus;
    return bus;
}
