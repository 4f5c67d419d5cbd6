/*
 * Builds the HTTP link to the application server and turns its answers into results or exceptions.
 * Connect checks the address with ServerBaseUrl and sets the client's limits with Options. It then
 * posts the login fields and keeps the returned token and operator ID, which Call and Logout send
 * as a Bearer header. Every request goes through Post, which packs the fields into one body. A
 * failed answer is mapped twice: FailureText gives the message, and FailureKind gives a
 * LinkFailure that separates a lost connection, a socket fault and a stopped operator.
 */
#include "core/data/ServerLink.h"

#include "core/data/ServerProtocol.h"

#include <QRegularExpression>

namespace {

constexpr int kDefaultPort = 210;

bool IsLoopbackHost(const QString &host)
{
    static const QRegularExpression ipv4Loopback(QStringLiteral("^127(\\.\\d{1,3}){3}$"));
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host == QLatin1String("::1")
           || ipv4Loopback.match(host).hasMatch();
}

// A time-out parameter in milliseconds; the default when empty or not a positive number.
std::chrono::milliseconds TimeoutOr(const QString &text, std::chrono::milliseconds fallback)
{
    bool ok = false;
    // toLongLong fails on an empty or non-numeric text, leaving ok false; " 2500 " gives 2500 ms,
    // while "0" or "-1" gives the fallback.
    const qint64 ms = text.trimmed().toLongLong(&ok);
    return ok && ms > 0 ? std::chrono::milliseconds(ms) : fallback;
}

// The reason a non-200 answer carries, or a text made from the status.
QString ReasonOf(const HttpResponse &response)
{
    QList<QByteArray> fields;
    // An empty reason field or a body that does not unpack to one field falls back to the status
    // number, for example "HTTP status 503".
    if (ServerProtocol::UnpackFields(response.body, 1, fields) && !fields.first().isEmpty())
        return QString::fromUtf8(fields.first());
    return QStringLiteral("HTTP status %1").arg(response.status);
}

// The texts keep naming "Connection" or "Socket" for a failed link, as the
// error log has always shown them.
QString FailureText(const HttpResponse &response)
{
    switch (response.error) {
    case HttpError::Connection:
        return QStringLiteral("Connection to the application server failed: ") + response.errorText;
    case HttpError::Timeout:
        return QStringLiteral("Socket timeout: the application server did not answer");
    case HttpError::Certificate:
        return QStringLiteral("Connection refused: the server's certificate does not verify");
    case HttpError::TooLarge:
        return QStringLiteral("The application server's answer is too large");
    case HttpError::Status:
        // A 401 gets the refusal wording because the server rejected the session or the login; any
        // other status is reported as a server error.
        if (response.status == 401)
            return QStringLiteral("Connection refused by the application server: ") + ReasonOf(response);
        return QStringLiteral("Application server error: ") + ReasonOf(response);
    case HttpError::Other:
    case HttpError::None:
        break;
    }
    return QStringLiteral("Socket error: ") + response.errorText;
}

LinkFailure FailureKind(const HttpResponse &response)
{
    switch (response.error) {
    case HttpError::Connection:
    case HttpError::Certificate:
        return LinkFailure::Connection;
    case HttpError::Timeout:
    case HttpError::Other:
        return LinkFailure::Socket;
    case HttpError::Status:
        // 401: the server no longer knows the session, or ended it with its operator.
        if (response.status != 401)
            return LinkFailure::None;
        // Only the exact operator-gone reason yields OperatorGone, where a new login would not
        // help; any other 401 counts as a lost connection.
        return ReasonOf(response) == ServerProtocol::kOperatorGone ? LinkFailure::OperatorGone
                                                                   : LinkFailure::Connection;
    case HttpError::TooLarge:
    case HttpError::None:
        break;
    }
    return LinkFailure::None;
}

}

QString ServerBaseUrl(const QString &host, const QString &port, const QString &caFile, bool cloud)
{
    const QString name = host.trimmed();
    const QString portText = port.trimmed();
    bool portOk = true;
    // portOk stays true only for the empty case. "abc" sets it false, and "70000" parses but fails
    // the range check below.
    const int number = portText.isEmpty() ? kDefaultPort : portText.toInt(&portOk);
    if (name.isEmpty() || !portOk || number <= 0 || number > 65535)
        throw ConnectionError(QStringLiteral("Connection failed: no valid server address"));
    // TLS is used whenever a CA file is named; otherwise only a cloud link to a non-loopback host
    // gets it, so a cloud link to localhost stays on http.
    const bool tls = !caFile.trimmed().isEmpty() || (cloud && !IsLoopbackHost(name));
    const QString scheme = tls ? QStringLiteral("https://") : QStringLiteral("http://");
    const QString hostPart = name.contains(QLatin1Char(':')) ? QLatin1Char('[') + name + QLatin1Char(']') : name;
    return scheme + hostPart + QLatin1Char(':') + QString::number(number);
}

ServerLink::ServerLink(HttpClient client, QString baseUrl)
    : client_(std::move(client)), baseUrl_(std::move(baseUrl)) { }

HttpOptions ServerLink::Options(const ServerLinkParams &params)
{
    HttpOptions options;
    options.followRedirects = false;
    options.connectTimeout = TimeoutOr(params.connectTimeout, std::chrono::seconds(5));
    // a long report query must not be cut
    options.timeout = TimeoutOr(params.communicationTimeout, std::chrono::minutes(10));
    options.maxBodyBytes = qsizetype(1) << 30;
    options.caFile = params.caFile.trimmed();
    return options;
}

std::unique_ptr<ServerLink> ServerLink::Connect(const ServerLinkParams &params)
{
    // A non-empty account alone selects cloud mode, which decides both the URL scheme and whether
    // a fourth login field is sent.
    const bool cloud = !params.account.isEmpty();
    std::unique_ptr<ServerLink> link(
        new ServerLink(HttpClient(Options(params)), ServerBaseUrl(params.host, params.port, params.caFile, cloud)));
    QList<QByteArray> login{params.database.toUtf8(), params.operatorCode.toUtf8(), params.operatorPassword.toUtf8()};
    if (cloud)
        login.append(params.account.toUtf8());
    // The login carries no Authorization header; the token only comes from its answer.
    const HttpResponse response = link->Post(QString::fromLatin1(ServerProtocol::kLoginPath), login, {});
    // A 401 or 429 is a refusal of the operator rather than a link fault; the flag marks a 429, a
    // refusal for too many failed attempts.
    if (response.error == HttpError::Status && (response.status == 401 || response.status == 429))
        throw LoginRefusedError(ReasonOf(response), response.status == 429);
    QList<QByteArray> answer;
    if (!response.Ok())
        throw ConnectionError(FailureText(response), FailureKind(response));
    // The answer must hold exactly two fields with a non-empty token; anything else is a malformed
    // login.
    if (!ServerProtocol::UnpackFields(response.body, 2, answer) || answer.first().isEmpty())
        throw ConnectionError(QStringLiteral("Connection failed: a malformed answer to the login"));
    // The token and operator ID are set only after every check has passed, so a returned link
    // holds a session.
    link->token_ = answer[0];
    link->operatorId_ = QString::fromUtf8(answer[1]);
    return link;
}

QList<QByteArray> ServerLink::Call(const QString &method, const QList<QByteArray> &inputs, const QByteArray &requestId,
                                   qsizetype answerFields) const
{
    // Each call carries the session token and the caller's request id, so a retried call can reuse
    // the same id.
    HttpResponse response = Post(QString::fromLatin1(ServerProtocol::kMethodPath) + method, inputs,
                                 {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token_},
                                  {QByteArray(ServerProtocol::kRequestIdHeader), requestId}});
    if (!response.Ok())
        throw ServerLinkError(FailureKind(response), FailureText(response));
    QList<QByteArray> answer;
    // The body is moved in so the last field is taken without a copy; a wrong field count is
    // reported as damaged data with no link failure kind.
    if (!ServerProtocol::UnpackFields(std::move(response.body), answerFields, answer))
        throw ServerLinkError(LinkFailure::None,
                              QStringLiteral("A malformed answer of the application server to ") + method,
                              ErrorKind::Damaged);
    return answer;
}

void ServerLink::Logout() const
{
    // The response is ignored, so a failed logout does not stop the caller.
    Post(QString::fromLatin1(ServerProtocol::kLogoutPath), {},
         {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token_}});
}

HttpResponse ServerLink::Post(const QString &path, const QList<QByteArray> &fields, const HttpHeaders &headers) const
{
    return client_.Post(baseUrl_ + path, ServerProtocol::PackFields(fields), QByteArray(ServerProtocol::kContentType),
                        headers);
}
