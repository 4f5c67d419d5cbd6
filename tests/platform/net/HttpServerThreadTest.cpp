#include "LocalHttpServer.h"
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace std::chrono_literals;

// httplib ignores a stop that comes before its accept loop runs; a test that
// sends no request and ends at once used to hang there.
TEST(LocalHttpServer, StartsAndStopsAtOnceManyTimesInARow)
{
    for (int round = 0; round < 300; ++round) {
        LocalHttpServer server;
        server.start();
        ASSERT_TRUE(server.server().is_running()) << "round " << round;
    }
}

TEST(HttpServerThread, AStopGivesUpAfterItsLimitWhileARequestRunsAndEndsLater)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    httplib::Server server;
    server.Get("/wait", [&](const httplib::Request &, httplib::Response &response) {
        entered.set_value();
        released.wait();
        response.set_content("done", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    HttpServerThread listener(server);
    ASSERT_TRUE(listener.Start(10s));
    auto answer = std::async(std::launch::async, [port] {
        return HttpClient().Get(QStringLiteral("http://127.0.0.1:%1/wait").arg(port)).body;
    });
    // No early return from here: the handler waits until released.
    EXPECT_EQ(entered.get_future().wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(listener.Stop(50ms));
    release.set_value();
    EXPECT_TRUE(listener.Stop(10s));
    EXPECT_EQ(answer.get(), "done");
}
