#pragma once
#include "cashier/CheckoutModel.h"

#include <gtest/gtest.h>

// An exact amount from its text.
inline Currency Money(const char *text)
{
    Currency value;
    EXPECT_TRUE(Currency::Parse(QLatin1String(text), value)) << text;
    return value;
}

// The checkout's input for member M1.
inline CheckoutInput Member(const char *callType, const char *due, const char *balance, int points = 0)
{
    return {QLatin1String(callType), Money(due), QStringLiteral("M1"), QStringLiteral("张三"), points, Money(balance)};
}
