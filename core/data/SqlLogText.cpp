/*
 * Rebuilds an SQL text from its tokens for a log, with literals replaced by "?" and names
 * bracketed, all joined by single spaces.
 */
#include "core/data/SqlLogText.h"

#include "platform/sqlengine/SqlTypes.h"
#include "platform/sqlengine/Tokenizer.h"

#include <QStringList>

QString SqlWithoutLiterals(const QString &sql)
{
    try {
        QStringList parts;
        for (const SqlToken &token : TokenizeSql(sql)) {
            switch (token.kind) {
            case SqlToken::String:
            case SqlToken::Number:
                parts << QStringLiteral("?");
                break;
            case SqlToken::Name:
                // "x" may be a string literal in the older dialect.
                parts << (sql.at(token.position) == QLatin1Char('"')
                              ? QStringLiteral("?")
                              : QLatin1Char('[') + token.text + QLatin1Char(']'));
                break;
            default:
                parts << token.text;
            }
        }
        return parts.join(QLatin1Char(' '));
    } catch (const SqlError &) {
        // A tokenizer failure gives only the length, so no part of an unreadable text reaches the
        // log.
        return QStringLiteral("<SQL of %1 characters that cannot be read>").arg(sql.size());
    }
}
