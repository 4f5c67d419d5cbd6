#include "services/PayRows.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/Utils.h"
#include "platform/dataset/Currency.h"
#include "services/PayAnswerFields.h"

QString PayRows::Text(const std::optional<QString> &value)
{
    return value ? QuotedStr(*value) : QStringLiteral("NULL");
}

bool PayRows::Yuan(const std::optional<QString> &value, QString &literal)
{
    literal = QStringLiteral("NULL");
    if (!value)
        return true;
    const std::optional<Currency> amount = YuanOfText(*value);
    if (amount)
        literal = amount->ToText();
    return amount.has_value();
}

bool PayRows::FenAsYuan(const std::optional<QString> &value, QString &literal)
{
    literal = QStringLiteral("NULL");
    if (!value)
        return true;
    const std::optional<qint64> fen = FenOfText(*value);
    if (fen)
        literal = Currency::FromFen(*fen).ToText();
    return fen.has_value();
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
