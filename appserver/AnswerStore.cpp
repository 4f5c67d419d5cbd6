#include "appserver/AnswerStore.h"

QByteArray AnswerStore::RunOnce(const QByteArray &key, const std::function<QByteArray()> &work)
{
    std::promise<QByteArray> promise;
    std::unique_lock lock(mutex_);
    const Clock::time_point now = Clock::now();
    DropExpired(now);
    const auto found = answers_.constFind(key);
    if (found != answers_.cend()) {
        const std::shared_future<QByteArray> answer = found->answer;
        lock.unlock();
        return answer.get();
    }
    answers_.insert(key, Entry{promise.get_future().share(), now});
    order_.emplace_back(now, key);
    lock.unlock();

    try {
        QByteArray answer = work();
        promise.set_value(answer);
        if (answer.size() > kMaxKeptBytes) {
            lock.lock();
            answers_.remove(key);
        }
        return answer;
    } catch (...) {
        promise.set_exception(std::current_exception());
        lock.lock();
        answers_.remove(key);
        throw;
    }
}

void AnswerStore::DropExpired(Clock::time_point now)
{
    while (!order_.empty() && now - order_.front().first > keep_) {
        const auto found = answers_.constFind(order_.front().second);
        if (found != answers_.cend() && found->made == order_.front().first)
            answers_.erase(found);
        order_.pop_front();
    }
}
