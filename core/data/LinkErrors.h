#pragma once
#include "platform/sqlengine/SqlTypes.h"

#include <QString>

// What broke when a call to the application server failed. Connection and
// Socket are failures of the link itself (no connection, a broken or
// timed-out socket, a session the server no longer knows), after which the
// data-access object reconnects; OperatorGone a session ended because its
// operator was stopped or deleted, which no new login mends; None is any
// other failure.
enum class LinkFailure { None, Connection, Socket, OperatorGone };

// Raised as the engine's error type, so that callers tell a failed link
// from a refusal of the database by kind() alone: Network, Damaged for an
// answer that cannot be read, Failure for a refused login.
class LinkError : public SqlError {
public:
    LinkError(LinkFailure kind, const QString &message, ErrorKind errorKind = ErrorKind::Network)
        : SqlError(message, errorKind), kind_(kind)
    {
    }
    LinkFailure Kind() const { return kind_; }
    QString Message() const { return text(); }

private:
    LinkFailure kind_;
};

// Raised by DBConnection::Open for a connection that cannot be made.
class ConnectionError : public LinkError {
public:
    explicit ConnectionError(const QString &message, LinkFailure kind = LinkFailure::Connection,
                             ErrorKind errorKind = ErrorKind::Network)
        : LinkError(kind, message, errorKind)
    {
    }
};

// Raised when the server refuses the operator's code or password, or
// refuses to check it for now (too many failed attempts: no wrong password).
class LoginRefusedError : public ConnectionError {
public:
    explicit LoginRefusedError(const QString &message, bool tooManyAttempts = false)
        : ConnectionError(message, LinkFailure::None, ErrorKind::Failure), tooManyAttempts_(tooManyAttempts)
    {
    }
    bool TooManyAttempts() const { return tooManyAttempts_; }

private:
    bool tooManyAttempts_;
};

// Raised for a failed exchange with the server.
class ServerLinkError : public LinkError {
public:
    using LinkError::LinkError;
};
