/*
 * Multiplies in 128-bit integers so the units product cannot overflow, then rounds to fen and
 * clamps.
 */
#include "platform/dataset/FenLineAmount.h"

#include <algorithm>
#include <limits>

Currency FenLineAmount(Currency qty, Currency price)
{
    // Units × units carry eight decimals; the fen has two.
    constexpr __int128 perFen = __int128(Currency::UnitsPerWhole) * Currency::UnitsPerFen;
    constexpr __int128 limitFen = std::numeric_limits<qint64>::max() / Currency::UnitsPerFen;
    const __int128 product = __int128(qty.Units()) * price.Units();
    __int128 fen = product / perFen;
    const __int128 rest = product % perFen;
    const __int128 twice = (rest < 0 ? -rest : rest) * 2;
    // Steps away from zero when the dropped part is over half a fen, or exactly half with an odd
    // fen. For example, 2.5 becomes 2, 3.5 becomes 4, and -2.5 becomes -2.
    if (twice > perFen || (twice == perFen && fen % 2 != 0))
        fen += product < 0 ? -1 : 1;
    return Currency::FromFen(qint64(std::clamp(fen, -limitFen, limitFen)));
}
