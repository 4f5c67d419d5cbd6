/*
 * Keeps, for each database file, a first-come queue of Turn objects waiting for the write lock,
 * all guarded by one mutex per file. A step calls awaitFirstTry before its first attempt,
 * awaitRetry each time SQLite reports the lock busy, and took once it has the lock; the Turn's
 * destructor drops it from the queue if it is still there. released clears the known holder,
 * counts a release and wakes only the front Turn. That Turn goes on when it is first, no known
 * holder remains and a release has been counted since it last looked.
 */
#include "platform/sqlengine/WriteLine.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <thread>

namespace {

// A few milliseconds at first, tens once the holder keeps the lock longer.
WriteLine::Clock::duration LookStep(int attempt)
{
    static constexpr std::array<int, 5> kStepsMs{1, 2, 5, 10, 20};
    // An attempt past the table stays on the last step: attempt 7 gives index min(7, 4) = 4, so 20
    // ms.
    return std::chrono::milliseconds(kStepsMs[std::min<size_t>(size_t(attempt), kStepsMs.size() - 1)]);
}

}   // namespace

std::shared_ptr<WriteLine> WriteLine::Of(const QString &file)
{
    static std::mutex mutex;
    static QHash<QString, std::weak_ptr<WriteLine>> lines;
    const std::lock_guard lock(mutex);
    // Only weak pointers are kept, so a line lives while connections share it; expired entries are
    // swept only when a new line is made.
    std::shared_ptr<WriteLine> line = lines.value(file).lock();
    if (!line) {
        lines.removeIf([](const auto &entry) { return entry.value().expired(); });
        line = std::make_shared<WriteLine>();
        lines.insert(file, line);
    }
    return line;
}

WriteLine::Turn::Turn(WriteLine &line, const void *connection, Clock::time_point deadline)
    : line_(line), connection_(connection), deadline_(deadline)
{
}

WriteLine::Turn::~Turn()
{
    // Leaving also wakes the next waiter, so a step that failed still passes the turn on.
    const std::lock_guard lock(line_.mutex_);
    if (inLine_)
        leave();
}

bool WriteLine::Turn::first() const
{
    return inLine_ && line_.line_.front() == this;
}

void WriteLine::Turn::join()
{
    // The stored iterator lets leave() erase in constant time; list iterators stay valid while
    // others join and leave.
    place_ = line_.line_.insert(line_.line_.end(), this);
    inLine_ = true;
}

void WriteLine::Turn::leave()
{
    line_.line_.erase(place_);
    inLine_ = false;
    line_.wakeFirst();
}

void WriteLine::Turn::awaitFirstTry()
{
    std::unique_lock lock(line_.mutex_);
    seenReleases_ = line_.releases_;
    // With nobody waiting and no known holder, the Turn does not join and tries at once.
    if (line_.line_.empty() && !line_.holder_)
        return;
    join();
    changed_.wait_until(lock, deadline_, [this] { return first() && !line_.holder_; });
    // A release seen while waiting is not counted again by the next awaitRetry.
    seenReleases_ = line_.releases_;
}

bool WriteLine::Turn::awaitRetry()
{
    std::unique_lock lock(line_.mutex_);
    if (!inLine_)
        join();
    for (;;) {
        const bool next = first() && !line_.holder_;
        // Going on needs a release since the failed try; when first with no known holder and no
        // release, the holder is outside the process.
        if (next && line_.releases_ != seenReleases_)
            break;
        const Clock::time_point now = Clock::now();
        if (now >= deadline_)
            return false;
        if (!next) {
            changed_.wait_until(lock, deadline_);
            continue;
        }
        // First, and the lock is held where the line cannot see it: look again soon.
        const Clock::time_point look = std::min(deadline_, now + LookStep(looks_));
        // Only a timeout short of the deadline retries and lengthens the next look (1, 2, 5, 10,
        // 20 ms); a notify re-checks.
        if (changed_.wait_until(lock, look) == std::cv_status::timeout && look < deadline_) {
            ++looks_;
            break;
        }
    }
    seenReleases_ = line_.releases_;
    return true;
}

void WriteLine::Turn::took()
{
    const std::lock_guard lock(line_.mutex_);
    if (inLine_)
        leave();
    // The next waiter, woken by leave(), sees holder_ already set because both happen under the
    // same lock.
    line_.holder_ = connection_;
}

void WriteLine::released(const void *connection)
{
    const std::lock_guard lock(mutex_);
    // The count rises whoever lets go, so a waiter polling an unknown holder also retries.
    if (holder_ == connection)
        holder_ = nullptr;
    ++releases_;
    wakeFirst();
}

void WriteLine::wakeFirst()
{
    if (!line_.empty())
        line_.front()->changed_.notify_one();
}

int WriteLine::waiting()
{
    const std::lock_guard lock(mutex_);
    return int(line_.size());
}

bool PauseBeforeLookingAgain(int attempt, WriteLine::Clock::time_point deadline)
{
    const WriteLine::Clock::time_point now = WriteLine::Clock::now();
    if (now >= deadline)
        return false;
    // The pause is cut to the time left before the deadline.
    std::this_thread::sleep_for(std::min<WriteLine::Clock::duration>(LookStep(attempt), deadline - now));
    return true;
}
