#pragma once
#include "platform/net/HttpClient.h"

#include <QByteArray>
#include <QString>

// One request to a payment service, made ready on the GUI thread (settings
// read, signed) so that sending it needs neither the database nor a widget.
struct PayRequest {
    QString url;
    QByteArray body;   // empty: a GET
    QByteArray contentType;
    HttpOptions options;
};

// HTTPS only, verified, no redirects, time-outs of seconds; Config.ini [Pay]
// CAFile names the certificates to trust instead of the system's.
HttpOptions PayHttpOptions();

// True for an https URL with a host.
bool IsHttpsUrl(const QString &url);
// True for an https URL at or below the https address base ("<base>/...").
bool IsUrlUnder(const QString &url, const QString &base);
// base without trailing "/" + path.
QString JoinUrl(const QString &base, const QString &path);

// Sends the request; false with the reason in errorText when no answer came
// or the status was not 2xx. Safe on any thread.
bool SendPayRequest(const PayRequest &request, QByteArray &answer, QString &errorText);

// The text every failed exchange shows.
inline const QString kPayNetworkError = QStringLiteral("请求异常，请检查网络连接！");
