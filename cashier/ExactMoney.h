#pragma once
#include "platform/dataset/Currency.h"

// The cashier's names for Currency's exact division and rounding.
inline qint64 DivideHalfEven(qint64 numerator, qint64 denominator)
{
    return Currency::Divide(numerator, denominator, Rounding::HalfEven);
}
inline qint64 FloorDiv(qint64 numerator, qint64 denominator)
{
    return Currency::Divide(numerator, denominator, Rounding::Down);
}
inline qint64 CeilDiv(qint64 numerator, qint64 denominator)
{
    return Currency::Divide(numerator, denominator, Rounding::Up);
}

// value × factor (a quantity or a rate), rounded half-even to four decimals.
inline Currency Multiply(Currency value, Currency factor)
{
    return value.Times(factor);
}
// Rounded half-even to whole yuan.
inline Currency RoundToYuan(Currency value)
{
    return value.RoundedTo(Currency::Yuan, Rounding::HalfEven);
}
