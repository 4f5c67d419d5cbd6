/*
 * Turns a link text into an http, https or mailto URL, or an invalid one, and opens only a URL
 * that passed that check.
 */
#include "platform/ui/SafeLink.h"

#include <QDesktopServices>

QUrl SafeLinkUrl(const QString &text)
{
    QString address = text.trimmed();
    if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        address.prepend(QStringLiteral("http://"));
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    const bool web = (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
    const bool mail = scheme == QLatin1String("mailto") && !url.path().isEmpty();
    return url.isValid() && (web || mail) ? url : QUrl();
}

bool OpenSafeLink(const QString &text)
{
    const QUrl url = SafeLinkUrl(text);
    return url.isValid() && QDesktopServices::openUrl(url);
}
