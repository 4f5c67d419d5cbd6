/*
 * Drives Qt forms from tests. Controls are looked up by objectName through Find, then filled or
 * clicked either directly or through QTest key and mouse events. Modal windows are answered by
 * timer polls, because a dialog's exec() blocks the test. Each ModalAnswer shares a State with its
 * chain of polls, so Stop() or the end of its gtest test cancels a poll still queued. ModalAnswers
 * arms a fresh ModalAnswer before each answer runs, and WarningsWhile and KeyInWarnings build on
 * it to collect and close the warnings shown while typing.
 */
#include "FormDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A poll outlives its ModalAnswer; one still waiting when its test ends
// would answer the next test's window.
bool OutlivedItsTest(const ::testing::TestInfo *test)
{
    // True once gtest has moved on to another test or none is running, since current_test_info
    // then differs from the pointer captured at construction.
    return ::testing::UnitTest::GetInstance()->current_test_info() != test;
}

// Each call checks once and, with no visible modal active, reschedules itself 20 ms later; the
// copies of action, state and deadline travel with every timer, so the chain runs on after its
// ModalAnswer is destroyed and only the shared state can halt it.
void Poll(std::function<void(QWidget *)> action, std::shared_ptr<ModalAnswer::State> state, QDeadlineTimer deadline)
{
    // A poll that runs late must not answer a modal of a later step.
    if (deadline.hasExpired() || state->stopped || OutlivedItsTest(state->test))
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
        // Set before the action runs, so answered() already reads true while the action is still
        // inside, for instance, a nested exec().
        state->answered = true;
        action(modal);
        return;
    }
    QTimer::singleShot(20, [action, state, deadline] { Poll(action, state, deadline); });
}

}

// The deadline starts here, not at the first poll: with the default 5000 ms the chain gives up
// about 5 s after construction, whether or not a window ever showed.
ModalAnswer::ModalAnswer(std::function<void(QWidget *)> action, int timeoutMs) : state_(std::make_shared<State>())
{
    // Captured so Poll can tell when the test that made this answer has ended.
    state_->test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QDeadlineTimer deadline(timeoutMs);
    auto state = state_;
    QTimer::singleShot(20, [action, state, deadline] { Poll(action, state, deadline); });
}

ModalAnswers::ModalAnswers(std::function<void(QWidget *)> action, int timeoutMs)
    : action_(std::move(action)), timeoutMs_(timeoutMs)
{
    Arm();
}

// Stops every armed answer, including the last one still waiting, so no window shown after this
// object goes is answered.
ModalAnswers::~ModalAnswers()
{
    for (auto &answer : answers_)
        answer->Stop();
}

// The next window is watched for before this one is answered, so a window
// opened from inside the answer is answered too.
void ModalAnswers::Arm()
{
    // The lambda captures this; the destructor's Stop calls keep queued polls from calling it once
    // the ModalAnswers is gone.
    answers_.push_back(std::make_unique<ModalAnswer>(
        [this](QWidget *modal) {
            // Arming first means a window the action opens, such as a box raised from a dialog's
            // OK, already has a poll queued to answer it.
            Arm();
            action_(modal);
        },
        timeoutMs_));
}

QString MessageBoxText(QWidget *widget)
{
    auto *box = qobject_cast<QMessageBox *>(widget);
    return box ? box->text() : QString();
}

QString ClickAndAnswer(const QObject *form, const QString &button)
{
    auto text = std::make_shared<QString>();
    // The text is held by a shared pointer because the lambda is copied into every queued poll.
    ModalAnswer box([text](QWidget *w) {
        *text = MessageBoxText(w);
        // A modal that is not a dialog is left open; only its text, empty for anything but a
        // message box, is kept.
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->accept();
    });
    Click(form, button);
    // A box the click raised was modal inside it; none may be answered later.
    box.Stop();
    return *text;
}

void SetText(const QObject *form, const QString &name, const QString &text)
{
    // Found as a plain QObject so one name can be any of the three control kinds; any other kind
    // raises MissingControl naming the kind expected.
    QObject *control = Find<QObject>(form, name);
    if (auto *line = qobject_cast<QLineEdit *>(control))
        line->setText(text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        memo->setPlainText(text);
    else if (auto *combo = qobject_cast<QComboBox *>(control))
        combo->setCurrentText(text);
    else
        throw MissingControl(name + " (as a text control)");
}

void Type(const QObject *form, const QString &name, const QString &text)
{
    auto *line = Find<QLineEdit>(form, name);
    // selectAll then del removes the old text through the editing path and insert adds the new, so
    // textEdited fires as for typed input.
    line->selectAll();
    line->del();
    line->insert(text);
}

void Click(const QObject *form, const QString &name)
{
    QObject *control = Find<QObject>(form, name);
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        button->click();
    else if (auto *action = qobject_cast<QAction *>(control))
        action->trigger();
    else
        throw MissingControl(name + " (as a button or action)");
}

void MouseClick(const QObject *form, const QString &name)
{
    QTest::mouseClick(Find<QWidget>(form, name), Qt::LeftButton);
}

void KeyIn(const QObject *form, const QString &name, const QString &text)
{
    auto *control = Find<QWidget>(form, name);
    control->setFocus();
    // Ctrl+A selects everything so the Delete that follows empties the control before the new text
    // is keyed.
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(control, Qt::Key_Delete);
    // QTest::keyClicks aborts on Chinese text: an input method commits it.
    const auto isLatin = [](QChar c) { return c.unicode() < 0x80; };
    // Splits the text into longest runs of Latin and non-Latin characters: "AB中文1" gives "AB",
    // "中文", "1", sent as keys, one commit, keys.
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at;
        const bool latin = isLatin(text.at(at));
        while (end < text.size() && isLatin(text.at(end)) == latin)
            ++end;
        const QString run = text.mid(at, end - at);
        if (latin) {
            QTest::keyClicks(control, run);
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(run);
            QApplication::sendEvent(control, &commit);
        }
        at = end;
    }
}

void ScanIn(const QObject *form, const QString &name, const QString &text)
{
    auto *control = Find<QWidget>(form, name);
    control->setFocus();
    QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
    // keyClicks sends all keys without returning to the event loop between them; Return then ends
    // the scan.
    QTest::keyClicks(control, text);
    QTest::keyClick(control, Qt::Key_Return);
}

QStringList WarningsWhile(const std::function<void()> &typing)
{
    QStringList texts;
    {
        // Every modal shown is recorded and closed rather than accepted; the scope ends the
        // ModalAnswers, so no later window is touched.
        ModalAnswers answers([&texts](QWidget *modal) {
            texts << MessageBoxText(modal);
            modal->close();
        });
        typing();
        // One more pass of the event loop lets a warning posted by the last key show while the
        // answers still watch.
        QCoreApplication::processEvents();
    }
    return texts;
}

QStringList KeyInWarnings(const QObject *form, const QString &name, const QString &text)
{
    return WarningsWhile([&] {
        KeyIn(form, name, text);
        // A refusal's warning waits for the keys typed with it.
        QCoreApplication::processEvents();
        // Offscreen no window is active to move the focus on.
        QFocusEvent left(QEvent::FocusOut);
        // The focus-out goes to the control itself, so an editor that checks its value on leaving
        // runs that check as when the operator moves on.
        QApplication::sendEvent(Find<QWidget>(form, name), &left);
    });
}

bool WaitFor(const std::function<bool()> &condition, int timeoutMs)
{
    // qWaitFor processes events while it polls the condition and returns whether it held before
    // the timeout.
    return QTest::qWaitFor(condition, timeoutMs);
}
