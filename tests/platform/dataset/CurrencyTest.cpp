#include "platform/dataset/Currency.h"

#include <gtest/gtest.h>

TEST(Currency, ParsesExactDecimalTexts)
{
    const struct {
        const char *text;
        bool ok;
        qint64 units;
    } cases[] = {
        {"12.5", true, 125000},     {"-0.0001", true, -1},   {"+3", true, 30000},
        {" 7.25 ", true, 72500},    {".5", true, 5000},      {"5.", true, 50000},
        {"0.00005", true, 0},       {"0.00015", true, 2},    {"0.000051", true, 1},
        {"-0.00015", true, -2},     {"", false, 0},          {".", false, 0},
        {"1,5", false, 0},          {"1e3", false, 0},       {"abc", false, 0},
        {"--1", false, 0},          {"123456789012345", false, 0},
    };
    for (const auto &c : cases) {
        Currency value = Currency::FromUnits(99);
        EXPECT_EQ(Currency::Parse(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value.Units(), c.ok ? c.units : 99) << c.text;
    }
}

TEST(Currency, ArithmeticIsExact)
{
    Currency a, b, c;
    ASSERT_TRUE(Currency::Parse("0.1", a) && Currency::Parse("0.2", b) && Currency::Parse("0.3", c));
    EXPECT_EQ(a + b, c);
    EXPECT_EQ((c - a - b).Units(), 0);
    EXPECT_LT(-a, b);
}

TEST(Currency, TextAndRounding)
{
    EXPECT_EQ(Currency::FromUnits(125000).ToText(), "12.5");
    EXPECT_EQ(Currency::FromUnits(-1).ToText(), "-0.0001");
    EXPECT_EQ(Currency::FromFen(300).ToText(), "3");
    EXPECT_EQ(Currency::FromUnits(150).ToFen(), 2);  // 0.015 -> 0.02 (half to even)
    EXPECT_EQ(Currency::FromUnits(250).ToFen(), 2);  // 0.025 -> 0.02
    EXPECT_EQ(Currency::FromUnits(-250).ToFen(), -2);
    EXPECT_EQ(Currency::FromUnits(251).ToFen(), 3);
    EXPECT_EQ(Currency::FromDouble(0.1).Units(), 1000);
    EXPECT_EQ(Currency::FromDouble(-19.99).Units(), -199900);
    bool ok = true;
    Currency::FromDouble(1e300, &ok);
    EXPECT_FALSE(ok);
}
