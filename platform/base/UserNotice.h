#pragma once
#include <QString>

#include <memory>

enum class NoticeKind { Information, Warning, Error };

// How code below the user interface tells the operator something. The shell
// installs one at start-up (message boxes); where none is installed (the
// application server, tests without windows) a notice is written to
// ErrorLog.txt instead.
class UserNotifier {
public:
    virtual ~UserNotifier() = default;
    virtual void Notify(NoticeKind kind, const QString &message, const QString &caption) = 0;
    // The title of the window the operator works in, for log lines.
    virtual QString ActiveWindowCaption() const = 0;
};

// Installs the notifier of the process; nullptr goes back to logging.
void InstallUserNotifier(std::unique_ptr<UserNotifier> notifier);

void NotifyUser(NoticeKind kind, const QString &message, const QString &caption);
QString ActiveWindowCaption();
