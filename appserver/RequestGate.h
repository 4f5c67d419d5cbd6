#pragma once
#include "appserver/ServerConfig.h"

#include <QString>

#include <httplib.h>

#include <chrono>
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
// the gate, holding no worker, until answers have been sent. Calls past a
// second move to workers of their own, shared out by operator (see
// ConnectionLimits::longWorkers); a call held past a short while leaves its
// place to the next short call, on a spare worker (shortCallHeld).
// A worker hands its answer to the gate, which sends it from a sending
// thread of its own as the peer reads (an answer a failed password check
// holds back, CheckPace::AnswerHolding, at its time): the worker serves the
// next request meanwhile, and a peer that takes nothing for the write
// timeout is dropped. The polling thread only reads requests and hands them
// to workers, so large answers on their way never hold a request back.
class GatedHttpServer : public httplib::Server {
public:
    using LogLine = std::function<void(const QString &)>;
    // HTTPS when a certificate (PEM chain) and its key are given.
    GatedHttpServer(const ConnectionLimits &limits, int workers, LogLine log, const QString &certFile = {},
                    const QString &keyFile = {});
    ~GatedHttpServer() override;

    // False when the certificate or the key cannot be used.
    bool is_valid() const override;

    // Charges memory the handler's answer took beyond its own bytes (which
    // the gate charges) to the memory budget until the answer is sent (on
    // the worker serving the request; elsewhere nothing).
    static void HoldForAnswer(qsizetype bytes);
    // How long the request the calling worker serves waited whole in the
    // gate for a worker (and for memory).
    static std::chrono::milliseconds QueuedFor();
    // Who a session's long calls and memory count for (an operator of a
    // database or a cloud account; empty for no session). Set before serving.
    void SetOwnerOf(std::function<QByteArray(const QByteArray &token)> ownerOf);

    // After stop() and the end of the listening thread: closes the waiting
    // connections and lets the requests on workers finish.
    void Close();

private:
    bool process_and_close_socket(socket_t sock) override;

    struct Gate;
    bool tlsAsked_;
    std::unique_ptr<Gate> gate_;
};
