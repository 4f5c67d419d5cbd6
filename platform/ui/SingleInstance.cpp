#include "platform/ui/SingleInstance.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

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

}

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent)
{
    const QString base = RuntimeFolder() + QStringLiteral("/tessvik-") + key;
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
            return true;    // the first instance holds the lock but does not answer yet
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
