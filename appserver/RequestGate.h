#pragma once
#include "appserver/ServerConfig.h"

#include <QString>

#include <httplib.h>

#include <functional>
#include <memory>

// A plain HTTP server whose connections wait for their request in one
// polling thread and reach a worker only once the request line, the headers
// and a small body are in: a slow or idle peer holds a socket, never a
// worker, so a login is answered while such peers hold more connections than
// there are workers. The gate refuses headers past the limits (431) or
// slower than their deadline (408); a larger body is read by its worker
// within the body deadline. Kept-alive connections wait in the gate too,
// at most maxIdleConnections of them (the longest idle is closed first).
class GatedHttpServer : public httplib::Server {
public:
    using LogLine = std::function<void(const QString &)>;
    GatedHttpServer(const ConnectionLimits &limits, int workers, LogLine log);
    ~GatedHttpServer() override;

    // After stop() and the end of the listening thread: closes the waiting
    // connections and lets the requests on workers finish.
    void Close();

private:
    bool process_and_close_socket(socket_t sock) override;

    struct Gate;
    std::unique_ptr<Gate> gate_;
};
