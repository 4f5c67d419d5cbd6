/*
 * Two pure Currency helpers: whole-yuan rounding, applied only for KSXF and SPXF, and the
 * quick-consumption due, which with fastZk multiplies by the rate and keeps whole fen.
 */
#include "database/kit/Due.h"

namespace Procedure {

Currency RoundDue(const QString &callType, const QString &costDecimal, Currency due)
{
    if (callType != QLatin1String("KSXF") && callType != QLatin1String("SPXF"))
        return due;
    if (costDecimal == QStringLiteral("抹零到元"))
        return due.RoundedTo(Currency::Yuan, Rounding::Down);
    if (costDecimal == QStringLiteral("四舍五入到元"))
        return due.RoundedTo(Currency::Yuan, Rounding::HalfEven);
    return due;
}

Currency QuickCostDue(Currency amount, Currency rate, bool fastZk)
{
    return fastZk ? Currency::FromFen(amount.Times(rate).ToFen()) : amount;
}

}   // namespace Procedure
