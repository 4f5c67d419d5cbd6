/*
 * Builds the HTTP options every payment request uses, checks that addresses are https and lie
 * under a configured base, and sends one prepared request through HttpClient, returning the answer
 * body or an error text.
 */
#include "services/PayHttp.h"

#include "core/data/Config.h"

#include <QUrl>

using namespace std::chrono_literals;

HttpOptions PayHttpOptions()
{
    HttpOptions options;
    options.followRedirects = false;
    options.maxRedirects = 0;
    options.connectTimeout = 5s;
    options.timeout = 20s;
    options.maxBodyBytes = 1024 * 1024;
    options.caFile = ReadIniString(QStringLiteral("Config.ini"), QStringLiteral("Pay"), QStringLiteral("CAFile"), {});
    return options;
}

bool IsHttpsUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && parsed.scheme() == QLatin1String("https") && !parsed.host().isEmpty()
           && parsed.userInfo().isEmpty();
}

bool IsUrlUnder(const QString &url, const QString &base)
{
    QString root = base.trimmed();
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    if (!IsHttpsUrl(url) || !IsHttpsUrl(root))
        return false;
    const QUrl target(url);
    const QUrl home(root);
    return target.host() == home.host() && target.port(443) == home.port(443)
           && (target.path() + QLatin1Char('/')).startsWith(home.path() + QLatin1Char('/'))
           && !target.path().contains(QLatin1String("/../"));
}

QString JoinUrl(const QString &base, const QString &path)
{
    QString root = base.trimmed();
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + path;
}

bool SendPayRequest(const PayRequest &request, QByteArray &answer, QString &errorText)
{
    // Cleared first, so every failure returns an empty answer.
    answer.clear();
    if (!IsHttpsUrl(request.url)) {
        errorText = QStringLiteral("not an https address");
        return false;
    }
    const HttpClient client(request.options);
    const HttpResponse response = request.body.isEmpty() ? client.Get(request.url)
                                                         : client.Post(request.url, request.body, request.contentType);
    if (!response.Ok()) {
        errorText = response.errorText;
        return false;
    }
    answer = response.body;
    return true;
}
