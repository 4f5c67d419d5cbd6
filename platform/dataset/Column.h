#pragma once
#include "platform/dataset/ColumnMemory.h"
#include "platform/dataset/FieldDef.h"

#include <QByteArrayView>
#include <QVariant>

#include <vector>

// One value of a field in packed form, as the columns and the packets hold
// it: `word` is the integer, Boolean (0/1), Currency ten-thousandths, the
// bits of a Float, the Julian day of a Date or DateTime, or the milliseconds
// of a Time; `ms` the milliseconds of a DateTime's time; `bytes` a text
// (UTF-8) or a blob. Texts and blobs point into storage owned elsewhere.
struct PackedValue {
    qint64 word = 0;
    qint32 ms = 0;
    QByteArrayView bytes;
};

// A value in the storage form of its field type (see FieldDef.h) as it is
// packed; `holder` keeps the UTF-8 of a text. False for null.
bool PackValue(FieldType type, const QVariant &value, PackedValue &out, QByteArray &holder);
// Whether the field keeps UTF-8 text.
bool IsTextType(FieldType type);
// Bytes that are not valid UTF-8 with their bad sequences replaced, as
// reading them into a QString would.
QByteArray RepairedUtf8(QByteArrayView bytes);
// The storage form of a packed value.
QVariant UnpackValue(FieldType type, const PackedValue &value);

// The values of one field for every loaded row: numbers in one 64-bit word
// per row (a DateTime also keeps its milliseconds), texts and blobs in one
// byte arena of at most 4 GiB with a 32-bit end offset per row, and a null
// flag per row. Values become QVariant only when read.
class Column {
public:
    explicit Column(FieldType type) : type_(type) { }

    FieldType Type() const { return type_; }
    size_t Size() const { return nulls_.size(); }
    bool IsNull(size_t row) const { return nulls_[row]; }
    PackedValue Packed(size_t row) const;
    QVariant Value(size_t row) const { return IsNull(row) ? QVariant() : UnpackValue(type_, Packed(row)); }

    void Reserve(size_t rows);
    // Room in the byte arena for `rows` rows at the bytes per row so far, at
    // most `budget` bytes; what it takes is taken from the budget.
    void ReserveBytesLikeSoFar(size_t rows, size_t &budget);
    void AppendNull();
    // A text must be valid UTF-8 (invalid sequences are replaced, as reading
    // it into a QString would). Raises DataSetError when the arena would
    // grow past 4 GiB.
    void Append(const PackedValue &value);
    // A value in the storage form of the field's type.
    void Append(const QVariant &stored);

private:
    bool HasBytes() const;
    void AppendBytes(QByteArrayView bytes);

    template <class T> using Buffer = std::vector<T, ColumnAllocator<T>>;

    FieldType type_;
    Buffer<bool> nulls_;
    Buffer<qint64> words_;   // numbers
    Buffer<qint32> ms_;   // DateTime only
    Buffer<quint32> ends_;   // texts and blobs: the end of each row's bytes in arena_
    Buffer<char> arena_;
};

using Columns = std::vector<Column>;

// Empty columns of the fields' types, room made for `rows` rows.
Columns ColumnsFor(const FieldDefs &fields, size_t rows);
// Converts a value to the field's type and appends it to the column;
// false with the reason, naming the 0-based row, when it does not fit.
bool AppendConverted(Column &column, const FieldDef &field, const QVariant &value, size_t row, QString &error);
