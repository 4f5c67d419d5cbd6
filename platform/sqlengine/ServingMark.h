#pragma once
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// Who may replace the databases of a data folder is decided by one lock: an
// exclusive flock on the folder itself (its directory), which no deletion or
// renaming of a file inside can drop and which the kernel drops with the
// process, a killed one included. An application server holds it for its
// life; a restore holds it while it writes; nothing else asks for it, so
// reads, BACKUP and a standalone desktop work beside a server.
class DataFolderLock {
public:
    enum class State {
        Held,
        HeldElsewhere,   // by a server or a restore of another process or handle
        Failed,   // the folder cannot be opened or locked
    };

    // Tries the lock once, without waiting.
    explicit DataFolderLock(const QString &dataFolder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    State state() const { return state_; }
    // Why the lock could not be tried (State::Failed).
    const QString &failure() const { return failure_; }

private:
    int fd_ = -1;
    State state_ = State::Failed;
    QString failure_;
};

// The application server's hold on its data folder, with the mark beside it:
// the file "tessvik-server.lock", holding the server's address for those it
// refuses. The mark only names; the lock decides. While the server runs it
// writes the mark again whenever it is deleted or changed, and removes it
// as it stops; one a killed server left behind is removed by the next
// holder.
class ServingMark {
public:
    ServingMark() = default;
    ~ServingMark();
    ServingMark(const ServingMark &) = delete;
    ServingMark &operator=(const ServingMark &) = delete;

    // Holds the folder; false with a reason naming who holds it already.
    bool Hold(const QString &dataFolder, QString &error);
    // Writes the address into the mark and keeps it there.
    void Publish(const QString &address);

    // The address in a folder's mark; empty when there is none.
    static QString AddressIn(const QString &dataFolder);
    // Who holds a folder that the caller found held elsewhere, as a message
    // names it: "the application server on HOST:PORT" from the mark, or a
    // general name when the mark does not tell.
    static QString NamedHolder(const QString &dataFolder);
    // Removes a mark no server keeps any more; called only under the lock.
    static void RemoveLeftMark(const QString &dataFolder);

private:
    void KeepMark();

    QString dataFolder_;
    QByteArray text_;
    std::unique_ptr<DataFolderLock> lock_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread keeper_;
};
