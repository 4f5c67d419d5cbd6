#pragma once
#include "core/DBConnection.h"
#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

// Raised by Connect when the server refuses the operator's code or password.
class LoginRefusedError : public ConnectionError {
public:
    using ConnectionError::ConnectionError;
};

// Raised for a failed exchange. When the link itself failed (no connection,
// a broken or timed-out socket, a session the server no longer knows) the
// text contains "Connection" or "Socket", on which the data-access object
// reconnects.
class ServerLinkError : public std::runtime_error {
public:
    explicit ServerLinkError(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

// The link to the application server of network and cloud mode: one session
// of one operator on one database. Connect logs in with the connection's
// parameters "HostName", "Port" (default 210), "Database", "Password" (the
// operator code) and "OperatorPassword"; "ServerCA" names the certificate
// that a TLS server must verify against (https), empty for plain http.
class ServerLink {
public:
    // Raises ConnectionError, or LoginRefusedError for a refused operator.
    static std::unique_ptr<ServerLink> Connect(const DBConnection &connection);

    // Calls a server method with its input fields under a request id; gives
    // the answer's fields. Raises ServerLinkError.
    QList<QByteArray> Call(const QString &method, const QList<QByteArray> &inputs, const QByteArray &requestId,
                           qsizetype answerFields) const;

    const QString &OperatorId() const { return operatorId_; }

private:
    ServerLink(HttpClient client, QString baseUrl);
    HttpResponse Post(const QString &path, const QList<QByteArray> &fields, const HttpHeaders &headers) const;

    HttpClient client_;
    QString baseUrl_;
    QByteArray token_;
    QString operatorId_;
};
