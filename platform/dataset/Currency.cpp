/*
 * Implements Currency's fixed-point arithmetic on a 64-bit count of units with four decimal
 * places. Every scaling or division goes through one 128-bit helper that floors and then rounds
 * down, up or half to even, so all operations share the same rounding. Parsing and text output
 * work on decimal digits directly rather than through double. Converters registered when the
 * program loads let a Currency held in a QVariant read as a double or as text.
 */
#include "platform/dataset/Currency.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// numerator / denominator rounded as named, in 128 bits so a product of
// two amounts never wraps.
__int128 DivideRounded(__int128 numerator, __int128 denominator, Rounding rounding)
{
    // Moving a negative denominator's sign into the numerator means the floor correction below has
    // only one case to handle.
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    __int128 floor = numerator / denominator;
    __int128 remainder = numerator % denominator;
    // C++ division truncates toward zero; this turns it into a floor, so -7/2 gives -3 with
    // remainder -1, corrected to -4 with remainder 1.
    if (remainder < 0) {
        remainder += denominator;
        --floor;
    }
    if (remainder == 0 || rounding == Rounding::Down)
        return floor;
    if (rounding == Rounding::Up)
        return floor + 1;
    // Half to even: 5/2 has floor 2 and remainder 1, twice the remainder equals the denominator
    // and 2 is even, so the result is 2; 7/2 has floor 3, which is odd, so it becomes 4.
    const __int128 twice = remainder * 2;
    return twice > denominator || (twice == denominator && (floor & 1)) ? floor + 1 : floor;
}

// A Currency in a QVariant (a form hands Param an exact amount) still reads
// as a number or its exact text where the reader asks for those.
const bool kConverters = QMetaType::registerConverter<Currency, double>(&Currency::ToDouble)
                         && QMetaType::registerConverter<Currency, QString>(&Currency::ToText);

bool AllDigits(QStringView text)
{
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

}   // namespace

Currency Currency::FromDouble(double value, bool *ok)
{
    const double scaled = std::nearbyint(value * UnitsPerWhole);   // default mode: half-even
    // The 9.2e18 bound keeps the cast below qint64's maximum of about 9.22e18; NaN and infinity
    // fail isfinite and give zero.
    const bool valid = std::isfinite(scaled) && std::fabs(scaled) < 9.2e18;
    if (ok)
        *ok = valid;
    return valid ? Currency(static_cast<qint64>(scaled)) : Currency();
}

bool Currency::Parse(const QString &text, Currency &out)
{
    QStringView t = QStringView(text).trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        t = t.mid(1);
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const QStringView whole = dot < 0 ? t : t.left(dot);
    const QStringView fraction = dot < 0 ? QStringView() : t.mid(dot + 1);
    // Rejects a bare sign or dot and any non-digit, such as "1,5" or "1e3"; ".5" and "5." are both
    // accepted.
    if ((whole.isEmpty() && fraction.isEmpty()) || !AllDigits(whole) || !AllDigits(fraction))
        return false;
    if (whole.size() > 14)   // keeps whole * 10000 far inside 64 bits
        return false;
    qint64 units = whole.isEmpty() ? 0 : whole.toLongLong() * UnitsPerWhole;
    const QStringView kept = fraction.left(4);
    qint64 fractionUnits = kept.isEmpty() ? 0 : kept.toLongLong();
    // Pads the kept fraction to four digits, so ".5" reads 5 and becomes 5000.
    for (qsizetype i = kept.size(); i < 4; ++i)
        fractionUnits *= 10;
    units += fractionUnits;
    if (fraction.size() > 4) {
        // Round on the dropped digits: above, below or exactly half.
        const QStringView dropped = fraction.mid(4);
        const QChar first = dropped.front();
        // restZero is true when every dropped digit after the first is '0'.
        const bool restZero = dropped.mid(1).count(QLatin1Char('0')) == dropped.size() - 1;
        // Rounds half to even on the units: "0.12345" keeps 1234, which is even, so it stays 1234;
        // "0.12355" keeps 1235, which is odd, so it becomes 1236; a dropped "51" always rounds up.
        if (first > QLatin1Char('5') || (first == QLatin1Char('5') && (!restZero || (units & 1))))
            ++units;
    }
    // The sign is applied last, so rounding works on the magnitude and "-0.12355" mirrors
    // "0.12355".
    out = Currency(negative ? -units : units);
    return true;
}

qint64 Currency::Divide(qint64 numerator, qint64 denominator, Rounding rounding)
{
    return qint64(DivideRounded(numerator, denominator, rounding));
}

qint64 Currency::ToFen() const
{
    return Divide(units_, UnitsPerFen, Rounding::HalfEven);
}

Currency Currency::RoundedTo(Currency step, Rounding rounding) const
{
    // Counts whole steps, rounds that count, then scales back: 12345 units with a step of 100
    // under HalfEven gives 123 steps, that is 12300; the step must be nonzero.
    return Currency(Divide(units_, step.units_, rounding) * step.units_);
}

qint64 Currency::ToWhole(Rounding rounding) const
{
    return Divide(units_, UnitsPerWhole, rounding);
}

Currency Currency::Times(Currency factor, Rounding rounding, Currency step) const
{
    // The product of the two amounts is divided by UnitsPerWhole and by the step in a single
    // rounding, so there is no intermediate rounding, and 128 bits hold the full product.
    const __int128 steps = DivideRounded(__int128(units_) * factor.units_, __int128(UnitsPerWhole) * step.units_,
                                         rounding);
    // Clamping the step count keeps steps times the step's units within qint64, so an oversized
    // result saturates instead of wrapping.
    const __int128 limit = std::numeric_limits<qint64>::max() / step.units_;
    return Currency(qint64(std::clamp(steps, -limit, limit)) * step.units_);
}

Currency Currency::DividedBy(qint64 divisor, Rounding rounding) const
{
    return Currency(Divide(units_, divisor, rounding));
}

QString Currency::ToText() const
{
    // The magnitude is taken in unsigned arithmetic so the most negative value can be negated
    // without overflow.
    const quint64 magnitude = units_ < 0 ? quint64(0) - quint64(units_) : quint64(units_);
    QString text = QString::number(magnitude / UnitsPerWhole);
    const quint64 fraction = magnitude % UnitsPerWhole;
    if (fraction != 0) {
        // Pads and then strips trailing zeros: a fraction of 500 units becomes "0500" and then
        // "05", so the text reads 1.05.
        QString digits = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return units_ < 0 ? QLatin1Char('-') + text : text;
}
