/*
 * Formats and parses dates, times and numbers through the one process-wide FormatSettings, so
 * texts follow those settings and not the machine's locale. FloatToStrInvariant writes floats with
 * "."; FloatToStr then swaps in the process separator, and TryStrToFloat reverses that swap.
 */
#include "platform/base/FormatSettings.h"

#include <cmath>

FormatSettings &Formats()
{
    // Created on the first call. Changing its fields changes every text formatted or parsed after
    // that.
    static FormatSettings settings;
    return settings;
}

QString DateToStr(const QDate &date)
{
    return date.toString(Formats().shortDateFormat);
}

QString TimeToStr(const QTime &time)
{
    return time.toString(Formats().longTimeFormat);
}

QString DateTimeToStr(const QDateTime &value)
{
    const QTime time = value.time();
    // Exactly midnight is taken as a date without a time, so a date stored as a date-time prints
    // as the date alone.
    if (time == QTime(0, 0))
        return DateToStr(value.date());
    return DateToStr(value.date()) + QLatin1Char(' ') + TimeToStr(time);
}

QString FloatToStrInvariant(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    QString text = QString::number(value, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    // Qt writes "1e-05". The mantissa "1" is kept, the sign is taken off "-05", and leading zeros
    // are stripped down to one digit, giving "1E-5".
    if (e >= 0) {
        // "1e+20" -> "1E20", "1e-05" -> "1E-5"
        QString mantissa = text.left(e);
        QString exponent = text.mid(e + 1);
        const bool negative = exponent.startsWith(QLatin1Char('-'));
        exponent.remove(0, (exponent.startsWith(QLatin1Char('+')) || negative) ? 1 : 0);
        while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
            exponent.remove(0, 1);
        text = mantissa + QLatin1Char('E') + (negative ? QStringLiteral("-") : QString()) + exponent;
    }
    return text;
}

QString FloatToStr(double value)
{
    QString text = FloatToStrInvariant(value);
    if (Formats().decimalSeparator != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), Formats().decimalSeparator);
    return text;
}

bool TryStrToFloat(const QString &text, double &value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // With a separator other than ".", a "." is refused rather than read as the decimal point;
    // e.g. under ",", "1.5" fails while "1,5" gives 1.5.
    if (Formats().decimalSeparator != QLatin1Char('.')) {
        if (t.contains(QLatin1Char('.')))
            return false;
        t.replace(Formats().decimalSeparator, QLatin1Char('.'));
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok)
        return false;
    value = v;
    return true;
}
