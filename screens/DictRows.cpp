#include "screens/DictRows.h"

#include "platform/dataset/DataSet.h"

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
