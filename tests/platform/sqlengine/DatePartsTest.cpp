// year(), month() and day() read the stored date forms straight from their
// bytes; every value, stored form or not, gives what the full parser gives.
#include "EngineFixture.h"

namespace {

struct DateCase {
    QVariant value;
    const char *expected;   // "year|month|day", or "error"
};

const DateCase kDates[] = {
    {QStringLiteral("2024-02-29"), "2024|2|29"},
    {QStringLiteral("2024-02-29 23:59:59"), "2024|2|29"},
    {QStringLiteral("2024-02-29 23:59:59.999"), "2024|2|29"},
    {QStringLiteral("2024/02/29"), "2024|2|29"},
    {QStringLiteral("20240229"), "2024|2|29"},
    {QStringLiteral(" 2024-02-29 "), "2024|2|29"},
    {QStringLiteral("2024-02-29T10:00:00"), "2024|2|29"},
    {QStringLiteral("2024-02-29 10:00"), "2024|2|29"},
    {QStringLiteral("1900-01-01 00:00:00.000"), "1900|1|1"},
    {qlonglong(20240229), "2024|2|29"},
    {QVariant(), "NULL|NULL|NULL"},
    {QStringLiteral("2023-02-29"), "error"},
    {QStringLiteral("2024-02-30 00:00:00"), "error"},
    {QStringLiteral("2024-02-29 24:00:00"), "error"},
    {QStringLiteral("2024-02-29 23:60:00.000"), "error"},
    {QStringLiteral("2024-13-01"), "error"},
    {QStringLiteral("0000-01-01"), "error"},
    {QStringLiteral("2024-2-29"), "error"},
    {QStringLiteral("2024-02-29x"), "error"},
    {QStringLiteral("２０２４-02-29"), "error"},
    {QStringLiteral("abc"), "error"},
    {QStringLiteral(""), "error"},
};

TEST_F(EngineTest, DatePartsOfStoredFormsOtherFormsNullAndBadDates)
{
    for (const DateCase &c : kDates) {
        SCOPED_TRACE(c.value.toString().toStdString());
        const SqlParameters parameters{{QStringLiteral("d"), c.value}};
        try {
            const ResultSet parts = db->query(QStringLiteral("select year(:d), month(:d), day(:d)"), parameters);
            EXPECT_EQ(render(parts), QString::fromUtf8(c.expected));
        } catch (const SqlError &error) {
            EXPECT_STREQ("error", c.expected) << error.text().toStdString();
            EXPECT_TRUE(error.text().startsWith(QStringLiteral("Conversion failed")));
        }
    }
}

TEST_F(EngineTest, ABirthdayWindowOverAColumnFindsTheTwentyNinthOfFebruary)
{
    db->execute(QStringLiteral("update T_ITEM set BDATE='2001-03-01' where ID='1'"));
    EXPECT_EQ(first(QStringLiteral("select ID from T_ITEM where month(BDATE)*100+day(BDATE) between 228 and 229")),
              QStringLiteral("2"));
    EXPECT_EQ(first(QStringLiteral("select ID from T_ITEM where month(BDATE)*100+day(BDATE) between 229 and 301 "
                                   "order by ID")),
              QStringLiteral("1;2"));
}

}   // namespace
