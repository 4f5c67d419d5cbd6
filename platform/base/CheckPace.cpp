#include "platform/base/CheckPace.h"

#include <QHash>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace CheckPace {
namespace {

constexpr qsizetype kMostKeptEntries = 4096;

// Failures of one subject, of one peer, or of one subject by one peer, and
// when the next failed answer goes; the peer's checks running; and, where
// a check may be refused, when the failed answers still waiting go.
struct Entry {
    int failures = 0;
    int running = 0;
    Clock::time_point next;
    std::vector<Clock::time_point> waiting;

    void DropSent(Clock::time_point now)
    {
        std::erase_if(waiting, [now](Clock::time_point at) { return at <= now; });
    }
    Clock::time_point Fail(Clock::time_point now, Clock::time_point latest = Clock::time_point::max())
    {
        failures = std::min(failures + 1, kMostCountedFailures);
        next = std::min(std::max(now, next) + failures * kPausePerFailure, latest);
        return next;
    }
};

struct Check {
    const QString &subject;
    const QString &peer;
    PeerKind kind;
};

class Table {
public:
    // Only failed answers held back refuse: checks running side by side
    // (tills logging in together behind one address, one of them mistyped
    // before) are never refused.
    bool Begin(const Check &check, Clock::time_point now)
    {
        const std::lock_guard lock(mutex_);
        Entry &refusing = entries_[RefusingKey(check)];
        refusing.DropSent(now);
        if (refusing.waiting.size() >= kMostWaitingTurns)
            return false;
        ++entries_[PeerKey(check.peer)].running;
        return true;
    }
    void Abandon(const QString &peer)
    {
        const std::lock_guard lock(mutex_);
        --entries_[PeerKey(peer)].running;
    }
    // When the answer goes; now for a match.
    Clock::time_point End(const Check &check, bool matched, Clock::time_point now)
    {
        const std::lock_guard lock(mutex_);
        Entry &byPeer = entries_[PeerKey(check.peer)];
        --byPeer.running;
        if (matched) {
            byPeer.failures = 0;
            entries_.remove(SubjectKey(check.subject));
            entries_.remove(PairKey(check));
            return now;
        }
        const Clock::time_point ofPeer = byPeer.Fail(now, now + kPeerCap);
        // Names that are no operator's do not fill the table: entries long
        // past go once it grows.
        if (entries_.size() > kMostKeptEntries)
            entries_.removeIf([now](QHash<QString, Entry>::iterator kept) {
                return kept.value().next < now && kept.value().waiting.empty() && kept.value().running == 0;
            });
        const Clock::time_point ofSubject = entries_[SubjectKey(check.subject)].Fail(now, now + kSubjectCap);
        const Clock::time_point at = std::max({entries_[PairKey(check)].Fail(now), ofSubject, ofPeer});
        entries_[RefusingKey(check)].waiting.push_back(at);
        return at;
    }

private:
    static QString PeerKey(const QString &peer) { return QStringLiteral("peer ") + peer; }
    static QString SubjectKey(const QString &subject) { return QStringLiteral("subject ") + subject; }
    static QString PairKey(const Check &check) { return PeerKey(check.peer) + SubjectKey(check.subject); }
    // A session answers for all its checks; an address only for each
    // subject's, as strangers share it.
    static QString RefusingKey(const Check &check)
    {
        return check.kind == PeerKind::Session ? PeerKey(check.peer) : PairKey(check);
    }

    std::mutex mutex_;
    QHash<QString, Entry> entries_;
};

Table &Shared()
{
    static Table table;
    return table;
}

thread_local QString threadPeer;
thread_local PeerKind threadPeerKind = PeerKind::Session;
thread_local bool threadHoldsAnswers = false;
thread_local std::optional<Clock::time_point> threadAnswerHold;

}   // namespace

PeerScope::PeerScope(const QString &peer, PeerKind kind)
    : outer_(std::exchange(threadPeer, peer)), outerKind_(std::exchange(threadPeerKind, kind))
{
}

PeerScope::~PeerScope()
{
    threadPeer = outer_;
    threadPeerKind = outerKind_;
}

Turn::Turn(QString subject, Wait wait)
    : subject_(std::move(subject)), peer_(threadPeer), kind_(threadPeerKind), wait_(wait)
{
    granted_ = Shared().Begin({subject_, peer_, kind_}, Clock::now());
}

Turn::~Turn()
{
    if (granted_)
        Shared().Abandon(peer_);
}

void Turn::End(bool matched)
{
    if (!granted_)
        return;
    granted_ = false;
    const Clock::time_point at = Shared().End({subject_, peer_, kind_}, matched, Clock::now());
    if (matched)
        return;
    if (threadHoldsAnswers)
        threadAnswerHold = std::max(threadAnswerHold.value_or(at), at);
    else if (wait_ == Wait::Allowed)
        std::this_thread::sleep_until(at);
}

AnswerHolding::AnswerHolding()
{
    threadHoldsAnswers = true;
    threadAnswerHold.reset();
}

AnswerHolding::~AnswerHolding()
{
    threadHoldsAnswers = false;
    threadAnswerHold.reset();
}

std::optional<Clock::time_point> AnswerHolding::Until()
{
    return threadAnswerHold;
}

}   // namespace CheckPace
