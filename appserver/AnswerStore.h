#pragma once
#include <QByteArray>
#include <QHash>

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>

// The answers of recent requests by request key, so that a request repeated
// after a broken link is answered again instead of run twice. A repeat that
// comes while the first run is still working waits for its answer. A key
// comes with the digest of its request's body: the same key with another
// body is no repeat, and gets no answer.
//
// Only answers up to kMaxKeptBytes are kept after their run: statements and
// saves answer in a few bytes, and a large result is a read that may run
// again. The entries take at most totalBytes, counted with their keys,
// digests and bookkeeping (a small answer holds more of those than of
// itself); past it the oldest go first.
class AnswerStore {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr qsizetype kMaxKeptBytes = 1024 * 1024;
    AnswerStore(std::chrono::seconds keep, qsizetype totalBytes) : keep_(keep), totalBytes_(totalBytes) { }

    // Runs work once per key within the keep time and gives its answer;
    // nothing when the key was run for another digest. When work raises,
    // nothing is stored and the error reaches every waiter.
    std::optional<QByteArray> RunOnce(const QByteArray &key, const QByteArray &digest,
                                      const std::function<QByteArray()> &work);

    // Repeats now waiting for a first run's answer.
    int WaitingRepeats();

private:
    struct Entry {
        std::shared_future<QByteArray> answer;
        QByteArray digest;
        Clock::time_point made;
        qsizetype bytes = 0;   // counted against the total, the order record's apart
        bool done = false;   // its answer is made
    };
    void DropExpired(Clock::time_point now);
    void Keep(const QByteArray &key, qsizetype answerBytes);
    void Forget(const QByteArray &key);
    void DropFront();

    std::chrono::seconds keep_;
    qsizetype totalBytes_;
    qsizetype keptBytes_ = 0;
    int waitingRepeats_ = 0;
    std::mutex mutex_;
    QHash<QByteArray, Entry> answers_;
    std::deque<std::pair<Clock::time_point, QByteArray>> order_;
};
