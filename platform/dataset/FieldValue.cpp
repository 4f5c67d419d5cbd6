/*
 * Converts arbitrary QVariant values into the one storage form each field type uses, and compares
 * and formats stored values. ToFieldValue is the entry point. Null passes through as null, a value
 * already in the storage type is kept, and anything else goes to a per-type converter that returns
 * false when the value does not fit. The converters share ToWholeNumber for exact integers and
 * ToDateTimeValue for date-like input, so a Boolean field, for example, takes 1, 0.0 or "TRUE"
 * alike.
 */
#include "platform/dataset/FieldValue.h"

#include "platform/base/FormatSettings.h"
#include "platform/base/NumberValue.h"
#include "platform/dataset/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>
#include <limits>

namespace {

int TypeId(const QVariant &value)
{
    return value.metaType().id();
}

bool IsCurrencyVariant(const QVariant &value)
{
    return TypeId(value) == qMetaTypeId<Currency>();
}

// Succeeds only for a value that is exactly a whole number within qint64. Strings are trimmed and
// parsed as integers, so "12" works and "12.0" does not.
bool ToWholeNumber(const QVariant &value, qint64 &out)
{
    if (IsIntegerValue(value)) {
        const bool unsignedWide = TypeId(value) == QMetaType::ULongLong || TypeId(value) == QMetaType::ULong;
        if (unsignedWide && value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return false;
        out = value.toLongLong();
        return true;
    }
    if (TypeId(value) == QMetaType::Bool) {
        out = value.toBool() ? 1 : 0;
        return true;
    }
    if (TypeId(value) == QMetaType::Double || TypeId(value) == QMetaType::Float) {
        const double d = value.toDouble();
        // 9.0e18 lies below qint64's maximum of about 9.22e18, so the cast cannot overflow. NaN,
        // infinities and fractions are refused first.
        if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) > 9.0e18)
            return false;
        out = static_cast<qint64>(d);
        return true;
    }
    if (IsCurrencyVariant(value)) {
        const Currency c = value.value<Currency>();
        // A currency with a fractional part is refused, while a whole amount gives its whole
        // count.
        if (c.Units() % Currency::UnitsPerWhole != 0)
            return false;
        out = c.Units() / Currency::UnitsPerWhole;
        return true;
    }
    if (TypeId(value) == QMetaType::QString) {
        bool ok = false;
        out = value.toString().trimmed().toLongLong(&ok);
        return ok;
    }
    return false;
}

// The range is checked on the 64-bit value before narrowing, so a SmallInt of 40000 fails instead
// of wrapping. Only LargeInt is stored as qlonglong; the others are stored as int.
bool ToInteger(const QVariant &value, qint64 low, qint64 high, QVariant &out, bool large)
{
    qint64 n = 0;
    if (!ToWholeNumber(value, n) || n < low || n > high)
        return false;
    out = large ? QVariant(qlonglong(n)) : QVariant(int(n));
    return true;
}

bool ToFloat(const QVariant &value, QVariant &out)
{
    if (IsCurrencyVariant(value)) {
        out = value.value<Currency>().ToDouble();
        return true;
    }
    if (IsNumberValue(value) || TypeId(value) == QMetaType::QString) {
        bool ok = false;
        const double d = TypeId(value) == QMetaType::QString ? value.toString().trimmed().toDouble(&ok)
                                                             : value.toDouble(&ok);
        if (!ok)
            return false;
        out = d;
        return true;
    }
    return false;
}

bool ToCurrency(const QVariant &value, QVariant &out)
{
    Currency c;
    if (IsCurrencyVariant(value)) {
        c = value.value<Currency>();
    } else if (IsIntegerValue(value)) {
        qint64 n = 0;
        // Only integer variants reach this point, so ToWholeNumber fails here only for an unsigned
        // value above qint64's maximum. Larger magnitudes are refused before they are scaled to
        // units.
        if (!ToWholeNumber(value, n) || std::llabs(n) > 900000000000000LL)
            return false;
        c = Currency::FromUnits(n * Currency::UnitsPerWhole);
    } else if (TypeId(value) == QMetaType::Double || TypeId(value) == QMetaType::Float) {
        bool ok = false;
        c = Currency::FromDouble(value.toDouble(), &ok);
        if (!ok)
            return false;
    } else if (TypeId(value) == QMetaType::QString) {
        if (!Currency::Parse(value.toString(), c))
            return false;
    } else {
        return false;
    }
    out = QVariant::fromValue(c);
    return true;
}

// Text is trimmed and accepts only true/false in any case, or 1/0, so "yes" fails. Any other input
// is true when it is a nonzero whole number, so 2 gives true and 0.5 fails.
bool ToBoolean(const QVariant &value, QVariant &out)
{
    if (TypeId(value) == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
            out = true;
        else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
            out = false;
        else
            return false;
        return true;
    }
    qint64 n = 0;
    if (!ToWholeNumber(value, n))
        return false;
    out = n != 0;
    return true;
}

// Tries fixed formats from most to least precise, with a space or a T between date and time. A
// bare date gives midnight, and anything else gives an invalid QDateTime.
QDateTime ParseDateTimeText(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *format : {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm",
                               "yyyy-MM-ddThh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss"}) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(format));
        if (dt.isValid())
            return dt;
    }
    const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// Time-only formats come first. After them the text may be a full date-time, whose time part is
// used; a bare date gives midnight.
QTime ParseTimeText(const QString &text)
{
    const QString t = text.trimmed();
    for (const char *format : {"hh:mm:ss.zzz", "hh:mm:ss", "hh:mm"}) {
        const QTime time = QTime::fromString(t, QLatin1String(format));
        if (time.isValid())
            return time;
    }
    return ParseDateTimeText(t).time();
}

// Only date-times, dates (taken at midnight) and text are accepted. Every other type gives an
// invalid result, which the callers treat as not fitting.
QDateTime ToDateTimeValue(const QVariant &value)
{
    switch (TypeId(value)) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return value.toDate().isValid() ? QDateTime(value.toDate(), QTime(0, 0)) : QDateTime();
    case QMetaType::QString:
        return ParseDateTimeText(value.toString());
    default:
        return QDateTime();
    }
}

// An invalid QDate is refused rather than stored. Other input is cut to its date, and any time
// part is dropped.
bool ToDate(const QVariant &value, QVariant &out)
{
    if (TypeId(value) == QMetaType::QDate) {
        if (!value.toDate().isValid())
            return false;
        out = value;
        return true;
    }
    const QDateTime dt = ToDateTimeValue(value);
    if (!dt.isValid())
        return false;
    out = dt.date();
    return true;
}

// A QDate gives 00:00 through ToDateTimeValue. Types that ToDateTimeValue does not accept fail.
bool ToTime(const QVariant &value, QVariant &out)
{
    QTime t;
    if (TypeId(value) == QMetaType::QTime)
        t = value.toTime();
    else if (TypeId(value) == QMetaType::QString)
        t = ParseTimeText(value.toString());
    else
        t = ToDateTimeValue(value).time();
    if (!t.isValid())
        return false;
    out = t;
    return true;
}

bool ToDateTime(const QVariant &value, QVariant &out)
{
    const QDateTime dt = ToDateTimeValue(value);
    if (!dt.isValid())
        return false;
    out = dt;
    return true;
}

// Uses fixed forms independent of the process's settings: ISO dates, times without milliseconds,
// and True/False. Byte arrays are read as UTF-8. Other types fall back on QVariant's string
// conversion and fail when it has none.
bool ToText(const QVariant &value, QVariant &out)
{
    switch (TypeId(value)) {
    case QMetaType::QString:
        out = value;
        return true;
    case QMetaType::QByteArray:
        out = QString::fromUtf8(value.toByteArray());
        return true;
    case QMetaType::Bool:
        out = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return true;
    case QMetaType::QDate:
        out = value.toDate().toString(Qt::ISODate);
        return true;
    case QMetaType::QTime:
        out = value.toTime().toString(QStringLiteral("hh:mm:ss"));
        return true;
    case QMetaType::QDateTime:
        out = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        return true;
    default:
        break;
    }
    // Checked before the generic fallback so that currency uses its own text form.
    if (IsCurrencyVariant(value)) {
        out = value.value<Currency>().ToText();
        return true;
    }
    if (!value.canConvert<QString>())
        return false;
    out = value.toString();
    return true;
}

// Text becomes its UTF-8 bytes. Numbers and other types are refused.
bool ToBlob(const QVariant &value, QVariant &out)
{
    if (TypeId(value) == QMetaType::QByteArray)
        out = value;
    else if (TypeId(value) == QMetaType::QString)
        out = value.toString().toUtf8();
    else
        return false;
    return true;
}

// Builds a three-way result from operator< alone.
template <typename T> int Order(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

}   // namespace

namespace {

// The QVariant type a field stores, when any value of that type fits.
int StorageTypeId(FieldType type)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return QMetaType::QString;
    case FieldType::Integer:
        return QMetaType::Int;
    case FieldType::LargeInt:
        return QMetaType::LongLong;
    case FieldType::Float:
        return QMetaType::Double;
    case FieldType::Currency:
        return qMetaTypeId<Currency>();
    case FieldType::Boolean:
        return QMetaType::Bool;
    case FieldType::Blob:
        return QMetaType::QByteArray;
    // SmallInt, Date, Time and DateTime map to no storage type, so even a value of the right
    // QVariant type passes through its converter. That way a SmallInt's range and a QDate's
    // validity are still checked.
    default:   // range or validity to check
        return QMetaType::UnknownType;
    }
}

}   // namespace

bool ToFieldValue(FieldType type, const QVariant &value, QVariant &out)
{
    // Either kind of null, an empty variant or one QVariant reports as null, is stored as an
    // invalid QVariant.
    if (!value.isValid() || value.isNull()) {
        out = QVariant();
        return true;
    }
    if (TypeId(value) == StorageTypeId(type)) {
        // Skipping self-assignment lets a caller convert in place by passing one variant as both
        // input and output.
        if (&out != &value)
            out = value;
        return true;
    }
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return ToText(value, out);
    case FieldType::SmallInt:
        return ToInteger(value, -32768, 32767, out, false);
    case FieldType::Integer:
        return ToInteger(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), out, false);
    case FieldType::LargeInt:
        return ToInteger(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), out, true);
    case FieldType::Float:
        return ToFloat(value, out);
    case FieldType::Currency:
        return ToCurrency(value, out);
    case FieldType::Boolean:
        return ToBoolean(value, out);
    case FieldType::Date:
        return ToDate(value, out);
    case FieldType::Time:
        return ToTime(value, out);
    case FieldType::DateTime:
        return ToDateTime(value, out);
    case FieldType::Blob:
        return ToBlob(value, out);
    }
    // Reached only for a type number outside the enum, and such a value is refused.
    return false;
}

// `out` starts null, so a null input returns null and a value that fails throws.
QVariant ToFieldValueOrThrow(const FieldDef &field, const QVariant &value)
{
    QVariant out;
    if (!ToFieldValue(field.type, value, out))
        throw DataSetError(
            QStringLiteral("'%1' is not a valid value for field '%2'").arg(value.toString(), field.name));
    return out;
}

bool SameValue(const QVariant &a, const QVariant &b)
{
    // Two nulls are the same, and a null never matches a non-null value.
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    // A text copied and left alone (a row's values before and after an edit)
    // shares its characters: nothing to compare.
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString) {
        const auto *x = static_cast<const QString *>(a.constData());
        const auto *y = static_cast<const QString *>(b.constData());
        if (x->constData() == y->constData() && x->size() == y->size())
            return true;
    }
    // Texts in separate buffers and all other types fall to QVariant's own equality.
    return a == b;
}

// All integer types compare as qlonglong, so int and qlonglong storage mix. Blobs compare
// bytewise. A type number outside the enum reports the values as equal.
int CompareValues(FieldType type, const QVariant &a, const QVariant &b, Qt::CaseSensitivity textCase)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        return a.toString().compare(b.toString(), textCase);
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return Order(a.toLongLong(), b.toLongLong());
    case FieldType::Float:
        return Order(a.toDouble(), b.toDouble());
    case FieldType::Currency:
        return Order(a.value<Currency>(), b.value<Currency>());
    case FieldType::Boolean:
        return Order(a.toBool(), b.toBool());
    case FieldType::Date:
        return Order(a.toDate(), b.toDate());
    case FieldType::Time:
        return Order(a.toTime(), b.toTime());
    case FieldType::DateTime:
        return Order(a.toDateTime(), b.toDateTime());
    case FieldType::Blob:
        return Order(a.toByteArray(), b.toByteArray());
    }
    return 0;
}

// Unlike ToText's fixed forms, this text follows the process's format settings, so it is meant for
// display. Blob bytes become Latin-1 characters, one per byte, which never fails on invalid UTF-8.
QString ValueText(FieldType type, const QVariant &value)
{
    if (!value.isValid())
        return QString();
    switch (type) {
    case FieldType::Float:
        return FloatToStr(value.toDouble());
    case FieldType::Currency:
        return value.value<Currency>().ToText();
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return DateToStr(value.toDate());
    case FieldType::Time:
        return TimeToStr(value.toTime());
    case FieldType::DateTime:
        return DateTimeToStr(value.toDateTime());
    case FieldType::Blob:
        return QString::fromLatin1(value.toByteArray());
    default:
        return value.toString();
    }
}

// DataSetModel right-aligns the fields this returns true for.
bool IsNumericType(FieldType type)
{
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Currency:
        return true;
    default:
        return false;
    }
}
