#include "services/PayRows.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/Utils.h"
#include "platform/dataset/Currency.h"

#include <QRegularExpression>

QString PayRows::Text(const std::optional<QString> &value)
{
    return value ? QuotedStr(*value) : QStringLiteral("NULL");
}

bool PayRows::Yuan(const std::optional<QString> &value, QString &literal)
{
    literal = QStringLiteral("NULL");
    if (!value)
        return true;
    static const QRegularExpression amount(QStringLiteral("^-?[0-9]{1,12}(\\.[0-9]{1,2})?$"));
    Currency parsed;
    if (!amount.match(value->trimmed()).hasMatch() || !Currency::Parse(value->trimmed(), parsed))
        return false;
    literal = parsed.ToText();
    return true;
}

bool PayRows::FenAsYuan(const std::optional<QString> &value, QString &literal)
{
    literal = QStringLiteral("NULL");
    if (!value)
        return true;
    static const QRegularExpression fen(QStringLiteral("^[0-9]{1,14}$"));
    if (!fen.match(value->trimmed()).hasMatch())
        return false;
    literal = Currency::FromFen(value->trimmed().toLongLong()).ToText();
    return true;
}

bool PayRows::Insert(const QString &table, const QStringList &columns, const QStringList &values, QString &errorText,
                     const QString &alongside)
{
    QString sql = QStringLiteral("insert into %1(%2) values(%3)")
                      .arg(table, columns.join(QStringLiteral(", ")), values.join(QLatin1Char(',')));
    if (!alongside.isEmpty())
        sql += QLatin1Char(' ') + alongside;
    return WorkDB->doSQL(sql, errorText);
}
