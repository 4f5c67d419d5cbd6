/*
 * Shows one borderless wait window with a red message and removes it again. The window is held in
 * a function-local guarded pointer: ShowWait creates or reuses it, HideWait deletes it, and
 * WaitWindow exposes it. RunWhileWaiting wraps work on a separate thread between those two calls.
 */
#include "screens/Wait.h"

#include "platform/ui/BaseForm.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Borderless, 391 × 106, centred on the desktop.
class TfrmF_Wait : public TfrmBaseFormStyle {
public:
    TfrmF_Wait() : TfrmBaseFormStyle(QStringLiteral("frmF_Wait"), nullptr)
    {
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
        setFixedSize(391, 106);
        lblInfo = new QLabel(QStringLiteral("正在执行操作，请稍候……"), this);
        lblInfo->setObjectName(QStringLiteral("lblInfo"));
        lblInfo->setAlignment(Qt::AlignCenter);
        lblInfo->setStyleSheet(QStringLiteral("color: red; background: transparent"));
        QFont font(QStringLiteral("微软雅黑"));
        font.setPixelSize(24);
        lblInfo->setFont(font);
        (new QVBoxLayout(this))->addWidget(lblInfo);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center() - rect().center());
    }
    QLabel *lblInfo;
};

// The QPointer becomes null if the window is destroyed elsewhere, so ShowWait then builds a new
// one instead of reusing a deleted one.
QPointer<TfrmF_Wait> &frmWait()
{
    static QPointer<TfrmF_Wait> window;
    return window;
}

}   // namespace

void ShowWait(const QString &message)
{
    if (!frmWait())
        frmWait() = new TfrmF_Wait;
    if (!message.isEmpty())
        frmWait()->lblInfo->setText(message);
    frmWait()->show();
    // Processing events here lets the window paint before the caller goes on with blocking work.
    QApplication::processEvents();
}

void HideWait()
{
    if (TfrmF_Wait *window = frmWait()) {
        // The pointer is cleared before closing, so WaitWindow returns null from this point on.
        frmWait() = nullptr;
        window->close();
        delete window;
    }
    QApplication::processEvents();
}

QWidget *WaitWindow()
{
    return frmWait();
}

void RunWhileWaiting(const QString &message, const std::function<void()> &work)
{
    ShowWait(message);
    QThread *thread = QThread::create(work);
    QEventLoop loop;
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    // The local loop keeps the window repainting while holding back clicks and keys; the thread's
    // finished signal quits it.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Waiting after the loop makes sure the thread has fully stopped before it is deleted.
    thread->wait();
    delete thread;
    HideWait();
}
