#pragma once
#include <QString>
#include <QUrl>

// The address a link text in the data may open: http, https and mailto
// only, a bare "www." text as http. Anything else gives an invalid URL.
QUrl SafeLinkUrl(const QString &text);
// Opens the text's safe address in the desktop's program; false when refused.
bool OpenSafeLink(const QString &text);
