/*
 * Tests the value layer under the data set. ToFieldValue turns an incoming QVariant into the
 * stored form of a field type. On failure it returns false and leaves the output untouched.
 * SameValue compares a result with the expected value. ValueText gives the display text of a value
 * for its type. A table of cases covers accepted and refused conversions, one loop confirms that a
 * null passes through every type, and a few checks pin down number, currency, Boolean and date
 * formats.
 */
#include "platform/dataset/FieldValue.h"
#include "platform/dataset/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

#include <cstdint>

TEST(FieldValue, ConvertsIncomingValuesToTheFieldType)
{
    const struct {
        const char *label;
        FieldType type;
        QVariant in;
        // An invalid expected value marks a case that must be refused.
        QVariant expected;   // invalid: refused
    } cases[] = {
        {"text from number", FieldType::String, 12.5, QString("12.5")},
        {"text from bytes", FieldType::Memo, QByteArray("备注"), QString("备注")},
        {"integer from text", FieldType::Integer, QString(" 42 "), 42},
        {"integer from whole double", FieldType::Integer, 7.0, 7},
        {"integer from fraction", FieldType::Integer, 7.5, QVariant()},
        {"integer overflow", FieldType::Integer, qlonglong(1) << 40, QVariant()},
        {"small integer", FieldType::SmallInt, qlonglong(-32768), -32768},
        {"large integer from text", FieldType::LargeInt, QString("-9000000000"), qlonglong(-9000000000LL)},
        {"large integer from a long", FieldType::LargeInt, QVariant::fromValue(std::int64_t(-9000000000LL)),
         qlonglong(-9000000000LL)},
        {"large integer overflow", FieldType::LargeInt, QVariant::fromValue(~0ul), QVariant()},
        {"float from text", FieldType::Float, QString("1.5e3"), 1500.0},
        {"float from junk", FieldType::Float, QString("1,5"), QVariant()},
        {"currency from text", FieldType::Currency, QString("19.99"), QVariant::fromValue(Currency::FromFen(1999))},
        {"currency from integer", FieldType::Currency, 3, QVariant::fromValue(Currency::FromFen(300))},
        {"currency from a long", FieldType::Currency, QVariant::fromValue(std::int64_t(3)),
         QVariant::fromValue(Currency::FromFen(300))},
        {"currency from double", FieldType::Currency, 0.1, QVariant::fromValue(Currency::FromFen(10))},
        {"Boolean from 1", FieldType::Boolean, 1, true},
        {"Boolean from text", FieldType::Boolean, QString("False"), false},
        {"Boolean from junk", FieldType::Boolean, QString("yes"), QVariant()},
        {"date from engine text", FieldType::Date, QString("2024-02-29 00:00:00.000"), QDate(2024, 2, 29)},
        {"date from bad text", FieldType::Date, QString("2023-02-29"), QVariant()},
        {"time from text", FieldType::Time, QString("23:59:59.999"), QTime(23, 59, 59, 999)},
        {"date-time from engine text", FieldType::DateTime, QString("2024-01-02 03:04:05.678"),
         QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678))},
        {"date-time from date", FieldType::DateTime, QDate(2024, 1, 2), QDateTime(QDate(2024, 1, 2), QTime(0, 0))},
        {"blob from text", FieldType::Blob, QString("ab"), QByteArray("ab")},
        {"blob from number", FieldType::Blob, 5, QVariant()},
        {"null text is an empty text", FieldType::String, QString(), QString("")},
        {"null bytes are an empty blob", FieldType::Blob, QByteArray(), QByteArray("")},
    };
    for (const auto &c : cases) {
        // The sentinel shows whether a refused conversion wrote anything.
        QVariant out("untouched");
        const bool ok = ToFieldValue(c.type, c.in, out);
        EXPECT_EQ(ok, c.expected.isValid()) << c.label;
        // Values are compared with SameValue rather than QVariant equality, so for example a
        // Currency result is checked as a value of its own type.
        if (ok)
            EXPECT_TRUE(SameValue(out, c.expected)) << c.label << ": " << out.toString().toStdString();
        else
            EXPECT_EQ(out.toString(), "untouched") << c.label;
    }
}

TEST(FieldValue, NullStaysNullInEveryType)
{
    // Casts each integer from String through LastFieldType, so the loop covers every type in that
    // range.
    for (int t = int(FieldType::String); t <= int(LastFieldType); ++t) {
        QVariant out(1);
        // A QVariant with no value stays null for every type. Only a valid variant holding a null
        // QString or QByteArray becomes an empty value, as the last two table cases show.
        EXPECT_TRUE(ToFieldValue(FieldType(t), QVariant(), out));
        EXPECT_FALSE(out.isValid());
        EXPECT_EQ(ValueText(FieldType(t), QVariant()), "");
    }
}

TEST(FieldValue, TextsOfValues)
{
    EXPECT_EQ(ValueText(FieldType::Float, 0.1), "0.1");
    // Currency text keeps all four decimal places when needed, so -5 units reads "-0.0005".
    EXPECT_EQ(ValueText(FieldType::Currency, QVariant::fromValue(Currency::FromUnits(-5))), "-0.0005");
    EXPECT_EQ(ValueText(FieldType::Boolean, true), "True");
    // The hour is unpadded while minutes and seconds are padded to two digits.
    EXPECT_EQ(ValueText(FieldType::DateTime, QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10))), "2024/3/5 8:09:10");
    EXPECT_EQ(ValueText(FieldType::Date, QDate(2024, 3, 5)), "2024/3/5");
}
