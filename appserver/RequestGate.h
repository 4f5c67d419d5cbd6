#pragma once
#include "appserver/ServerConfig.h"

#include <QString>

#include <httplib.h>

#include <functional>
#include <memory>

// An HTTP or HTTPS server whose connections wait for their request in one
// polling thread and reach a worker only once the request line, the headers
// and a small body are in: a slow or idle peer holds a socket, never a
// worker, so a login is answered while such peers hold more connections than
// there are workers. The gate refuses headers past the limits (431) or
// slower than their deadline (408); a larger body is read by its worker
// within the body deadline. Kept-alive connections wait in the gate too,
// at most maxIdleConnections of them (the longest idle is closed first).
// Over TLS the gate also runs the handshake, within the header deadline.
// A whole request reaches a worker only while its memory estimate fits the
// budget beside what the workers hold (MemoryBudget); otherwise it waits in
// the gate, holding no worker, until answers have been sent.
// An answer a failed password check holds back (CheckPace::AnswerHolding)
// waits in the gate too, and goes from its polling thread at its time: the
// worker serves the next request meanwhile.
class GatedHttpServer : public httplib::Server {
public:
    using LogLine = std::function<void(const QString &)>;
    // HTTPS when a certificate (PEM chain) and its key are given.
    GatedHttpServer(const ConnectionLimits &limits, int workers, LogLine log, const QString &certFile = {},
                    const QString &keyFile = {});
    ~GatedHttpServer() override;

    // False when the certificate or the key cannot be used.
    bool is_valid() const override;

    // Charges an answer the handler has made to the memory budget until it
    // is sent (on the worker serving the request; elsewhere nothing).
    static void HoldForAnswer(qsizetype bytes);

    // After stop() and the end of the listening thread: closes the waiting
    // connections and lets the requests on workers finish.
    void Close();

private:
    bool process_and_close_socket(socket_t sock) override;

    struct Gate;
    bool tlsAsked_;
    std::unique_ptr<Gate> gate_;
};
