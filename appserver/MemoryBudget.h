#pragma once
#include <QtGlobal>

#include <mutex>

// What the workers hold at once for the requests they serve: each request's
// statement while it is translated and run (estimated from its body before
// a worker takes it) and each answer from the moment it is made until it is
// sent. A request is taken on only while its estimate fits beside what is
// held; an answer is charged as it is made, past the budget when it must be,
// so that what follows waits until it is sent.
class MemoryBudget {
public:
    explicit MemoryBudget(qsizetype bytes) : total_(bytes) { }

    qsizetype total() const { return total_; }
    // False when the bytes do not fit beside what is held; a request within
    // the budget always fits once nothing is held.
    bool TryTake(qsizetype bytes);
    void Take(qsizetype bytes);
    void Give(qsizetype bytes);

    // A request's estimate: its statement is held several times over while
    // it is translated and run (the body, its UTF-16 text, the translation,
    // SQLite's copies): 8x the body (BM_LargeRequestMemory, docs/appserver.md).
    static qsizetype RequestCost(qsizetype requestBytes);

private:
    const qsizetype total_;
    std::mutex mutex_;
    qsizetype held_ = 0;
};
