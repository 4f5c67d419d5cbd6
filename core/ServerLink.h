#pragma once
#include <QByteArray>
#include <QString>

#include <memory>

class DBConnection;

// The link to the application server of network and cloud mode.
class ServerLink {
public:
    // Connects with the connection's parameters; raises ConnectionError.
    static std::unique_ptr<ServerLink> Connect(const DBConnection &connection);
    virtual ~ServerLink() = default;
};
