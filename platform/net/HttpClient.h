#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>

// Settings of one client; the defaults suit a call to a payment or SMS peer.
// Certificates are always verified; a test or a private peer may name the
// certificates to trust instead of the system's store.
struct HttpOptions {
    bool followRedirects = true;
    int maxRedirects = 5;
    QByteArray userAgent;   // empty: no User-Agent header
    std::chrono::milliseconds connectTimeout{10'000};
    std::chrono::milliseconds timeout{30'000};   // the whole exchange
    qsizetype maxBodyBytes = qsizetype(64) * 1024 * 1024;   // a runaway peer cannot fill memory
    QString caFile;   // PEM file; empty: the system's store
};

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

enum class HttpError {
    None,
    Connection,   // no connection to the host (refused, unknown name, reset)
    Timeout,
    Certificate,   // the peer's certificate does not verify
    TooLarge,   // the body passed maxBodyBytes
    Status,   // the server answered with a status outside 200-299
    Other,
};

struct HttpResponse {
    HttpError error = HttpError::None;
    QString errorText;   // for the log; never holds the URL, which may carry secrets
    int status = 0;   // 0 when no answer came
    QByteArray contentType;
    QByteArray body;   // also kept for a status error, for callers that read error pages

    bool Ok() const { return error == HttpError::None; }
    // The charset parameter of the content type, lower-cased; empty when none.
    QByteArray Charset() const;
};

// Blocking HTTP and HTTPS over libcurl. Only http and https are allowed, for
// the first request and for every redirect.
class HttpClient {
public:
    explicit HttpClient(HttpOptions options = {});

    HttpResponse Get(const QString &url, const HttpHeaders &headers = {}) const;
    HttpResponse Post(const QString &url, const QByteArray &body, const QByteArray &contentType,
                      const HttpHeaders &headers = {}) const;

private:
    HttpResponse Perform(const QString &url, const QByteArray *postBody, const HttpHeaders &headers) const;

    HttpOptions options_;
};
