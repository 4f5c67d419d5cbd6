/*
 * Builds the CheckoutInput for member M1 from a call type, due, balance and points, with the due
 * and balance parsed exactly through Money.
 */
#pragma once
#include "cashier/CheckoutModel.h"
#include "tests/support/Money.h"

#include <gtest/gtest.h>

// The checkout's input for member M1.
inline CheckoutInput Member(const char *callType, const char *due, const char *balance, int points = 0)
{
    return {QLatin1String(callType), Money(due), QStringLiteral("M1"), QStringLiteral("张三"), points, Money(balance)};
}
