#pragma once
#include "platform/dataset/Currency.h"

#include <QtGlobal>

// Whole-number division for exact money: rounded half to even, down, up.
qint64 DivideHalfEven(qint64 numerator, qint64 denominator);
qint64 FloorDiv(qint64 numerator, qint64 denominator);
qint64 CeilDiv(qint64 numerator, qint64 denominator);

// value × factor (a quantity or a rate), rounded half-even to four decimals.
Currency Multiply(Currency value, Currency factor);
// Rounded half-even to whole yuan.
Currency RoundToYuan(Currency value);
