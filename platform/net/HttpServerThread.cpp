#include "platform/net/HttpServerThread.h"

#include <httplib.h>

namespace {

constexpr std::chrono::milliseconds kPoll(1);

}

HttpServerThread::HttpServerThread(httplib::Server &server) : server_(server) { }

HttpServerThread::~HttpServerThread()
{
    while (!Stop(std::chrono::seconds(1))) {
    }
}

bool HttpServerThread::Start(std::chrono::milliseconds limit)
{
    loop_ = std::async(std::launch::async, [&server = server_] { return server.listen_after_bind(); });
    if (!WaitForLoop(Clock::now() + limit))
        return false;
    // A loop that could not listen ends by itself at once.
    return loop_.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
}

bool HttpServerThread::Stop(std::chrono::milliseconds limit)
{
    if (!loop_.valid())
        return true;
    const Clock::time_point deadline = Clock::now() + limit;
    if (!stopped_) {
        if (!WaitForLoop(deadline))
            return false;
        server_.stop();
        stopped_ = true;
    }
    if (loop_.wait_until(deadline) != std::future_status::ready)
        return false;
    loop_.get();
    return true;
}

bool HttpServerThread::WaitForLoop(Clock::time_point deadline) const
{
    // httplib gives no signal when its loop starts: poll, sleeping on the
    // thread's end so that a loop that ended is seen at once.
    while (!server_.is_running()) {
        if (loop_.wait_for(kPoll) == std::future_status::ready)
            return true;
        if (Clock::now() >= deadline)
            return false;
    }
    return true;
}
