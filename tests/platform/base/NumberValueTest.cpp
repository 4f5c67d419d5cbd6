/*
 * Runs a table of QVariant values through IsIntegerValue and IsNumberValue. Every built-in integer
 * width and signedness counts as both. Double and float count as numbers only. Bool, digit text, a
 * date, bytes and a null variant count as neither.
 */
#include "platform/base/NumberValue.h"

#include <QDate>

#include <gtest/gtest.h>

#include <cstdint>

// What the package, the data set's fields and the statements' literals all
// take for a number: every built-in integer and floating type, and nothing
// that only reads as one.
TEST(NumberValue, EveryBuiltInNumberTypeAndNothingElse)
{
    // Each row carries a label, streamed with each failed expectation so the failing type names
    // itself.
    const struct {
        const char *label;
        QVariant value;
        bool integer;
        bool number;
    } cases[] = {
        {"int", QVariant(int(-3)), true, true},
        {"uint", QVariant(3u), true, true},
        {"qint64", QVariant(qint64(1) << 40), true, true},
        {"quint64", QVariant(quint64(1) << 63), true, true},
        {"short", QVariant::fromValue(short(7)), true, true},
        {"ushort", QVariant::fromValue(ushort(7)), true, true},
        {"long (std::int64_t)", QVariant::fromValue(std::int64_t(9)), true, true},
        {"unsigned long", QVariant::fromValue(9ul), true, true},
        {"signed char", QVariant::fromValue<signed char>(-1), true, true},
        {"unsigned char", QVariant::fromValue<unsigned char>(1), true, true},
        {"double", QVariant(1.5), false, true},
        {"float", QVariant(1.5f), false, true},
        {"bool", QVariant(true), false, false},
        {"digits as text", QVariant(QStringLiteral("12")), false, false},
        {"date", QVariant(QDate(2026, 1, 2)), false, false},
        {"bytes", QVariant(QByteArray("1")), false, false},
        {"null", QVariant(), false, false},
    };
    // Both predicates are checked on every row, so a type counted as a number but not as an
    // integer, or the reverse, shows up.
    for (const auto &c : cases) {
        EXPECT_EQ(IsIntegerValue(c.value), c.integer) << c.label;
        EXPECT_EQ(IsNumberValue(c.value), c.number) << c.label;
    }
}
