#pragma once
// Answers the modal windows a step opens one after another.
#include "support/FormDriver.h"

#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

// Answers the modal windows one after another and keeps their texts.
class ModalChain {
public:
    explicit ModalChain(QList<std::function<void(QWidget *)>> steps) : steps_(std::move(steps)) { Next(); }
    const QStringList &Texts() const { return texts_; }
    bool Done() const { return steps_.isEmpty(); }

private:
    void Next()
    {
        if (steps_.isEmpty())
            return;
        answer_ = std::make_unique<ModalAnswer>([this](QWidget *modal) {
            texts_ << MessageBoxText(modal);
            const auto step = steps_.takeFirst();
            QTimer::singleShot(0, &guard_, [this] { Next(); });
            step(modal);
        });
    }
    QList<std::function<void(QWidget *)>> steps_;
    QStringList texts_;
    std::unique_ptr<ModalAnswer> answer_;
    QObject guard_;  // drops the pending step when the chain goes
};

// Presses the button of a message box (closes any other window).
inline std::function<void(QWidget *)> Press(QMessageBox::StandardButton button)
{
    return [button](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (box && box->button(button))
            box->button(button)->click();
        else
            modal->close();
    };
}
