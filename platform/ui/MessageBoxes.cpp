/*
 * Builds every message box and question through one modal helper, which parents the box to the
 * active window and returns the button pressed. The OK/Cancel and Yes/No questions compare that
 * button with their affirmative one. An installed MessageBoxNotifier routes notices of each kind,
 * raised below the user interface, into these same boxes.
 */
#include "platform/ui/MessageBoxes.h"

#include "platform/base/UserNotice.h"

#include <QApplication>
#include <QMessageBox>

namespace {

int ShowBox(QMessageBox::Icon icon, const QString &message, const QString &caption,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
            QMessageBox::StandardButton defaultButton = QMessageBox::NoButton)
{
    // With no active window the box has no parent and stands on its own.
    QMessageBox box(icon, caption, message, buttons, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("MessageBox"));
    // The plain boxes pass NoButton, which leaves the choice of default button to Qt.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return box.exec();
}

class MessageBoxNotifier : public UserNotifier {
public:
    void Notify(NoticeKind kind, const QString &message, const QString &caption) override
    {
        switch (kind) {
        case NoticeKind::Information:
            ShowInfo(message, caption);
            break;
        case NoticeKind::Warning:
            ShowWarning(message, caption);
            break;
        case NoticeKind::Error:
            ShowError(message, caption);
            break;
        }
    }

    QString ActiveWindowCaption() const override
    {
        const QWidget *window = QApplication::activeWindow();
        // Empty when no window of the application is active.
        return window ? window->windowTitle() : QString();
    }
};

}

void ShowError(const QString &message, const QString &caption)
{
    ShowBox(QMessageBox::Critical, StripServerErrorPrefix(message), caption);
}

void ShowInfo(const QString &message, const QString &caption)
{
    ShowBox(QMessageBox::Information, message, caption);
}

void ShowWarning(const QString &message, const QString &caption)
{
    ShowBox(QMessageBox::Warning, message, caption);
}

namespace {

QMessageBox::Icon IconOf(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Warning:
        // Warning, and any value not listed, falls through to the warning icon.
        break;
    }
    return QMessageBox::Warning;
}

}

bool AskOkCancel(const QString &message, const QString &caption, BoxIcon icon, bool cancelIsDefault)
{
    // Any result other than OK, including closing the box without choosing, gives false.
    return ShowBox(IconOf(icon), message, caption, QMessageBox::Ok | QMessageBox::Cancel,
                   cancelIsDefault ? QMessageBox::Cancel : QMessageBox::Ok)
           == QMessageBox::Ok;
}

bool AskYesNo(const QString &message, const QString &caption, BoxIcon icon, bool noIsDefault)
{
    // Any result other than Yes, including closing the box without choosing, gives false.
    return ShowBox(IconOf(icon), message, caption, QMessageBox::Yes | QMessageBox::No,
                   noIsDefault ? QMessageBox::No : QMessageBox::Yes)
           == QMessageBox::Yes;
}

void InstallMessageBoxNotifier()
{
    InstallUserNotifier(std::make_unique<MessageBoxNotifier>());
}
