#pragma once
// The one driver of real forms in widget tests: find controls by objectName,
// type and click as an operator would, answer the next modal window, and wait
// for a condition instead of sleeping.
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace testing {
class TestInfo;
}

// Raised when a form lacks the control a test names, so the test fails with
// the name instead of crashing on a null pointer.
class MissingControl : public std::runtime_error {
public:
    explicit MissingControl(const QString &name) : std::runtime_error("no control named " + name.toStdString()) { }
};

// The child of form with the objectName and type; raises MissingControl.
template <typename T = QWidget> T *Find(const QObject *form, const QString &name)
{
    T *child = form ? form->findChild<T *>(name) : nullptr;
    if (!child)
        throw MissingControl(name);
    return child;
}

// Sets the text of a line edit, memo or combo box (the combo's current text).
void SetText(const QObject *form, const QString &name, const QString &text);

// Replaces a line edit's text as the operator types it: unlike SetText it
// raises textEdited, to which data-aware editors write their field.
void Type(const QObject *form, const QString &name, const QString &text);

// Clicks a button or triggers an action.
void Click(const QObject *form, const QString &name);

// Clicks the control with the left mouse button in its middle.
void MouseClick(const QObject *form, const QString &name);

// Replaces the control's text as an operator does: focus, Ctrl+A, Delete,
// then the text as key presses; runs of non-Latin text (Chinese) come as an input
// method's commit.
void KeyIn(const QObject *form, const QString &name, const QString &text);

// Keys the text in as KeyIn does, then leaves the control as the operator's
// next box would; the texts of the warnings shown meanwhile, each closed.
QStringList KeyInWarnings(const QObject *form, const QString &name, const QString &text);

// Types the text as a barcode scanner does: Ctrl+A, then every key with no
// event handled between them, then Enter.
void ScanIn(const QObject *form, const QString &name, const QString &text);

// Runs the event loop until condition holds or timeoutMs passes; the result
// tells which.
bool WaitFor(const std::function<bool()> &condition, int timeoutMs = 60000);

// Calls action with the next modal window once it is shown (a dialog's exec()
// blocks the test, so the answer comes from a timer). Gives up after
// timeoutMs; answered() tells whether the action ran.
class ModalAnswer {
public:
    explicit ModalAnswer(std::function<void(QWidget *)> action, int timeoutMs = 5000);
    bool answered() const { return state_->answered; }
    // Answers nothing from now on, so a later step's window is left alone.
    void Stop() { state_->stopped = true; }

    struct State {
        bool answered = false;
        bool stopped = false;
        const ::testing::TestInfo *test = nullptr;   // the test that waits; the answer ends with it
    };

private:
    std::shared_ptr<State> state_;
};

// Answers every modal window shown while it lives, one after the other or
// nested (a dialog whose OK opens a message box), with action.
class ModalAnswers {
public:
    explicit ModalAnswers(std::function<void(QWidget *)> action, int timeoutMs = 5000);
    ~ModalAnswers();
    ModalAnswers(const ModalAnswers &) = delete;
    ModalAnswers &operator=(const ModalAnswers &) = delete;

private:
    void Arm();

    std::function<void(QWidget *)> action_;
    int timeoutMs_;
    std::vector<std::unique_ptr<ModalAnswer>> answers_;
};

// The texts of the windows shown while typing runs, each closed as it shows;
// a warning that waits for the keys typed has shown once this returns.
QStringList WarningsWhile(const std::function<void()> &typing);

// Text of a message box (QMessageBox::text()), empty for other widgets.
QString MessageBoxText(QWidget *widget);

// Clicks the button and accepts the message box it shows; the box's text.
QString ClickAndAnswer(const QObject *form, const QString &button);

// Answers the modal windows one after another and keeps their texts.
class ModalChain {
public:
    explicit ModalChain(QList<std::function<void(QWidget *)>> steps) : steps_(std::move(steps)) { Next(); }
    // A step still waiting for its window must not answer it once the chain is gone.
    ~ModalChain()
    {
        if (answer_)
            answer_->Stop();
    }
    ModalChain(const ModalChain &) = delete;
    ModalChain &operator=(const ModalChain &) = delete;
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
    QObject guard_;   // drops the pending step when the chain goes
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

// Clicks the control and gives the texts of the boxes it shows, each answered
// with the next button; allAnswered tells whether every answer was used.
inline QStringList ClickAnswering(const QObject *form, const QString &control,
                                  const QList<QMessageBox::StandardButton> &answers, bool *allAnswered = nullptr)
{
    QList<std::function<void(QWidget *)>> steps;
    for (QMessageBox::StandardButton answer : answers)
        steps << Press(answer);
    ModalChain chain(steps);
    Click(form, control);
    if (allAnswered)
        *allAnswered = chain.Done();
    return chain.Texts();
}

// A chain step for a window that closes by itself (a pay window): the
// message box shown once it is gone is answered with answer and its text
// added to texts. A box cannot be answered as a chain's next step: the
// working window stays the active modal until it closes. A window gone
// before the chain saw it leaves the chain its box at once.
inline std::function<void(QWidget *)> AfterSelfClosing(std::function<void(QWidget *)> answer, QStringList &texts)
{
    return [answer, &texts](QWidget *window) {
        if (auto *box = qobject_cast<QMessageBox *>(window)) {
            texts << box->text();
            return answer(box);
        }
        auto *poll = new QTimer;
        poll->setInterval(20);
        QObject::connect(poll, &QTimer::timeout, [poll, window, answer, &texts] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == window || !box->isVisible())
                return;
            poll->stop();
            poll->deleteLater();
            texts << box->text();
            answer(box);
        });
        poll->start();
    };
}
