#pragma once
#include "appserver/ServerConfig.h"

#include <QString>

#include <memory>

// The application server: the login and the methods GetData_D, Execsql_D and
// SaveData_D over HTTP (or HTTPS), on the engine and the databases of the
// data folder. See core/data/ServerProtocol.h for the exchange.
//
//   AppServer server(config);
//   if (!server.Start(error)) ...;   // listening once it returns true
//   server.Stop();
class AppServer {
public:
    explicit AppServer(ServerConfig config);
    ~AppServer();
    AppServer(const AppServer &) = delete;
    AppServer &operator=(const AppServer &) = delete;

    // Binds the address and serves on threads of its own; false with a
    // reason when the address, the certificate or the log cannot be used.
    bool Start(QString &error);
    // Stops listening, stops the running statements (their requests are
    // answered with the statement limit's text) and joins the threads.
    void Stop();
    // The port listened on (the one chosen when the configuration said 0).
    int Port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
