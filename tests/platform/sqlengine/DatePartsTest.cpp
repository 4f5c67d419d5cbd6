// year(), month() and day() read the stored date forms straight from their
// bytes, and dates are written digit by digit: every value, stored form or
// not, gives what the full parser and Qt's formatting give.
#include "EngineFixture.h"

#include "platform/sqlengine/DateText.h"

namespace {

struct DateCase {
    QVariant value;
    // Holds the three parts joined by '|', as render() shows a row.
    const char *expected;   // "year|month|day", or "error"
};

// The stored forms and other accepted forms all give 2024|2|29. An integer is read as yyyymmdd,
// and NULL gives NULL for each part. Impossible days and times, a year of 0000, a one-digit month,
// trailing text, full-width digits and an empty string are all errors.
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
        // One parameter :d feeds all three functions in the query.
        const SqlParameters parameters{{QStringLiteral("d"), c.value}};
        try {
            const ResultSet parts = db->query(QStringLiteral("select year(:d), month(:d), day(:d)"), parameters);
            EXPECT_EQ(render(parts), QString::fromUtf8(c.expected));
        } catch (const SqlError &error) {
            // The catch may be reached only for a case that expects an error. The message must
            // start with "Conversion failed".
            EXPECT_STREQ("error", c.expected) << error.text().toStdString();
            EXPECT_TRUE(error.text().startsWith(QStringLiteral("Conversion failed")));
        }
    }
}

TEST_F(EngineTest, ABirthdayWindowOverAColumnFindsTheTwentyNinthOfFebruary)
{
    db->execute(QStringLiteral("update T_ITEM set BDATE='2001-03-01' where ID='1'"));
    // month*100+day turns a date into a number. Row 1 becomes 2001-03-01, which gives 301; row 2's
    // 2000-02-29 gives 229. So 228–229 finds only row 2, and 229–301 finds both.
    EXPECT_EQ(first(QStringLiteral("select ID from T_ITEM where month(BDATE)*100+day(BDATE) between 228 and 229")),
              QStringLiteral("2"));
    EXPECT_EQ(first(QStringLiteral("select ID from T_ITEM where month(BDATE)*100+day(BDATE) between 229 and 301 "
                                   "order by ID")),
              QStringLiteral("1;2"));
}

TEST(DateText, WritesWhatQtsFormattingWritesAndKeepsOnlyValidStoredForms)
{
    // Year 1, year 9999 in local time, year 10000, a negative year and an invalid QDateTime. Each
    // must match Qt's output exactly, whatever Qt gives for it.
    const QDateTime values[] = {
        QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(7, 5, 3, 40), Qt::LocalTime),
        QDateTime(QDate(10000, 1, 1), QTime(1, 2), Qt::UTC),
        QDateTime(QDate(-5, 3, 1), QTime(1, 2), Qt::UTC),
        QDateTime(),
    };
    for (const QDateTime &value : values) {
        SCOPED_TRACE(value.toString().toStdString());
        EXPECT_EQ(FormatSqlDateTime(value), value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
        EXPECT_EQ(FormatStoredDateTime(value), value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        EXPECT_EQ(FormatSqlDate(value.date()), value.date().toString(QStringLiteral("yyyy-MM-dd")));
    }

    EXPECT_EQ(StoredDateTime(QStringLiteral("2024-02-29 10:00:00")), QStringLiteral("2024-02-29 10:00:00"));
    // Slashes become dashes and the fraction of a second is dropped.
    EXPECT_EQ(StoredDateTime(QStringLiteral("2024/02/29 10:00:00.5")), QStringLiteral("2024-02-29 10:00:00"));
    // An impossible day, hour 24, second 60 and a one-digit hour all give a result that tests
    // false.
    for (const char *bad : {"2023-02-29 10:00:00", "2024-02-29 24:00:00", "2024-02-29 10:00:60", "2024-02-29 1:00:00"})
        EXPECT_FALSE(StoredDateTime(QString::fromLatin1(bad))) << bad;
}

}   // namespace
