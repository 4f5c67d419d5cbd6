#pragma once
#include <QString>
#include <QVariant>

class DataSet;

// Reads dictionary rows by column name without moving the data set's
// cursor, so that a walk over a module's own rows (a parent column) does
// not disturb another walk over them. A missing column reads as null.
class DictRows {
public:
    explicit DictRows(const DataSet &rows) : rows_(rows) { }

    int Count() const;
    QVariant Value(int row, const QString &column) const;
    QString Text(int row, const QString &column) const { return Value(row, column).toString(); }
    // Trimmed and upper-cased.
    QString Upper(int row, const QString &column) const { return Text(row, column).trimmed().toUpper(); }
    // 0 for null or a text that is no number.
    int Int(int row, const QString &column) const;

private:
    const DataSet &rows_;
};

// The size of a text TYPE: "STR(50)" is 50 characters; a text without a
// size is 20.
int DictTextSize(const QString &dictType);
