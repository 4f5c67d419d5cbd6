/*
 * Parses SQL date and time text in three shapes ("YYYY-MM-DD", "YYYY/MM/DD" and "YYYYMMDD",
 * optionally followed by a space or "T" and "hh:mm[:ss[.fff]]") into UTC values, and writes dates
 * back as fixed-width text. StoredDateTime brings any accepted text to "YYYY-MM-DD hh:mm:ss" by
 * parsing and reformatting it. The helpers charAt and digitsAt answer a null character or false
 * past the end, so chained checks on a short string fail instead of indexing out of range.
 */
#include "platform/sqlengine/DateText.h"

namespace {

QChar charAt(const QString &s, int i)
{
    return i < s.size() ? s[i] : QChar();
}

bool digitsAt(const QString &s, int from, int count)
{
    if (from + count > s.size())
        return false;
    for (int i = from; i < from + count; ++i)
        if (!s[i].isDigit())
            return false;
    return true;
}

int number(const QString &s, int from, int count)
{
    return QStringView(s).mid(from, count).toInt();
}

std::optional<QTime> parseTime(const QString &s, int from)
{
    if (!digitsAt(s, from, 2) || charAt(s, from + 2) != QLatin1Char(':') || !digitsAt(s, from + 3, 2))
        return std::nullopt;
    int second = 0;
    int millisecond = 0;
    int end = from + 5;
    if (charAt(s, end) == QLatin1Char(':')) {
        if (!digitsAt(s, end + 1, 2))
            return std::nullopt;
        second = number(s, end + 1, 2);
        end += 3;
        if (charAt(s, end) == QLatin1Char('.')) {
            int digits = 0;
            while (digitsAt(s, end + 1 + digits, 1))
                ++digits;
            if (digits == 0)
                return std::nullopt;
            // The fraction is padded and cut to three digits, so ".5" gives 500 and ".123456"
            // gives 123: extra digits are dropped, not rounded.
            millisecond = (s.mid(end + 1, digits) + QStringLiteral("00")).left(3).toInt();
            end += 1 + digits;
        }
    }
    // The time must end the text; anything after it, such as a trailing "Z", rejects the whole
    // value.
    if (end != s.size())
        return std::nullopt;
    const QTime time(number(s, from, 2), number(s, from + 3, 2), second, millisecond);
    // Digits of the right shape can still be out of range: "25:00" or "12:61" gives an invalid
    // QTime and so nullopt.
    return time.isValid() ? std::optional(time) : std::nullopt;
}

// "YYYY-MM-DD", then " hh:mm:ss" and ".zzz" as asked, written digit by
// digit: dates are formatted for every bound value and many rows. Qt's own
// formatting takes the years outside 1 ... 9999 and invalid values.
enum class TimePart { None, Seconds, Milliseconds };

QString dateTimeText(const QDateTime &value, TimePart part, const QString &qtFormat)
{
    const QDate date = value.date();
    const QTime time = value.time();
    if (!value.isValid() || date.year() < 1 || date.year() > 9999)
        return value.toString(qtFormat);
    // 23 holds the longest form: 10 for the date, 9 for " hh:mm:ss" and 4 for ".zzz"; the year
    // check above keeps the year to four digits.
    char text[23];
    int size = 0;
    const auto put = [&](int value, int width, char before) {
        if (before)
            text[size++] = before;
        // Digits are written from the right into a field of fixed width, so year 45 comes out as
        // "0045".
        for (int i = width - 1; i >= 0; --i, value /= 10)
            text[size + i] = char('0' + value % 10);
        size += width;
    };
    put(date.year(), 4, 0);
    put(date.month(), 2, '-');
    put(date.day(), 2, '-');
    if (part != TimePart::None) {
        put(time.hour(), 2, ' ');
        put(time.minute(), 2, ':');
        put(time.second(), 2, ':');
    }
    if (part == TimePart::Milliseconds)
        put(time.msec(), 3, '.');
    return QString::fromLatin1(text, size);
}

// Exactly the stored form "YYYY-MM-DD hh:mm:ss" of a valid date and time.
bool isStoredForm(const QString &s)
{
    if (s.size() != 19 || !digitsAt(s, 0, 4) || s[4] != QLatin1Char('-') || !digitsAt(s, 5, 2)
        || s[7] != QLatin1Char('-') || !digitsAt(s, 8, 2) || s[10] != QLatin1Char(' ') || !digitsAt(s, 11, 2)
        || s[13] != QLatin1Char(':') || !digitsAt(s, 14, 2) || s[16] != QLatin1Char(':') || !digitsAt(s, 17, 2))
        return false;
    return QDate::isValid(number(s, 0, 4), number(s, 5, 2), number(s, 8, 2))
           && QTime::isValid(number(s, 11, 2), number(s, 14, 2), number(s, 17, 2));
}

}   // namespace

std::optional<QDateTime> ParseSqlDateTime(const QString &raw)
{
    const QString s = raw.trimmed();
    QDate date;
    int rest = 0;
    // The second separator must match the first, so "2024/01-05" is refused.
    if (digitsAt(s, 0, 4) && (charAt(s, 4) == QLatin1Char('-') || charAt(s, 4) == QLatin1Char('/')) && digitsAt(s, 5, 2)
        && charAt(s, 7) == charAt(s, 4) && digitsAt(s, 8, 2)) {
        date = QDate(number(s, 0, 4), number(s, 5, 2), number(s, 8, 2));
        rest = 10;
    } else if (digitsAt(s, 0, 8)) {
        date = QDate(number(s, 0, 4), number(s, 4, 2), number(s, 6, 2));
        rest = 8;
    }
    // Covers both text matching neither shape and impossible days such as "2023-02-30".
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (rest < s.size()) {
        if (s[rest] != QLatin1Char(' ') && s[rest] != QLatin1Char('T'))
            return std::nullopt;
        const std::optional<QTime> parsed = parseTime(s, rest + 1);
        if (!parsed)
            return std::nullopt;
        time = *parsed;
    }
    // Marking the value as UTC means no local offset or daylight-saving gap can shift it or make
    // it invalid.
    return QDateTime(date, time, Qt::UTC);
}

QString FormatSqlDateTime(const QDateTime &value)
{
    return dateTimeText(value, TimePart::Milliseconds, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

QString FormatSqlDate(const QDate &value)
{
    return dateTimeText(QDateTime(value, QTime(0, 0), Qt::UTC), TimePart::None, QStringLiteral("yyyy-MM-dd"));
}

QString FormatSqlTime(const QTime &value)
{
    return value.toString(QStringLiteral("hh:mm:ss.zzz"));
}

QString FormatStoredDateTime(const QDateTime &value)
{
    return dateTimeText(value, TimePart::Seconds, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

std::optional<QString> StoredDateTime(const QString &text)
{
    // Text already in the stored form is returned unchanged; otherwise "2024/01/05 08:30:15.250"
    // becomes "2024-01-05 08:30:15", losing the milliseconds.
    if (isStoredForm(text))
        return text;
    const std::optional<QDateTime> parsed = ParseSqlDateTime(text);
    return parsed ? std::optional(FormatStoredDateTime(*parsed)) : std::nullopt;
}

std::optional<QString> StoredDateTimeLiteral(const QString &text)
{
    // Only text with a colon, and so with a time, counts here: a bare "2024-01-05" gives nullopt.
    return text.contains(QLatin1Char(':')) ? StoredDateTime(text) : std::nullopt;
}
