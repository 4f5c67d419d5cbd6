#include "platform/ui/SingleInstance.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <unistd.h>

namespace {

constexpr int kAnswerWaitMs = 2000;
constexpr int kFirstStartWaitMs = 5000;
const QByteArray kRaiseRequest = "raise\n";
const QByteArray kRaiseAnswer = "ok\n";

QString RuntimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    QDir().mkpath(dir);
    return dir;
}

// The display the program shows on: a logon is one display, so the screen
// number of an X display (":0.1") does not count.
QString DisplayName()
{
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!wayland.isEmpty())
        return wayland;
    const QString x = qEnvironmentVariable("DISPLAY");
    const qsizetype colon = x.lastIndexOf(QLatin1Char(':'));
    const qsizetype dot = x.indexOf(QLatin1Char('.'), colon + 1);
    return colon >= 0 && dot > colon ? x.left(dot) : x;
}

// A file-name part made of the text's letters, digits and "._-" only.
QString FileNamePart(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding("._-", QByteArray(), '_'));
}

}

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent)
{
    // The runtime folder may be the shared temporary folder, so the user is
    // part of the name too.
    const QString base = RuntimeFolder() + QStringLiteral("/tessvik-") + key + QLatin1Char('-')
                         + QString::number(getuid()) + QLatin1Char('-') + FileNamePart(DisplayName());
    lockPath_ = base + QStringLiteral(".lock");
    socketPath_ = base + QStringLiteral(".sock");
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::CheckPreviousInstance()
{
    lock_ = std::make_unique<QLockFile>(lockPath_);
    lock_->setStaleLockTime(0);   // a lock is stale only when its process is gone
    const QDeadlineTimer deadline(kFirstStartWaitMs);
    while (true) {
        if (lock_->tryLock(0))
            return !BecomeFirst();
        if (lock_->error() != QLockFile::LockFailedError)
            return false;   // the lock cannot be used at all: run normally
        if (AskFirstToRaise())
            return true;
        if (deadline.hasExpired())
            return true;   // the first instance holds the lock but does not answer yet
        QThread::msleep(100);
    }
}

bool SingleInstance::BecomeFirst()
{
    QLocalServer::removeServer(socketPath_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_))
        return true;   // runs as the first instance, only unreachable
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = server_->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] {
                if (!client->canReadLine())
                    return;
                if (client->readLine() == kRaiseRequest) {
                    emit raiseRequested();
                    client->write(kRaiseAnswer);
                    client->flush();
                }
                client->disconnectFromServer();
            });
        }
    });
    return true;
}

bool SingleInstance::AskFirstToRaise()
{
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(kAnswerWaitMs))
        return false;
    socket.write(kRaiseRequest);
    socket.flush();
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(kAnswerWaitMs))
            break;
    }
    return true;
}

void BringProgramToFront(QWidget *mainWindow)
{
    if (mainWindow && mainWindow->isMinimized())
        mainWindow->showNormal();
    QWidget *target = QApplication::activeModalWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target)
        target = mainWindow;
    if (!target)
        return;
    target->show();
    target->raise();
    target->activateWindow();
}
