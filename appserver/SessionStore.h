#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>

#include <chrono>
#include <mutex>
#include <optional>

// A logged-in operator on one database; `account` is the cloud account of a
// cloud session (empty in network mode); `shop` is the operator's shop as the
// login read it, the shop the desktop's bills name; `passwordStamp` that of
// the password he logged in with (MethodRunner::PasswordStampOf); `peer` the
// session's own name, which its password checks count for (CheckPace).
struct Session {
    QString database;
    QString operatorId;
    QString account;
    QString shop;
    QByteArray passwordStamp;
    QString peer;
};

// Sessions by token; a session unused for longer than the idle limit is gone.
// Safe to use from every worker thread.
class SessionStore {
public:
    using Clock = std::chrono::steady_clock;
    explicit SessionStore(std::chrono::seconds idleLimit) : idleLimit_(idleLimit) { }

    // A new unguessable token for the session.
    QByteArray Open(const Session &session);
    // The session of a token, which counts as a use; none for an unknown or
    // expired token.
    std::optional<Session> Find(const QByteArray &token);
    void Close(const QByteArray &token);
    // The session's operator set his own password in it: it stays his.
    void Restamp(const QByteArray &token, const QByteArray &passwordStamp);
    // Ends every session of the operator on the database but the one of
    // `kept` (the operator's ID as stored; the database in any letter case).
    void CloseOperator(const QString &database, const QString &operatorId, const QByteArray &kept);

private:
    struct Entry {
        Session session;
        Clock::time_point lastUse;
    };
    void DropExpired(Clock::time_point now);

    std::chrono::seconds idleLimit_;
    std::mutex mutex_;
    QHash<QByteArray, Entry> sessions_;
    Clock::time_point lastSweep_ = Clock::now();
};
