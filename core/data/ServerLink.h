#pragma once
#include "core/data/LinkErrors.h"
#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// Where and as whom a link logs in: the connection's parameters
// "HostName", "Port" (empty: 210), "Database", "Password" (the operator
// code), "OperatorPassword" and "ServerCA", which names the certificate that a
// TLS server must verify against (https; empty for plain http).
struct ServerLinkParams {
    QString host;
    QString port;
    QString database;
    QString operatorCode;
    QString operatorPassword;
    QString caFile;
};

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

    const QString &OperatorId() const { return operatorId_; }

private:
    ServerLink(HttpClient client, QString baseUrl);
    HttpResponse Post(const QString &path, const QList<QByteArray> &fields, const HttpHeaders &headers) const;

    HttpClient client_;
    QString baseUrl_;
    QByteArray token_;
    QString operatorId_;
};
