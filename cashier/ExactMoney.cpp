/*
 * Exact integer division with chosen rounding, and the money products built on it. FloorDiv
 * corrects C++'s truncating division, CeilDiv mirrors FloorDiv, and DivideHalfEven uses FloorDiv
 * and rounds the remainder to even. Multiply and RoundToYuan work on Currency's raw units through
 * DivideHalfEven.
 */
#include "cashier/ExactMoney.h"

qint64 FloorDiv(qint64 numerator, qint64 denominator)
{
    const qint64 quotient = numerator / denominator;
    // Truncation rounds toward zero, so when the remainder is nonzero and the signs differ, one is
    // taken off. For example, -7 / 2 truncates to -3 with remainder -1, so the result is -4.
    return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1 : quotient;
}

qint64 CeilDiv(qint64 numerator, qint64 denominator)
{
    // For example, 7 / 2 gives -FloorDiv(-7, 2) = -(-4) = 4.
    return -FloorDiv(-numerator, denominator);
}

qint64 DivideHalfEven(qint64 numerator, qint64 denominator)
{
    // The sign is moved to the numerator so that the remainder below lies in [0, denominator).
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    qint64 quotient = FloorDiv(numerator, denominator);
    const qint64 twiceRemainder = (numerator - quotient * denominator) * 2;
    // Ties go to the even quotient. 5 / 2 gives quotient 2 and twice the remainder 2, equal to the
    // denominator with an even quotient, so the result stays 2. 7 / 2 gives an odd 3 on a tie, so
    // the result becomes 4.
    if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0))
        ++quotient;
    return quotient;
}

Currency Multiply(Currency value, Currency factor)
{
    // The product of two unit counts carries the scale twice, so one UnitsPerWhole is divided back
    // out.
    return Currency::FromUnits(DivideHalfEven(value.Units() * factor.Units(), Currency::UnitsPerWhole));
}

Currency RoundToYuan(Currency value)
{
    return Currency::FromUnits(DivideHalfEven(value.Units(), Currency::UnitsPerWhole) * Currency::UnitsPerWhole);
}
