#pragma once
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// Calls action with the next modal window once it is shown (a dialog's exec()
// blocks the test, so the answer comes from a timer). Gives up after
// timeoutMs; WhenModalShown's result tells whether the action ran.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget *)> action, int timeoutMs = 5000);
    bool answered() const { return *answered_; }

private:
    std::shared_ptr<bool> answered_;
};

// Text of a message box (QMessageBox::text()), empty for other widgets.
QString MessageBoxText(QWidget *widget);
