/*
 * Keeps the process's single notifier in a function-local static and sends notices to it, or to
 * the error log when none is installed.
 */
#include "platform/base/UserNotice.h"

#include "platform/base/LogFile.h"

namespace {

std::unique_ptr<UserNotifier> &Installed()
{
    static std::unique_ptr<UserNotifier> notifier;
    return notifier;
}

}

void InstallUserNotifier(std::unique_ptr<UserNotifier> notifier)
{
    Installed() = std::move(notifier);
}

void NotifyUser(NoticeKind kind, const QString &message, const QString &caption)
{
    // The log line joins the caption and the message, for example "Save: disk full"; the notice
    // kind is dropped.
    if (Installed())
        Installed()->Notify(kind, message, caption);
    else
        LogError(caption + QStringLiteral(": ") + message);
}

QString ActiveWindowCaption()
{
    return Installed() ? Installed()->ActiveWindowCaption() : QString();
}
