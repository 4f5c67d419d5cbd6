/*
 * Keeps one server per data folder and tells others who holds it. DataFolderLock takes a
 * non-blocking exclusive flock on a descriptor of the folder itself, held until the descriptor
 * closes. ServingMark::Hold takes that lock, deleting a mark file left behind on success, or
 * naming the holder from the mark when the folder is held elsewhere. Publish, called after a
 * successful Hold, writes the address into the mark and starts a thread that rewrites it every
 * kMarkCheck when it is gone or changed; the destructor stops and joins that thread, then removes
 * the mark while the lock is still held.
 */
#include "platform/sqlengine/ServingMark.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// How soon a deleted or changed mark is written again.
constexpr std::chrono::milliseconds kMarkCheck(500);

QString MarkFile(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(QStringLiteral("tessvik-server.lock"));
}

QByteArray MarkText(const QString &dataFolder)
{
    QFile mark(MarkFile(dataFolder));
    // At most 256 bytes are read; a missing or unreadable mark reads as empty.
    return mark.open(QIODevice::ReadOnly) ? mark.read(256) : QByteArray();
}

void WriteMark(const QString &dataFolder, const QByteArray &text)
{
    QFile mark(MarkFile(dataFolder));
    // An open failure is ignored; the keeper thread writes again on its next round.
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate))
        mark.write(text);
}

}   // namespace

DataFolderLock::DataFolderLock(const QString &dataFolder)
{
    // O_DIRECTORY lets only a folder open here, and O_CLOEXEC keeps started programs from
    // inheriting the descriptor and with it the lock.
    fd_ = ::open(QFile::encodeName(dataFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        failure_ = QStringLiteral("cannot open the data folder \"%1\": %2")
                       .arg(dataFolder, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        state_ = State::Held;
        return;
    }
    // errno is saved before anything else can change it; any error but EWOULDBLOCK becomes the
    // failure text.
    const int error = errno;
    if (error == EWOULDBLOCK) {
        state_ = State::HeldElsewhere;
        return;
    }
    failure_ = QStringLiteral("cannot lock the data folder \"%1\": %2")
                   .arg(dataFolder, QString::fromLocal8Bit(std::strerror(error)));
}

DataFolderLock::~DataFolderLock()
{
    if (fd_ >= 0)
        ::close(fd_);   // drops the lock
}

ServingMark::~ServingMark()
{
    // The keeper thread exists only after Publish; stopping_ is set under the mutex so the waiting
    // predicate sees it.
    if (keeper_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        keeper_.join();
    }
    // Removed while still held: no other holder's mark is touched.
    if (lock_ && lock_->state() == DataFolderLock::State::Held)
        RemoveLeftMark(dataFolder_);
}

bool ServingMark::Hold(const QString &dataFolder, QString &error)
{
    dataFolder_ = dataFolder;
    lock_ = std::make_unique<DataFolderLock>(dataFolder);
    switch (lock_->state()) {
    case DataFolderLock::State::Held:
        // A mark found while this process holds the lock can only be left from an earlier holder.
        RemoveLeftMark(dataFolder);
        return true;
    case DataFolderLock::State::HeldElsewhere:
        error = QStringLiteral("the data folder \"%1\" is held by %2").arg(dataFolder, NamedHolder(dataFolder));
        return false;
    case DataFolderLock::State::Failed:
        error = lock_->failure();
        return false;
    }
    return false;
}

void ServingMark::Publish(const QString &address)
{
    text_ = address.toUtf8() + '\n';
    WriteMark(dataFolder_, text_);
    // The thread uses this object; the destructor joins it before any member is destroyed.
    keeper_ = std::thread([this] { KeepMark(); });
}

void ServingMark::KeepMark()
{
    std::unique_lock lock(mutex_);
    // wait_for returns true as soon as stopping_ is set, ending the loop, and false after each
    // kMarkCheck timeout, which triggers one check and rewrite.
    while (!wake_.wait_for(lock, kMarkCheck, [this] { return stopping_; })) {
        if (MarkText(dataFolder_) != text_)
            WriteMark(dataFolder_, text_);
    }
}

QString ServingMark::AddressIn(const QString &dataFolder)
{
    // trimmed() drops the newline Publish appends.
    return QString::fromUtf8(MarkText(dataFolder)).trimmed();
}

QString ServingMark::NamedHolder(const QString &dataFolder)
{
    const QString address = AddressIn(dataFolder);
    // An empty address (no mark, or an empty one) gives the generic holder text.
    return address.isEmpty() ? QStringLiteral("another application server (or a restore)")
                             : QStringLiteral("the application server on ") + address;
}

void ServingMark::RemoveLeftMark(const QString &dataFolder)
{
    QFile::remove(MarkFile(dataFolder));
}
