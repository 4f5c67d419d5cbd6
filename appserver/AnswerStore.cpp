#include "appserver/AnswerStore.h"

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
        lock.unlock();
        return answer.get();
    }
    answers_.insert(key, Entry{promise.get_future().share(), digest, now});
    order_.emplace_back(now, key);
    lock.unlock();

    try {
        QByteArray answer = work();
        promise.set_value(answer);
        lock.lock();
        if (answer.size() > kMaxKeptBytes)
            answers_.remove(key);
        else
            Keep(key, answer.size());
        return answer;
    } catch (...) {
        promise.set_exception(std::current_exception());
        lock.lock();
        answers_.remove(key);
        throw;
    }
}

void AnswerStore::Keep(const QByteArray &key, qsizetype bytes)
{
    const auto found = answers_.find(key);
    if (found == answers_.end())
        return;
    found->bytes = bytes;
    keptBytes_ += bytes;
    // An answer still being made at the front stops the trimming: the next
    // finished run trims on.
    while (keptBytes_ > totalBytes_ && !order_.empty()) {
        const auto front = answers_.constFind(order_.front().second);
        if (front != answers_.cend() && front->made == order_.front().first && front->bytes < 0)
            break;
        DropFront();
    }
}

void AnswerStore::DropFront()
{
    const auto found = answers_.constFind(order_.front().second);
    if (found != answers_.cend() && found->made == order_.front().first) {
        keptBytes_ -= std::max<qsizetype>(found->bytes, 0);
        answers_.erase(found);
    }
    order_.pop_front();
}

void AnswerStore::DropExpired(Clock::time_point now)
{
    while (!order_.empty() && now - order_.front().first > keep_)
        DropFront();
}
