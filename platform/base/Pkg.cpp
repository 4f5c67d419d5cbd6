/*
 * Keeps an ordered list of named values, looked up by a key made from the name. The key trims
 * blanks and control characters and upper-cases ASCII letters, while the name as first given is
 * kept for output. Values are stored as QVariants and turned into text by ValueText through the
 * process formats, and the typed getters convert from the stored type or from that text. Expr
 * parses blank-separated name=value items into entries, and ToStr writes them out in insertion
 * order.
 */
#include "platform/base/Pkg.h"

#include "platform/base/FormatSettings.h"
#include "platform/base/NumberValue.h"

#include <limits>

namespace {

bool IsBlankOrControl(QChar c)
{
    // Every code up to 0x20 counts, so control characters as well as the blank separate items and
    // are trimmed from names.
    return c.unicode() <= 0x20;
}

QString TrimControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && IsBlankOrControl(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

// A whole integer text: optional sign and decimal digits, or hexadecimal
// written with "$" or "0x".
bool TryStrToInt(const QString &text, int &result)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool negative = false;
    // Only one sign is taken; "--5" leaves "-5", which fails the digit check below.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.startsWith(QLatin1Char('-'));
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(QLatin1Char('$'))) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty())
        return false;
    for (QChar c : t) {
        // Decimal digits are limited to ASCII, because QChar::isDigit also accepts the digits of
        // other scripts.
        const bool digit = base == 10 ? c.isDigit() && c.unicode() < 128
                                      : QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (!digit)
            return false;
    }
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok, base);
    if (!ok)
        return false;
    const qlonglong signedValue = negative ? -v : v;
    // Unsigned hexadecimal up to 32 bits wraps into int, so "$FFFFFFFF" gives -1, while decimal
    // "4294967295" is out of range and fails below.
    if (base == 16 && !negative && v <= std::numeric_limits<quint32>::max()) {
        result = static_cast<int>(static_cast<quint32>(v));
        return true;
    }
    if (signedValue < std::numeric_limits<int>::min() || signedValue > std::numeric_limits<int>::max())
        return false;
    result = static_cast<int>(signedValue);
    return true;
}

}

QString Pkg::KeyOf(const QString &name)
{
    QString key = TrimControls(name);
    // Only ASCII a to z are upper-cased, so other letters must match in the same case.
    for (QChar &c : key) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    }
    return key;
}

QString Pkg::ValueText(const QVariant &value)
{
    // Null and invalid values both give an empty string, which GetInteger and GetFloat then read
    // as 0.
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Bool:
        // "True" and "False" read back through GetBool in any letter case.
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        return FloatToStr(value.toDouble());
    case QMetaType::QDateTime:
        return DateTimeToStr(value.toDateTime());
    case QMetaType::QDate:
        return DateToStr(value.toDate());
    case QMetaType::QTime:
        return TimeToStr(value.toTime());
    default:
        // Integers of any width are printed through long long, as plain digits.
        if (IsIntegerValue(value))
            return QString::number(value.toLongLong());
        return value.toString();
    }
}

const Pkg::Entry *Pkg::Find(const QString &name) const
{
    const QString key = KeyOf(name);
    // A linear search: each lookup walks the list and compares keys.
    for (const Entry &entry : entries_) {
        if (entry.key == key)
            return &entry;
    }
    return nullptr;
}

void Pkg::Insert(const QString &name, const QVariant &value)
{
    if (const Entry *found = Find(name)) {
        // The entry keeps the spelling its name had when first inserted; only the value changes.
        const_cast<Entry *>(found)->value = value;
        return;
    }
    entries_.push_back(Entry{name, KeyOf(name), value});
}

QVariant Pkg::GetValue(const QString &name) const
{
    const Entry *entry = Find(name);
    return entry ? entry->value : QVariant();
}

QString Pkg::GetString(const QString &name) const
{
    return ValueText(GetValue(name));
}

int Pkg::GetInteger(const QString &name) const
{
    int result = 0;
    // The value goes through its text, so a double 3.5 gives "3.5", which is not whole and returns
    // 0, not 3. A Bool gives "True" or "False", which also return 0.
    return TryStrToInt(GetString(name), result) ? result : 0;
}

double Pkg::GetFloat(const QString &name) const
{
    const QVariant value = GetValue(name);
    if (value.isNull())
        return 0;
    if (IsNumberValue(value))
        return value.toDouble();
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? -1 : 0;   // the Boolean true converts to -1
    double result = 0;
    // Other values are parsed in the process decimal format, and a text that does not parse gives
    // 0.
    return TryStrToFloat(ValueText(value), result) ? result : 0;
}

bool Pkg::GetBool(const QString &name) const
{
    const QVariant value = GetValue(name);
    if (value.isNull() || !value.isValid())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Any non-zero number is true.
    if (IsNumberValue(value))
        return value.toDouble() != 0;
    const QString text = ValueText(value);
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    double number = 0;
    if (TryStrToFloat(trimmed, number))
        return number != 0;
    // Unlike the other getters, a text that is neither a boolean word nor a number, even an empty
    // one, throws instead of giving a default.
    throw PkgConversionError(
        QStringLiteral("Could not convert variant of type (String) into type (Boolean): %1").arg(text).toStdString());
}

void Pkg::GetIndexV(int index, QString &name, QString &value) const
{
    // An index out of range leaves name and value untouched.
    if (index < 0 || index >= Count())
        return;
    const Entry &entry = entries_[static_cast<size_t>(index)];
    name = entry.name;
    value = ValueText(entry.value);
}

QString Pkg::GetName(const QVariant &value) const
{
    // A lookup by value text in insertion order. A null value matches only null entries, so an
    // empty string never matches a missing value.
    const bool wantNull = value.isNull() || !value.isValid();
    const QString wanted = ValueText(value);
    for (const Entry &entry : entries_) {
        const bool isNull = entry.value.isNull() || !entry.value.isValid();
        if (isNull == wantNull && ValueText(entry.value) == wanted)
            return entry.name;
    }
    return QString();
}

void Pkg::Expr(const QString &text)
{
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && IsBlankOrControl(text.at(i)))
            ++i;
        if (i >= n)
            break;
        QString item;
        // A quoted item runs to its closing quote, with a doubled quote standing for one; e.g.
        // "name=a ""b""" gives the item name=a "b". A quote that is never closed takes the rest of
        // the text.
        if (text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QLatin1Char('"')) {
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
        } else {
            // An unquoted item ends at the first blank or control character, and any quotes inside
            // it are kept as they are.
            while (i < n && !IsBlankOrControl(text.at(i)))
                item += text.at(i++);
        }
        items << item;
    }
    for (const QString &item : items) {
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // Items without "=" are skipped. The first "=" splits the item, so the value may hold more
        // of them.
        if (eq < 0)
            continue;
        const QString name = item.left(eq);
        if (name.trimmed().isEmpty())
            continue;
        // Values always enter as strings, and a repeated name overwrites the earlier value.
        Insert(name, item.mid(eq + 1));
    }
}

QString Pkg::ToStr() const
{
    QString out;
    for (const Entry &entry : entries_)
        out += entry.name + QLatin1Char('=') + ValueText(entry.value) + QLatin1Char(' ');
    return out;
}

void Pkg::Clear()
{
    entries_.clear();
}
