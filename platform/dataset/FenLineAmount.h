#pragma once
#include "platform/dataset/Currency.h"

// A line's amount: quantity × price exactly, rounded half to even to the fen.
// An amount beyond what a Currency holds stops at its largest fen instead of
// wrapping round.
inline Currency FenLineAmount(Currency qty, Currency price)
{
    return qty.Times(price, Rounding::HalfEven, Currency::Fen);
}
