/*
 * Reads dictionary rows by row index and column name through ValueAt, leaving the data set's
 * cursor where it is; an inactive set counts as having no rows.
 */
#include "screens/DictRows.h"

#include "platform/dataset/DataSet.h"

#include <QRegularExpression>

int DictRows::Count() const
{
    return rows_.Active() ? rows_.RecordCount() : 0;
}

QVariant DictRows::Value(int row, const QString &column) const
{
    const int field = rows_.FindField(column);
    return field < 0 ? QVariant() : rows_.ValueAt(row, field);
}

int DictRows::Int(int row, const QString &column) const
{
    return Text(row, column).trimmed().toInt();
}

int DictTextSize(const QString &dictType)
{
    constexpr int defaultSize = 20;
    // The first parenthesized digits give the size, so "STR(50)" gives 50 and "STR" gives 20.
    static const QRegularExpression size(QStringLiteral("\\((\\d+)\\)"));
    const QRegularExpressionMatch match = size.match(dictType);
    return match.hasMatch() ? match.captured(1).toInt() : defaultSize;
}
