/*
 * Remembers the answer of each request key, so that a repeat waits for or reuses the first run
 * instead of running work again. The mutex is held only to look up and book entries. The work and
 * a repeat's wait both run unlocked, joined through a shared future. order_ records each entry's
 * key and made time. DropExpired and DropFront remove records from its front, and Keep trims the
 * oldest records while the kept bytes exceed the total. A record can outlive its entry, so an
 * entry is removed only when its made time matches the record's.
 */
#include "appserver/AnswerStore.h"

namespace {

// What an entry holds besides its texts: the hash node, the answer's shared
// state and the heap's headers of each allocation; and an order record's
// slot. The key is counted with its order record, which outlives a
// forgotten entry.
constexpr qsizetype kEntryBookkeepingBytes = 384;
constexpr qsizetype kOrderRecordBytes = 64;

qsizetype RecordBytes(const QByteArray &key)
{
    return kOrderRecordBytes + key.size();
}

}   // namespace

std::optional<QByteArray> AnswerStore::RunOnce(const QByteArray &key, const QByteArray &digest,
                                               const std::function<QByteArray()> &work)
{
    std::promise<QByteArray> promise;
    std::unique_lock lock(mutex_);
    const Clock::time_point now = Clock::now();
    DropExpired(now);
    const auto found = answers_.constFind(key);
    if (found != answers_.cend()) {
        if (found->digest != digest)
            return std::nullopt;
        const std::shared_future<QByteArray> answer = found->answer;
        ++waitingRepeats_;
        lock.unlock();
        // The wait runs unlocked so that the first run can lock to Keep or Forget. get rethrows
        // the work's exception to each repeat.
        answer.wait();
        lock.lock();
        --waitingRepeats_;
        lock.unlock();
        return answer.get();
    }
    const qsizetype entryBytes = kEntryBookkeepingBytes + digest.size();
    answers_.insert(key, Entry{promise.get_future().share(), digest, now, entryBytes});
    order_.emplace_back(now, key);
    // For example, a 10-byte key with a 64-byte digest books 384 + 64 + 64 + 10 = 522 bytes before
    // its answer's size is added.
    keptBytes_ += entryBytes + RecordBytes(key);
    lock.unlock();

    try {
        QByteArray answer = work();
        // Waiters are released before the lock is taken again, so they get even an answer too
        // large to keep.
        promise.set_value(answer);
        lock.lock();
        if (answer.size() > kMaxKeptBytes)
            Forget(key);
        else
            Keep(key, answer.size());
        return answer;
    } catch (...) {
        promise.set_exception(std::current_exception());
        lock.lock();
        Forget(key);
        throw;
    }
}

int AnswerStore::WaitingRepeats()
{
    std::lock_guard lock(mutex_);
    return waitingRepeats_;
}

void AnswerStore::Keep(const QByteArray &key, qsizetype answerBytes)
{
    const auto found = answers_.find(key);
    if (found == answers_.end())
        return;
    found->bytes += answerBytes;
    found->done = true;
    keptBytes_ += answerBytes;
    // An answer still being made at the front stops the trimming: the next
    // finished run trims on.
    while (keptBytes_ > totalBytes_ && !order_.empty()) {
        const auto front = answers_.constFind(order_.front().second);
        // made is compared because a key that was forgotten and run again has a newer entry than
        // this older record.
        if (front != answers_.cend() && front->made == order_.front().first && !front->done)
            break;
        DropFront();
    }
}

void AnswerStore::Forget(const QByteArray &key)
{
    const auto found = answers_.constFind(key);
    if (found == answers_.cend())
        return;
    keptBytes_ -= found->bytes;
    answers_.erase(found);
}

void AnswerStore::DropFront()
{
    const auto &[made, key] = order_.front();
    const auto found = answers_.constFind(key);
    if (found != answers_.cend() && found->made == made) {
        keptBytes_ -= found->bytes;
        answers_.erase(found);
    }
    // The record's bytes leave the count whether or not its entry was still there.
    keptBytes_ -= RecordBytes(key);
    order_.pop_front();
}

void AnswerStore::DropExpired(Clock::time_point now)
{
    while (!order_.empty() && now - order_.front().first > keep_)
        DropFront();
}
