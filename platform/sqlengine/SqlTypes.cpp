/*
 * Builds the engine's error type, maps a declared column type to the kind the data set uses, and
 * looks up result values by column name. SqlError keeps the message twice: as UTF-8 for what() and
 * as the QString that text() returns.
 */
#include "platform/sqlengine/SqlTypes.h"

SqlError::SqlError(const QString &message, ErrorKind kind, int code)
    : std::runtime_error(message.toStdString()), message_(message), kind_(kind), code_(code)
{
}

ColumnType ColumnTypeFromDeclared(const QString &declaredType)
{
    // The declaration is trimmed, upper-cased and cut at the first "(": "nvarchar(50)" gives the
    // base NVARCHAR and " Money " gives MONEY. An empty declaration gives an empty base and falls
    // through to Text.
    const QString t = declaredType.trimmed().toUpper();
    const QString base = t.section(QLatin1Char('('), 0, 0).trimmed();
    if (base == QLatin1String("BIT"))
        return ColumnType::Bit;
    if (base == QLatin1String("MONEY") || base == QLatin1String("SMALLMONEY"))
        return ColumnType::Money;
    if (base == QLatin1String("INT") || base == QLatin1String("INTEGER") || base == QLatin1String("BIGINT")
        || base == QLatin1String("SMALLINT") || base == QLatin1String("TINYINT"))
        return ColumnType::Integer;
    if (base == QLatin1String("DECIMAL") || base == QLatin1String("NUMERIC") || base == QLatin1String("FLOAT")
        || base == QLatin1String("REAL") || base == QLatin1String("DOUBLE"))
        return ColumnType::Float;
    if (base == QLatin1String("DATETIME") || base == QLatin1String("SMALLDATETIME")
        || base == QLatin1String("DATETIME2"))
        return ColumnType::DateTime;
    if (base == QLatin1String("DATE"))
        return ColumnType::Date;
    if (base == QLatin1String("TIME"))
        return ColumnType::Time;
    if (base == QLatin1String("IMAGE") || base == QLatin1String("VARBINARY") || base == QLatin1String("BINARY")
        || base == QLatin1String("BLOB"))
        return ColumnType::Blob;
    // The (MAX) test reads the whole declaration, not the base, so NVARCHAR(MAX) becomes Memo.
    // VARBINARY(MAX) has already become Blob above.
    if (base == QLatin1String("TEXT") || base == QLatin1String("NTEXT") || t.contains(QLatin1String("(MAX)")))
        return ColumnType::Memo;
    return ColumnType::Text;
}

// A linear scan. When two columns share a name up to letter case, the first one wins.
int ResultSet::columnIndex(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ResultSet::value(int row, const QString &column) const
{
    const int index = columnIndex(column);
    // An unknown column or a row out of range gives a null QVariant, the same as a NULL value. A
    // row shorter than the columns also gives null through QList::value.
    if (index < 0 || row < 0 || row >= rows.size())
        return {};
    return rows[row].value(index);
}
