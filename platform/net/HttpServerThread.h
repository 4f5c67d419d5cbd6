#pragma once
#include <chrono>
#include <future>

namespace httplib {
class Server;
}

// Runs the accept loop of a bound cpp-httplib server on a thread of its own.
// httplib's stop() does nothing until that loop runs, so a stop that came
// too early would leave the loop running for good: Start() returns only once
// the loop runs, and Stop() waits for it to run before stopping it.
//
//   server.bind_to_any_port("127.0.0.1");
//   HttpServerThread listener(server);
//   if (!listener.Start(std::chrono::seconds(10))) ...;
//   if (!listener.Stop(std::chrono::seconds(30))) ...;   // still running
class HttpServerThread {
public:
    explicit HttpServerThread(httplib::Server &server);
    // Stops and waits for as long as running requests take.
    ~HttpServerThread();
    HttpServerThread(const HttpServerThread &) = delete;
    HttpServerThread &operator=(const HttpServerThread &) = delete;

    // Starts listen_after_bind(); false when the loop has not run within
    // the limit or has ended already.
    bool Start(std::chrono::milliseconds limit);
    // Stops the loop and waits for the requests that still run; false when
    // the thread has not ended within the limit (call again to wait more).
    bool Stop(std::chrono::milliseconds limit);

private:
    using Clock = std::chrono::steady_clock;
    // Until the loop runs or has ended; false at the deadline.
    bool WaitForLoop(Clock::time_point deadline) const;

    httplib::Server &server_;
    std::future<bool> loop_;
    bool stopped_ = false;
};
