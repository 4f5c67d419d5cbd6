/*
 * Answers the next visible modal window from a chain of 20 ms timer polls that share an answered
 * flag with the ModalAnswer, and stops once the action has run or the deadline has passed.
 */
#include "ModalAnswer.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

namespace {

void Poll(std::function<void(QWidget *)> action, std::shared_ptr<bool> answered, QDeadlineTimer deadline)
{
    // A poll that runs late must not answer a modal of a later step.
    if (deadline.hasExpired())
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
        *answered = true;
        action(modal);
        return;
    }
    // The chain holds its own copies, so it keeps polling until the deadline even after the
    // ModalAnswer is gone.
    QTimer::singleShot(20, [action, answered, deadline] { Poll(action, answered, deadline); });
}

}

ModalAnswer::ModalAnswer(std::function<void(QWidget *)> action, int timeoutMs)
    : answered_(std::make_shared<bool>(false))
{
    const QDeadlineTimer deadline(timeoutMs);
    auto answered = answered_;
    QTimer::singleShot(20, [action, answered, deadline] { Poll(action, answered, deadline); });
}

QString MessageBoxText(QWidget *widget)
{
    auto *box = qobject_cast<QMessageBox *>(widget);
    return box ? box->text() : QString();
}
