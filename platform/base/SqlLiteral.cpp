/*
 * Builds SQL literals: for example, O'Brien becomes 'O''Brien'.
 */
#include "platform/base/SqlLiteral.h"

QString QuotedStr(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}
