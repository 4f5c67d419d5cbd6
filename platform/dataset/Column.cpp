/*
 * Converts field values between QVariant and a packed word or byte view, and stores them column by
 * column. For each FieldType, PackValue and UnpackValue are inverses of each other. Column keeps
 * its null flags, words, DateTime milliseconds, byte end offsets and arena in step, so every row
 * has one entry in nulls_ and one in words_ or ends_. Appending a QVariant packs it first and
 * appends a null when packing fails. ColumnsFor and AppendConverted build the columns for a field
 * list and fill them with converted values.
 */
#include "platform/dataset/Column.h"

#include "platform/dataset/Currency.h"
#include "platform/dataset/FieldValue.h"

#include <QDateTime>

#include <bit>
#include <limits>

namespace {

bool IsBytesType(FieldType type)
{
    return type == FieldType::String || type == FieldType::Memo || type == FieldType::Blob;
}

}   // namespace

bool IsTextType(FieldType type)
{
    return type == FieldType::String || type == FieldType::Memo;
}

QByteArray RepairedUtf8(QByteArrayView bytes)
{
    // Decoding and then re-encoding replaces each bad sequence with the replacement character, so
    // the result is always valid UTF-8.
    return QString::fromUtf8(bytes).toUtf8();
}

bool PackValue(FieldType type, const QVariant &value, PackedValue &out, QByteArray &holder)
{
    if (!value.isValid())
        return false;
    // The reset stops a reused PackedValue from carrying a word, ms or bytes left over from an
    // earlier value.
    out = PackedValue();
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        // out.bytes is a view of holder, so holder must outlive out.
        holder = value.toString().toUtf8();
        out.bytes = holder;
        break;
    case FieldType::Blob:
        holder = value.toByteArray();
        out.bytes = holder;
        break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        out.word = value.toLongLong();
        break;
    case FieldType::Float:
        // A Float keeps its exact bits, so bit_cast in UnpackValue returns the same double.
        out.word = std::bit_cast<qint64>(value.toDouble());
        break;
    case FieldType::Currency:
        out.word = value.value<Currency>().Units();
        break;
    case FieldType::Boolean:
        out.word = value.toBool() ? 1 : 0;
        break;
    case FieldType::Date:
        out.word = value.toDate().toJulianDay();
        break;
    case FieldType::Time:
        out.word = value.toTime().msecsSinceStartOfDay();
        break;
    // Only the date and the time of day, as the value reads them, are kept; the QDateTime rebuilt
    // on unpacking takes Qt's default time spec.
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        out.word = dt.date().toJulianDay();
        out.ms = dt.time().msecsSinceStartOfDay();
        break;
    }
    }
    return true;
}

QVariant UnpackValue(FieldType type, const PackedValue &value)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return QString::fromUtf8(value.bytes);
    case FieldType::Blob:
        return value.bytes.toByteArray();
    case FieldType::SmallInt:
    case FieldType::Integer:
        // SmallInt and Integer narrow back to int, matching the widening done when they were
        // packed.
        return int(value.word);
    case FieldType::LargeInt:
        return qlonglong(value.word);
    case FieldType::Float:
        return std::bit_cast<double>(value.word);
    case FieldType::Currency:
        return QVariant::fromValue(Currency::FromUnits(value.word));
    case FieldType::Boolean:
        return value.word != 0;
    case FieldType::Date:
        return QDate::fromJulianDay(value.word);
    case FieldType::Time:
        // A Time fits in an int because a day has 86,400,000 ms.
        return QTime::fromMSecsSinceStartOfDay(int(value.word));
    case FieldType::DateTime:
        return QDateTime(QDate::fromJulianDay(value.word), QTime::fromMSecsSinceStartOfDay(value.ms));
    }
    // Reached only for a type value outside the cases listed above.
    return QVariant();
}

bool Column::HasBytes() const
{
    return IsBytesType(type_);
}

PackedValue Column::Packed(size_t row) const
{
    PackedValue value;
    if (HasBytes()) {
        // Row 0's bytes start at 0 and every other row's at the previous row's end: with ends 3,
        // 3, 8, row 1 is an empty view and row 2 covers bytes 3 to 8.
        const quint32 begin = row == 0 ? 0 : ends_[row - 1];
        // The view points into arena_, so any later append that reallocates the arena leaves it
        // dangling.
        value.bytes = QByteArrayView(arena_.data() + begin, qsizetype(ends_[row] - begin));
        return value;
    }
    value.word = words_[row];
    if (type_ == FieldType::DateTime)
        value.ms = ms_[row];
    return value;
}

void Column::Reserve(size_t rows)
{
    nulls_.reserve(rows);
    // Only the buffers the type uses get room reserved.
    if (HasBytes())
        ends_.reserve(rows);
    else
        words_.reserve(rows);
    if (type_ == FieldType::DateTime)
        ms_.reserve(rows);
}

void Column::ReserveBytesLikeSoFar(size_t rows, size_t &budget)
{
    // With no rows yet there is no rate to go by, and number columns have no arena.
    if (!HasBytes() || Size() == 0)
        return;
    // An eighth more than the rows so far promise, for the rows that differ.
    const double bytesPerRow = double(arena_.size()) / double(Size());
    // For example, 1000 bytes over 10 rows with 100 rows asked for gives 100 × 100 × 1.125 = 11250
    // bytes, capped by the budget.
    const size_t bytes = std::min(budget, size_t(bytesPerRow * double(rows) * 1.125));
    if (bytes > arena_.capacity()) {
        // Only the growth is charged: the budget loses the bytes beyond those already used, never
        // more than the budget itself.
        budget -= bytes - arena_.size();
        arena_.reserve(bytes);
    }
}

void Column::AppendNull()
{
    // A null text or blob ends where the previous row ended, so it takes an empty span and ends_
    // keeps one entry per row.
    nulls_.push_back(true);
    if (HasBytes()) {
        ends_.push_back(quint32(arena_.size()));
        return;
    }
    // Number columns hold a zero placeholder so words_ and ms_ stay indexed by row.
    words_.push_back(0);
    if (type_ == FieldType::DateTime)
        ms_.push_back(0);
}

void Column::Append(const PackedValue &value)
{
    if (!HasBytes()) {
        nulls_.push_back(false);
        words_.push_back(value.word);
        if (type_ == FieldType::DateTime)
            ms_.push_back(value.ms);
        return;
    }
    // Only String and Memo are checked for UTF-8; a Blob's bytes go in as given.
    if (IsTextType(type_) && !value.bytes.isValidUtf8())
        AppendBytes(RepairedUtf8(value.bytes));
    else
        AppendBytes(value.bytes);
}

void Column::AppendBytes(QByteArrayView bytes)
{
    // The size is checked in 64 bits before anything is pushed, because ends_ holds 32-bit
    // offsets; a throw leaves every buffer unchanged.
    if (quint64(arena_.size()) + quint64(bytes.size()) > std::numeric_limits<quint32>::max())
        throw DataSetError(QStringLiteral("The texts of a column exceed 4 GiB"));
    nulls_.push_back(false);
    arena_.insert(arena_.end(), bytes.begin(), bytes.end());
    ends_.push_back(quint32(arena_.size()));
}

void Column::Append(const QVariant &stored)
{
    PackedValue packed;
    QByteArray holder;
    // An invalid QVariant fails to pack and becomes a null row.
    if (PackValue(type_, stored, packed, holder))
        Append(packed);
    else
        AppendNull();
}

Columns ColumnsFor(const FieldDefs &fields, size_t rows)
{
    Columns columns;
    columns.reserve(fields.size());
    for (const FieldDef &field : fields) {
        columns.emplace_back(field.type);
        columns.back().Reserve(rows);
    }
    return columns;
}

bool AppendConverted(Column &column, const FieldDef &field, const QVariant &value, size_t row, QString &error)
{
    QVariant stored;
    // On failure nothing is appended, and the message counts rows from 1, so row 0 is reported as
    // "Row 1".
    if (!ToFieldValue(field.type, value, stored)) {
        error = QStringLiteral("Row %1: '%2' is not a valid value for field '%3'")
                    .arg(row + 1)
                    .arg(value.toString(), field.name);
        return false;
    }
    column.Append(stored);
    return true;
}
