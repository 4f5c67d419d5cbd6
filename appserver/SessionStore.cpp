/*
 * Keeps sessions in one hash by random hex token under one mutex; Find returns a copy and renews
 * its last use, and idle entries go both when Find meets one and in a whole-hash sweep run at most
 * once a second.
 */
#include "appserver/SessionStore.h"

#include <QRandomGenerator>

QByteArray SessionStore::Open(const Session &session)
{
    // Eight 32-bit words give 32 random bytes, which become a 64-character hex token.
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray token = QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex();
    const std::lock_guard lock(mutex_);
    sessions_.insert(token, Entry{session, Clock::now()});
    return token;
}

std::optional<Session> SessionStore::Find(const QByteArray &token)
{
    const Clock::time_point now = Clock::now();
    const std::lock_guard lock(mutex_);
    DropExpired(now);
    const auto found = sessions_.find(token);
    if (found == sessions_.end())
        return std::nullopt;
    // The sweep may have been skipped within its second, so the found entry's own idleness is
    // checked here.
    if (now - found->lastUse > idleLimit_) {
        sessions_.erase(found);
        return std::nullopt;
    }
    found->lastUse = now;
    return found->session;
}

void SessionStore::Close(const QByteArray &token)
{
    const std::lock_guard lock(mutex_);
    sessions_.remove(token);
}

void SessionStore::Restamp(const QByteArray &token, const QByteArray &passwordStamp)
{
    const std::lock_guard lock(mutex_);
    if (const auto found = sessions_.find(token); found != sessions_.end())
        found->session.passwordStamp = passwordStamp;
}

void SessionStore::CloseOperator(const QString &database, const QString &operatorId, const QByteArray &kept)
{
    const std::lock_guard lock(mutex_);
    sessions_.removeIf([&](const auto &item) {
        const Session &session = item.value().session;
        // The operator ID compares exactly and the database without letter case; the session of
        // `kept` stays.
        return item.key() != kept && session.operatorId == operatorId
               && session.database.compare(database, Qt::CaseInsensitive) == 0;
    });
}

void SessionStore::DropExpired(Clock::time_point now)
{
    // This limits the full scan to once a second per store.
    if (now - lastSweep_ < std::chrono::seconds(1))
        return;
    lastSweep_ = now;
    sessions_.removeIf([&](const auto &item) { return now - item.value().lastUse > idleLimit_; });
}
