#pragma once
#include <QString>

#include <stdexcept>

// What broke when a call to the application server failed. Connection and
// Socket are failures of the link itself (no connection, a broken or
// timed-out socket, a session the server no longer knows), after which the
// data-access object reconnects; None is any other failure.
enum class LinkFailure { None, Connection, Socket };

class LinkError : public std::runtime_error {
public:
    LinkError(LinkFailure kind, const QString &message) : std::runtime_error(message.toStdString()), kind_(kind) {}
    LinkFailure Kind() const { return kind_; }
    QString Message() const { return QString::fromStdString(what()); }

private:
    LinkFailure kind_;
};

// Raised by DBConnection::Open for a connection that cannot be made.
class ConnectionError : public LinkError {
public:
    explicit ConnectionError(const QString &message, LinkFailure kind = LinkFailure::Connection)
        : LinkError(kind, message)
    {
    }
};

// Raised when the server refuses the operator's code or password.
class LoginRefusedError : public ConnectionError {
public:
    explicit LoginRefusedError(const QString &message) : ConnectionError(message, LinkFailure::None) {}
};

// Raised for a failed exchange with the server.
class ServerLinkError : public LinkError {
public:
    using LinkError::LinkError;
};
