/*
 * Checks whether a name can stand unquoted in SQL and wraps any other name in double quotes,
 * doubling the quotes inside it.
 */
#include "platform/sqlengine/SqlNames.h"

#include <QRegularExpression>

bool IsPlainName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

QString QuotedName(const QString &name)
{
    QString out = name;
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}
