#include "platform/base/CheckPace.h"

#include <QHash>

#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace CheckPace {
namespace {

constexpr qsizetype kMostKeptEntries = 4096;

// Failures of one subject, or of one subject by one peer, and when the next
// failed answer goes; of one peer, its failures since its last match, its
// checks running and when its failed answers go.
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

class Table {
public:
    // Only failed answers held back refuse an address: checks running side
    // by side (tills logging in together behind one address, one of them
    // mistyped before) are never refused.
    bool Begin(const QString &peer, Clock::time_point now)
    {
        const std::lock_guard lock(mutex_);
        Entry &entry = entries_[PeerKey(peer)];
        entry.DropSent(now);
        if (entry.waiting.size() >= kMostWaitingTurns)
            return false;
        ++entry.running;
        return true;
    }
    void Abandon(const QString &peer)
    {
        const std::lock_guard lock(mutex_);
        --entries_[PeerKey(peer)].running;
    }
    // When the answer goes; now for a match.
    Clock::time_point End(const QString &subject, const QString &peer, bool matched, Clock::time_point now)
    {
        const std::lock_guard lock(mutex_);
        Entry &byPeer = entries_[PeerKey(peer)];
        --byPeer.running;
        if (matched) {
            byPeer.failures = 0;
            entries_.remove(SubjectKey(subject));
            entries_.remove(PeerKey(peer) + SubjectKey(subject));
            return now;
        }
        ++byPeer.failures;
        // Names that are no operator's do not fill the table: entries long
        // past go once it grows.
        if (entries_.size() > kMostKeptEntries)
            entries_.removeIf([now](QHash<QString, Entry>::iterator kept) {
                return kept.value().next < now && kept.value().waiting.empty() && kept.value().running == 0;
            });
        const Clock::time_point bySubject = entries_[SubjectKey(subject)].Fail(now, now + kSubjectCap);
        const Clock::time_point at = std::max(entries_[PeerKey(peer) + SubjectKey(subject)].Fail(now), bySubject);
        entries_[PeerKey(peer)].waiting.push_back(at);
        return at;
    }

private:
    static QString PeerKey(const QString &peer) { return QStringLiteral("peer ") + peer; }
    static QString SubjectKey(const QString &subject) { return QStringLiteral("subject ") + subject; }

    std::mutex mutex_;
    QHash<QString, Entry> entries_;
};

Table &Shared()
{
    static Table table;
    return table;
}

thread_local QString threadPeer;
thread_local bool threadHoldsAnswers = false;
thread_local std::optional<Clock::time_point> threadAnswerHold;

}   // namespace

PeerScope::PeerScope(const QString &peer) : outer_(std::exchange(threadPeer, peer)) { }

PeerScope::~PeerScope()
{
    threadPeer = outer_;
}

Turn::Turn(QString subject, Wait wait) : subject_(std::move(subject)), peer_(threadPeer), wait_(wait)
{
    granted_ = Shared().Begin(peer_, Clock::now());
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
    const Clock::time_point at = Shared().End(subject_, peer_, matched, Clock::now());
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
