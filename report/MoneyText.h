#pragma once
#include <QString>

#include <cstdint>

// Amounts of money in report cells. Amounts become whole fen first (half to
// even on the amount's decimal form), so 1.005 is 1.00 or 1.01 by its
// digits, not by the binary fraction that holds it.

// False for a value that is not finite or too large for 64-bit fen.
bool AmountToFen(long double amount, int64_t &fen);
// The amount in Chinese capitals (大写金额), for example 壹拾元零壹分.
QString MoneyToCapitals(long double amount);
// The digits a money-column cell shows: the amount in fen without a decimal
// point ("1234.5" gives "123450", "-12.3" gives "-1230"); empty when the
// text is not a number.
QString MoneyColumnDigits(const QString &text);
