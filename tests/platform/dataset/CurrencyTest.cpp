/*
 * Tests Currency, a fixed-point amount held as an integer count of units of 0.0001, so 12.5 is
 * 125000 units. Parsing is exact and rounds a fifth decimal half to even, and sums are exact. Also
 * covered are text and fen conversion and conversion from double with an overflow flag. Divide,
 * Times and RoundedTo round as named, and a product too large for 64 bits is clamped. A value kept
 * in a QVariant stays exact and still reads as text or a number.
 */
#include "platform/dataset/Currency.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <limits>

TEST(Currency, ParsesExactDecimalTexts)
{
    // A fifth decimal rounds half to even: 0.00005 is half a unit and goes to 0, 0.00015 goes to
    // 2, and 0.000051 is over half and goes to 1.
    const struct {
        const char *text;
        bool ok;
        qint64 units;
    } cases[] = {
        {"12.5", true, 125000},
        {"-0.0001", true, -1},
        {"+3", true, 30000},
        {" 7.25 ", true, 72500},
        {".5", true, 5000},
        {"5.", true, 50000},
        {"0.00005", true, 0},
        {"0.00015", true, 2},
        {"0.000051", true, 1},
        {"-0.00015", true, -2},
        {"", false, 0},
        {".", false, 0},
        {"1,5", false, 0},
        {"1e3", false, 0},
        {"abc", false, 0},
        {"--1", false, 0},
        {"123456789012345", false, 0},
    };
    for (const auto &c : cases) {
        // Starting from 99 units shows that a failed parse leaves the value untouched.
        Currency value = Currency::FromUnits(99);
        EXPECT_EQ(Currency::Parse(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value.Units(), c.ok ? c.units : 99) << c.text;
    }
}

TEST(Currency, ArithmeticIsExact)
{
    Currency a, b, c;
    ASSERT_TRUE(Currency::Parse("0.1", a) && Currency::Parse("0.2", b) && Currency::Parse("0.3", c));
    // 0.1 plus 0.2 equals 0.3 exactly, which doubles do not manage.
    EXPECT_EQ(a + b, c);
    EXPECT_EQ((c - a - b).Units(), 0);
    EXPECT_LT(-a, b);
}

TEST(Currency, TextAndRounding)
{
    EXPECT_EQ(Currency::FromUnits(125000).ToText(), "12.5");
    EXPECT_EQ(Currency::FromUnits(-1).ToText(), "-0.0001");
    EXPECT_EQ(Currency::FromFen(300).ToText(), "3");
    // 150 units is 1.5 fen and 250 units is 2.5 fen; half to even gives 2 for both, while 251
    // units is over half and gives 3.
    EXPECT_EQ(Currency::FromUnits(150).ToFen(), 2);   // 0.015 -> 0.02 (half to even)
    EXPECT_EQ(Currency::FromUnits(250).ToFen(), 2);   // 0.025 -> 0.02
    EXPECT_EQ(Currency::FromUnits(-250).ToFen(), -2);
    EXPECT_EQ(Currency::FromUnits(251).ToFen(), 3);
    // A double is rounded to the nearest unit, so 0.1 gives exactly 1000.
    EXPECT_EQ(Currency::FromDouble(0.1).Units(), 1000);
    EXPECT_EQ(Currency::FromDouble(-19.99).Units(), -199900);
    bool ok = true;
    // An out-of-range double clears ok.
    Currency::FromDouble(1e300, &ok);
    EXPECT_FALSE(ok);
}

// Division and rounding by name: half to even, down (towards minus
// infinity) and up, for both signs and both signs of the divisor.
TEST(Currency, DividesAndRoundsAsNamed)
{
    // For -5 over 2, the quotient -2.5 goes to -2 when half to even, -3 when down and -2 when up,
    // and 5 over -2 rounds the same way.
    const struct {
        qint64 numerator;
        qint64 denominator;
        qint64 halfEven;
        qint64 down;
        qint64 up;
    } cases[] = {
        {5, 2, 2, 2, 3}, {7, 2, 4, 3, 4}, {-5, 2, -2, -3, -2}, {-7, 2, -4, -4, -3}, {5, -2, -2, -3, -2},
        {6, 3, 2, 2, 2}, {1, 3, 0, 0, 1}, {2, 3, 1, 0, 1},     {-1, 3, 0, -1, 0},   {0, 7, 0, 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Currency::Divide(c.numerator, c.denominator, Rounding::HalfEven), c.halfEven) << c.numerator;
        EXPECT_EQ(Currency::Divide(c.numerator, c.denominator, Rounding::Down), c.down) << c.numerator;
        EXPECT_EQ(Currency::Divide(c.numerator, c.denominator, Rounding::Up), c.up) << c.numerator;
    }
}

TEST(Currency, MultipliesExactlyAndRoundsOnceToTheStepNamed)
{
    const auto money = [](const char *text) {
        Currency value;
        EXPECT_TRUE(Currency::Parse(QLatin1String(text), value)) << text;
        return value;
    };
    EXPECT_EQ(money("12.5") * 3, money("37.5"));
    EXPECT_EQ(money("10").Times(money("0.85")), money("8.5"));
    EXPECT_EQ(money("0.0001").Times(money("0.5")), money("0"));   // 0.00005 to even
    EXPECT_EQ(money("0.0003").Times(money("0.5")), money("0.0002"));
    // 1.01 times 0.5 is 0.505, which is 50.5 fen; half to even gives 0.50 and up gives 0.51.
    EXPECT_EQ(money("1.01").Times(money("0.5"), Rounding::HalfEven, Currency::Fen), money("0.5"));
    EXPECT_EQ(money("1.01").Times(money("0.5"), Rounding::Up, Currency::Fen), money("0.51"));
    // Rounded once: 0.0101 × 0.5 = 0.00505 is 0.01, not 0.0050 and then 0.
    EXPECT_EQ(money("0.0101").Times(money("0.5"), Rounding::HalfEven, Currency::Fen), money("0.01"));
    // -2.5 and 3.5 both go to the even whole number, -2 and 4.
    EXPECT_EQ(money("-2.5").RoundedTo(Currency::Yuan, Rounding::HalfEven), money("-2"));
    EXPECT_EQ(money("3.5").RoundedTo(Currency::Yuan, Rounding::HalfEven), money("4"));
    EXPECT_EQ(money("0.999").RoundedTo(Currency::Fen, Rounding::Down), money("0.99"));
    EXPECT_EQ(money("12.3456").ToWhole(Rounding::Up), 13);
    // 10/3 is rounded to whole units, 3.3333, or 3.3334 when rounded up.
    EXPECT_EQ(money("10").DividedBy(3), money("3.3333"));
    EXPECT_EQ(money("10").DividedBy(3, Rounding::Up), money("3.3334"));
    // A product past the 64-bit range is clamped to the largest whole-fen amount.
    EXPECT_EQ(money("99999999999999").Times(money("99999999999999"), Rounding::HalfEven, Currency::Fen),
              Currency::FromFen(std::numeric_limits<qint64>::max() / Currency::UnitsPerFen));
}

// Forms hand amounts on through Param as Currency values: exact, and still
// read as a number or text where a reader asks for one.
TEST(Currency, AVariantKeepsItExactAndReadsAsTextOrNumber)
{
    Currency a, b;
    ASSERT_TRUE(Currency::Parse("0.1", a) && Currency::Parse("0.2", b));
    const QVariant value = QVariant::fromValue(a + b);
    // 3000 units is 0.3, the exact sum, not a double's approximation.
    EXPECT_EQ(value.value<Currency>().Units(), 3000);
    EXPECT_EQ(value.toString(), QStringLiteral("0.3"));
    EXPECT_DOUBLE_EQ(value.toDouble(), 0.3);
}
