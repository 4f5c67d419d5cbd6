#pragma once
#include "core/data/LinkErrors.h"
#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// Where and as whom a link logs in: the connection's parameters
// "HostName", "Port" (empty: 210), "Database", "Password" (the operator
// code), "OperatorPassword", "ServerCA", which names the certificate that a
// TLS server must verify against (https; empty for plain http), and in cloud
// mode "Account" with the time-outs "ConnectTimeOut" and
// "CommunicationTimeOut" in milliseconds (empty: the defaults).
struct ServerLinkParams {
    QString host;
    QString port;
    QString database;
    QString operatorCode;
    QString operatorPassword;
    QString caFile;
    QString account;
    QString connectTimeout;
    QString communicationTimeout;
};

// The base URL of a server: https when a certificate is named; a cloud link
// (`cloud`) speaks plain http only to a loopback address and otherwise
// https verified against the system's store. Raises ConnectionError for an
// empty host or a bad port.
QString ServerBaseUrl(const QString &host, const QString &port, const QString &caFile, bool cloud);

// The link to the application server of network and cloud mode: one session
// of one operator on one database.
class ServerLink {
public:
    // Raises ConnectionError, or LoginRefusedError for a refused operator.
    static std::unique_ptr<ServerLink> Connect(const ServerLinkParams &params);

    // Calls a server method with its input fields under a request id; gives
    // the answer's fields. Raises ServerLinkError.
    QList<QByteArray> Call(const QString &method, const QList<QByteArray> &inputs, const QByteArray &requestId,
                           qsizetype answerFields) const;

    // Ends the session on the server; a failure is left to the session's
    // idle limit.
    void Logout() const;

    const QString &OperatorId() const { return operatorId_; }

private:
    ServerLink(HttpClient client, QString baseUrl);
    static HttpOptions Options(const ServerLinkParams &params);
    HttpResponse Post(const QString &path, const QList<QByteArray> &fields, const HttpHeaders &headers) const;

    HttpClient client_;
    QString baseUrl_;
    QByteArray token_;
    QString operatorId_;
};
