#pragma once
#include "platform/dataset/Currency.h"

#include <QString>

// What a bill is due, the one rule of the checkout that offers it and the
// procedure that saves it.
namespace Procedure {

// COSTDECIMAL's whole-yuan rounding, for "KSXF" and "SPXF" only: "抹零到元"
// drops the fraction, "四舍五入到元" rounds half-even; any other value none.
Currency RoundDue(const QString &callType, const QString &costDecimal, Currency due);

// A quick consumption's due: the amount, or with FastZK the amount times
// the member's rate rounded half-even to the fen.
Currency QuickCostDue(Currency amount, Currency rate, bool fastZk);

}   // namespace Procedure
