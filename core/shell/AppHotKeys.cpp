/*
 * Sends plain key presses to registered actions through an event filter on the whole application,
 * so that a key works in any window. Register fills the table from key to action, and KeyOfName
 * turns a name into a key for it. eventFilter claims the matching keys and queues their action.
 */
#include "core/shell/AppHotKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>

AppHotKeys::AppHotKeys(QObject *parent) : QObject(parent)
{
    // The filter on qApp sees the events of every object before their target does; the destructor
    // removes it again.
    qApp->installEventFilter(this);
}

AppHotKeys::~AppHotKeys()
{
    qApp->removeEventFilter(this);
}

int AppHotKeys::KeyOfName(const QString &name)
{
    // For example "F8" gives Qt::Key_F8, while "Ctrl+F8" or "F8, F9" give 0.
    const QKeySequence sequence = QKeySequence::fromString(name.trimmed(), QKeySequence::PortableText);
    if (sequence.count() != 1 || sequence[0].keyboardModifiers() != Qt::NoModifier)
        return 0;
    return sequence[0].key();
}

bool AppHotKeys::Register(int key, std::function<void()> action)
{
    if (key == 0 || actions_.contains(key))
        return false;
    actions_.insert(key, std::move(action));
    return true;
}

void AppHotKeys::Unregister(int key)
{
    actions_.remove(key);
}

bool AppHotKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    // The keypad flag is dropped so that keypad keys count as plain; any other modifier lets the
    // event through.
    const Qt::KeyboardModifiers modifiers = keyEvent->modifiers() & ~Qt::KeypadModifier;
    const auto action = actions_.constFind(keyEvent->key());
    if (action == actions_.constEnd() || modifiers != Qt::NoModifier)
        return QObject::eventFilter(watched, event);
    // The override only claims the key; the press that follows runs it.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    // Run from the loop: the action may open a modal form.
    if (!keyEvent->isAutoRepeat())
        QMetaObject::invokeMethod(this, *action, Qt::QueuedConnection);
    // Auto-repeats are swallowed without running, so holding the key down runs the action once.
    return true;
}
