#pragma once
// Money of a test table, read as the program reads an exact amount.
#include "platform/dataset/Currency.h"

#include <gtest/gtest.h>

inline Currency Money(const char *text)
{
    Currency value;
    EXPECT_TRUE(Currency::Parse(QLatin1String(text), value)) << text;
    return value;
}
