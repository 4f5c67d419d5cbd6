/*
 * Turns long double and QDateTime values into text by hand-parsed patterns rather than locale
 * formatting. For numbers, the format is split into sections and the first section is parsed into
 * a prefix, digit counts and flags. The magnitude is then rounded on its decimal text, trimmed,
 * padded and grouped, and the sign, prefix and suffix are placed around it. A zero section or
 * negative section, when present, replaces the first section's pattern for those values. For
 * dates, the pattern is read run by run, and each run of one letter in any case becomes a padded
 * field.
 */
#include "report/NumberFormat.h"

#include <QStringList>

#include <cmath>

namespace {

// Splits at ";" outside quotes.
QStringList Sections(const QString &format)
{
    // Starting with one empty section means even an empty format yields sections[0], which
    // FormatFloat reads without checking. Quote characters stay in the section text for
    // ParsePattern to strip.
    QStringList sections{QString()};
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        sections.last().append(c);
    }
    return sections;
}

// The parsed form of one section. Example: "#,##0.00 kg" gives integerZeros 1, minDecimals and
// maxDecimals 2, thousands on, and suffix " kg"; hasDigits is set by any placeholder or by the
// decimal point.
struct NumberPattern {
    QString prefix, suffix;
    int integerZeros = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool percent = false;
    bool hasDigits = false;
};

// Texts in quotes lose their quotes; digits placeholders are counted.
NumberPattern ParsePattern(const QString &section)
{
    NumberPattern p;
    bool afterPoint = false;
    bool digitsSeen = false;
    QChar quote;
    for (const QChar c : section) {
        QString &literal = digitsSeen ? p.suffix : p.prefix;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal.append(c);
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            if (!p.suffix.isEmpty() && !afterPoint)
                continue;   // digits after a literal part join the number
            digitsSeen = p.hasDigits = true;
            // minDecimals follows the last "0" after the point, so "0.0#0" always shows three
            // decimals and "0.0##" shows one to three.
            if (afterPoint) {
                ++p.maxDecimals;
                if (c == u'0')
                    p.minDecimals = p.maxDecimals;
            } else if (c == u'0') {
                ++p.integerZeros;
            }
        } else if (c == u'.' && !afterPoint && (digitsSeen || p.suffix.isEmpty())) {
            afterPoint = digitsSeen = p.hasDigits = true;
        } else if (c == u',' && !afterPoint) {
            p.thousands = true;
        } else {
            if (c == u'%')
                p.percent = true;
            literal.append(c);
        }
    }
    return p;
}

// The value's decimal digits rounded half away from zero to `decimals` places.
QString RoundedDigits(long double magnitude, int decimals)
{
    // 15 significant digits are what the value reliably holds.
    const QString exact = QString::number(static_cast<double>(magnitude), 'g', 15);
    // Round on the decimal text: look at the first digit dropped.
    const QString digits = QString::number(exact.toDouble(), 'f', decimals + 3);
    // Example, 2.675 to 2 places: the double lies slightly below 2.675, but its 15-digit text is
    // "2.675", re-printed as "2.67500". fraction[2] is "5", so "267" rounds up to "268" and the
    // result is "2.68". The "f" text always has a point because it carries decimals + 3 places.
    const qsizetype point = digits.indexOf(u'.');
    QString whole = digits.left(point);
    QString fraction = digits.mid(point + 1);
    const bool up = fraction.at(decimals) >= u'5';
    QString kept = whole + fraction.left(decimals);
    if (up) {
        // The carry runs through trailing 9s, and an all-9 run gains a leading 1. Example: 9.995
        // to 2 places turns "999" into "000", then "1000", and wholeSize 2 gives "10.00".
        int i = kept.size() - 1;
        while (i >= 0 && kept[i] == u'9')
            kept[i--] = u'0';
        if (i < 0)
            kept.prepend(u'1');
        else
            kept[i] = QChar(kept[i].unicode() + 1);
    }
    const qsizetype wholeSize = kept.size() - decimals;
    return decimals > 0 ? kept.left(wholeSize) + u'.' + kept.mid(wholeSize) : kept;
}

QString GroupThousands(const QString &whole)
{
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A separator goes before each digit whose distance from the end is a multiple of three,
        // so "1234567" becomes "1,234,567"; zeros padded in by FormatMagnitude are grouped too.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped.append(u',');
        grouped.append(whole[i]);
    }
    return grouped;
}

QString FormatMagnitude(const NumberPattern &p, long double magnitude)
{
    const QString rounded = RoundedDigits(magnitude, p.maxDecimals);
    const qsizetype point = rounded.indexOf(u'.');
    QString whole = point < 0 ? rounded : rounded.left(point);
    QString fraction = point < 0 ? QString() : rounded.mid(point + 1);
    while (fraction.size() > p.minDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    while (whole.size() > 1 && whole.startsWith(u'0'))
        whole.remove(0, 1);
    // With no "0" before the point, a zero whole part disappears: "#.##" shows 0.5 as ".5" and 0
    // as an empty number.
    if (whole == QStringLiteral("0") && p.integerZeros == 0)
        whole.clear();
    while (whole.size() < p.integerZeros)
        whole.prepend(u'0');
    if (p.thousands)
        whole = GroupThousands(whole);
    return fraction.isEmpty() ? whole : whole + u'.' + fraction;
}

// True when the text has no nonzero digit, as in "0.00" or the empty number, so a value that
// rounds to zero can take the zero section and never prints as "-0.00".
bool IsZeroText(const QString &number)
{
    for (const QChar c : number)
        if (c.isDigit() && c != u'0')
            return false;
    return true;
}

}

QString FormatFloat(const QString &format, long double value)
{
    if (!std::isfinite(static_cast<double>(value)))
        return QString::number(static_cast<double>(value));
    const QStringList sections = Sections(format);
    NumberPattern p = ParsePattern(sections[0]);
    // A format with neither placeholders nor a prefix, the empty format included, falls back to 15
    // significant digits.
    if (!p.hasDigits && p.prefix.isEmpty())
        return QString::number(static_cast<double>(value), 'g', 15);
    long double shown = p.percent ? value * 100 : value;
    QString number = FormatMagnitude(p, std::fabs(shown));
    const bool zero = IsZeroText(number);
    // The zero section is formatted from the value 0, so it shows only its own literals and zeros.
    // Example: for "0.00;(0.00);'-'", the value -0.004 rounds to "0.00" and prints as "-".
    if (zero && sections.size() >= 3 && !sections[2].isEmpty()) {
        p = ParsePattern(sections[2]);
        return p.prefix + FormatMagnitude(p, 0) + p.suffix;
    }
    if (shown < 0 && !zero) {
        // A negative section takes the sign's place and is given the magnitude with its own
        // percent flag, so with the same format -1.5 prints as "(1.50)". Without one, "-" goes
        // before the first section's prefix.
        if (sections.size() >= 2 && !sections[1].isEmpty()) {
            p = ParsePattern(sections[1]);
            return p.prefix + FormatMagnitude(p, std::fabs(p.percent ? value * 100 : value)) + p.suffix;
        }
        return u'-' + p.prefix + number + p.suffix;
    }
    return p.prefix + number + p.suffix;
}

namespace {

// Length of the run of `c` (any case) starting at i.
int RunLength(const QString &format, qsizetype i)
{
    const QChar c = format[i].toLower();
    int n = 0;
    while (i + n < format.size() && format[i + n].toLower() == c)
        ++n;
    return n;
}

QString Padded(int value, int width)
{
    return QString::number(value).rightJustified(width, u'0');
}

}

QString FormatDateTime(const QString &format, const QDateTime &value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    QString out;
    // afterHour makes an "m" run that follows an "h" run mean minutes. y, m and d runs clear it,
    // while literals, quotes and n, s and z runs leave it set, so "hh:mm:ss" reads minutes.
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'"' || c == u'\'') {
            // A quote runs to the matching quote or, when unmatched, to the end of the format; the
            // quotes themselves are dropped.
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        const int n = RunLength(format, i);
        switch (c.toLower().unicode()) {
        case u'y':
            // One or two "y" give the two-digit year; three or more give the four-digit year.
            out += n <= 2 ? Padded(date.year() % 100, 2) : Padded(date.year(), 4);
            afterHour = false;
            break;
        case u'm':
            out += afterHour ? Padded(time.minute(), n >= 2 ? 2 : 1) : Padded(date.month(), n >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case u'd':
            out += Padded(date.day(), n >= 2 ? 2 : 1);
            afterHour = false;
            break;
        case u'h':
            out += Padded(time.hour(), n >= 2 ? 2 : 1);
            afterHour = true;
            i += n;
            continue;
        case u'n':
            out += Padded(time.minute(), n >= 2 ? 2 : 1);
            break;
        case u's':
            out += Padded(time.second(), n >= 2 ? 2 : 1);
            break;
        case u'z':
            out += Padded(time.msec(), n >= 3 ? 3 : 1);
            break;
        default:
            out += QString(n, c);
            i += n;
            continue;
        }
        i += n;
    }
    return out;
}
