#pragma once
#include <QByteArray>
#include <QHash>
#include <QtGlobal>

#include <mutex>

// What requests and answers hold at once: each request's statement while it
// is translated and run (estimated from its body before a worker takes it)
// and each answer from the moment it is made until it is sent, counted for
// the operator or cloud account whose session sent it (the owner; empty for
// a login). A request is taken on only while its estimate fits:
// - a small one (at most smallBytes()) beside everything held, or, when
//   that is full, within the reserve kept for small requests alone;
// - a larger one beside everything held within the budget less the reserve;
// - either within its owner's part while its owner holds anything, so that
//   one owner never holds the budget, yet its largest request still runs.
// Once nothing is held, any request within the budget fits. An answer is
// charged as it is made, past the budget when it must be, so that what
// follows waits until it is sent.
class MemoryBudget {
public:
    explicit MemoryBudget(qsizetype bytes) : total_(bytes) { }

    qsizetype total() const { return total_; }
    qsizetype reserve() const { return total_ / 8; }
    qsizetype smallBytes() const { return total_ / 64; }
    qsizetype ownerPart() const { return (total_ - reserve()) / 4; }

    // False when the request's estimate does not fit as above.
    bool TakeForRequest(const QByteArray &owner, qsizetype cost);
    void GiveRequest(const QByteArray &owner, qsizetype cost);
    void TakeForAnswer(const QByteArray &owner, qsizetype bytes);
    void GiveAnswer(const QByteArray &owner, qsizetype bytes);

    // A request's estimate: its statement is held several times over while
    // it is translated and run (the body, its UTF-16 text, the translation,
    // SQLite's copies): 8x the body (BM_LargeRequestMemory, docs/appserver.md).
    static qsizetype RequestCost(qsizetype requestBytes);

private:
    void Add(const QByteArray &owner, qsizetype bytes);   // under mutex_

    const qsizetype total_;
    std::mutex mutex_;
    qsizetype held_ = 0;
    qsizetype heldBySmall_ = 0;   // the estimates of small requests
    QHash<QByteArray, qsizetype> owners_;
};
