/*
 * Turns amounts into whole fen, then into the text a money cell shows: Chinese capitals, or bare
 * fen digits for a money column.
 */
#include "report/MoneyText.h"

#include "platform/base/FormatSettings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

bool AmountToFen(long double amount, int64_t &fen)
{
    if (!std::isfinite(amount))
        return false;
    // Fifteen significant digits: the decimal the amount was written as,
    // then exact integer arithmetic on those digits.
    char text[64];
    // %.14Le gives one digit before the point and fourteen after, so digits collects fifteen and
    // the exponent places them.
    std::snprintf(text, sizeof text, "%.14Le", amount);
    const char *p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    int64_t digits = 0;
    for (; *p != '\0' && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits = digits * 10 + (*p - '0');
    // Tracing 1.005: it prints as 1.00500000000000e+00, so digits is 100500000000000 and shift is
    // -12. The quotient is 100, twice the rest equals the divisor, and 100 is even, so the result
    // is 100 fen.
    const int shift = (*p == 'e' ? std::atoi(p + 1) : 0) - 12;   // fen = digits * 10^shift
    // digits stays below 10^15, so a shift of up to 3 fits in int64; exponents below -3 leave
    // value at 0.
    if (shift > 3)
        return false;
    int64_t value = 0;
    if (shift >= 0) {
        value = digits;
        for (int i = 0; i < shift; ++i)
            value *= 10;
    } else if (shift >= -15) {
        int64_t divisor = 1;
        for (int i = 0; i < -shift; ++i)
            divisor *= 10;
        value = digits / divisor;
        const int64_t twiceRest = digits % divisor * 2;
        if (twiceRest > divisor || (twiceRest == divisor && value % 2 != 0))
            ++value;
    }
    fen = negative ? -value : value;
    return true;
}

QString MoneyToCapitals(long double amount)
{
    static const QString units = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟");
    static const QString numerals = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    const QString tooLarge = QStringLiteral("超过仟亿的数据");
    int64_t fen = 0;
    if (!AmountToFen(amount, fen))
        return tooLarge;
    QString result = fen < 0 ? QStringLiteral("负") : QString();
    // Padding to three digits ensures the 元, 角 and 分 places always exist; units covers fourteen
    // places, so amounts must stay below 10^12 yuan.
    QString s = QString::number(std::llabs(fen)).rightJustified(3, QLatin1Char('0'));
    if (s.size() > units.size())
        return tooLarge;
    const qsizetype n = s.size();
    const bool leadingZero = s[0] == QLatin1Char('0');
    for (qsizetype i = 0; i < n; ++i) {
        const QChar unit = units[n - i - 1];
        const int digit = s[i].digitValue();
        if (digit != 0) {
            result += numerals[digit];
            result += unit;
        } else if (i < n - 1) {
            // A zero place still writes 亿, 万 (unless 亿 was just written) and 元 (unless the amount
            // is under one yuan). One 零 goes before the next nonzero digit. For example, 100.00
            // ("10000") gives 壹佰元整, and 0.05 gives 伍分.
            if (unit == u'亿')
                result += unit;
            else if (unit == u'万' && !result.endsWith(u'亿'))
                result += unit;
            else if (unit == u'元' && !leadingZero)
                result += unit;
            if (s[i + 1] != QLatin1Char('0') && !leadingZero)
                result += u'零';
        }
    }
    if (s.endsWith(QLatin1Char('0')))
        result += u'整';
    // A zero amount leaves only 整, which becomes 零.
    return result == QStringLiteral("整") ? QStringLiteral("零") : result;
}

QString MoneyColumnDigits(const QString &text)
{
    double value = 0;
    int64_t fen = 0;
    if (!TryStrToFloat(text, value) || !AmountToFen(value, fen))
        return QString();
    const QString digits = QString::number(std::llabs(fen)).rightJustified(3, QLatin1Char('0'));
    return fen < 0 ? QLatin1Char('-') + digits : digits;
}
