/*
 * Checks the record ID and trade number builders against fixed times and bytes, then checks the
 * live generators for shape, spread and order. RecordIdAt and TradeNoAt take the time and the
 * random part as arguments, so their output can be compared exactly. NewRecordId and NewTradeNo
 * read the clock and draw fresh random values, so they are checked only by pattern and by counts.
 */
#include "core/data/RecordIds.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QThread>

namespace {

// Each byte equals its index, so the expected IDs show which GUID byte lands where.
QByteArray CountingBytes()
{
    QByteArray bytes(16, '\0');
    for (int i = 0; i < 16; ++i)
        bytes[i] = char(i);
    return bytes;
}

QDateTime Local(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

}

TEST(RecordId, TimeStampLeadsAndGuidGroupsFollow)
{
    struct Case {
        QDateTime time;
        QString id;
    };
    // GUID {00010203-0405-0607-0809-0A0B0C0D0E0F}: its last six bytes become
    // the time stamp; groups R, P, Q, S follow in that order.
    const Case cases[] = {
        {Local(2000, 1, 1, 0, 0, 0), "00000000-0000-0607-0001-020304050809"},
        {Local(2000, 1, 1, 12, 0, 0), "00001DCD-6500-0607-0001-020304050809"},
        {Local(2019, 5, 8, 12, 0, 0), "1B9B1DCD-6500-0607-0001-020304050809"},
        {Local(2000, 1, 2, 23, 59, 59, 999), "00013B9A-C9F4-0607-0001-020304050809"},
    };
    // In the expected IDs the first four hex digits count days from 2000-01-01 (0x1B9B = 7067 for
    // 2019-05-08). The next eight digits are the time of day scaled so that a day is 10^9 (12:00
    // gives 0x1DCD6500 = 500,000,000). After them come GUID bytes 6–7, then 0–1, then 2–5 and 8–9.
    for (const Case &c : cases)
        EXPECT_EQ(RecordIdAt(c.time, CountingBytes()).toStdString(), c.id.toStdString())
            << c.time.toString(Qt::ISODateWithMs).toStdString();
}

TEST(RecordId, NeedsSixteenGuidBytes)
{
    // Fifteen bytes are one short, and the result is an empty string rather than a shorter ID.
    EXPECT_TRUE(RecordIdAt(Local(2019, 5, 8, 12, 0, 0), QByteArray(15, 'x')).isEmpty());
}

TEST(RecordId, NewIdsAreUpperHexVersion4AndDistinct)
{
    static const QRegularExpression shape(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString id = NewRecordId();
        ASSERT_TRUE(shape.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 2000);
}

TEST(RecordId, LaterIdsSortAfterEarlierOnes)
{
    const QDateTime start = Local(2019, 5, 8, 23, 59, 59, 990);
    QStringList ids;
    for (int step = 0; step < 30; ++step)   // crosses midnight
        ids << RecordIdAt(start.addMSecs(step), QByteArray(16, char(0xFF - step)));
    QStringList sorted = ids;
    sorted.sort();
    EXPECT_EQ(sorted, ids);

    QStringList made;
    for (int i = 0; i < 5; ++i) {
        made << NewRecordId();
        // Two milliseconds between calls give each ID a later time stamp.
        QThread::msleep(2);
    }
    QStringList madeSorted = made;
    madeSorted.sort();
    EXPECT_EQ(madeSorted, made);
}

TEST(RecordId, FormatTimeOrderedGuidUsesPrefixSuffixAndSeparator)
{
    const QString guid = QStringLiteral("{AAAAAAAA-BBBB-CCCC-DDDD-111122223333}");
    // The last group leads, split 8 and 4, then the third group follows, then the first group
    // split 4 and 4, with the second and fourth groups joined after it.
    EXPECT_EQ(FormatTimeOrderedGuid(guid, "<", ">", "_").toStdString(), "<11112222_3333_CCCC_AAAA_AAAABBBBDDDD>");
    EXPECT_EQ(FormatTimeOrderedGuid(guid, "", "", "-").toStdString(), "11112222-3333-CCCC-AAAA-AAAABBBBDDDD");
    // Without its braces the GUID is refused with an empty result.
    EXPECT_TRUE(FormatTimeOrderedGuid(guid.mid(1), "", "", "-").isEmpty());
}

TEST(TradeNo, DateTimeDigitsThenTwoRandomDigits)
{
    // The digits are yyyyMMddhhmmss, three of milliseconds, then the random number padded to two:
    // 20190508 090503 007 04.
    EXPECT_EQ(TradeNoAt(Local(2019, 5, 8, 9, 5, 3, 7), 4), "2019050809050300704");
    EXPECT_EQ(TradeNoAt(Local(2019, 12, 31, 23, 59, 59, 999), 99), "2019123123595999999");
}

TEST(TradeNo, NewNumbersInOneMillisecondStillVary)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{19}$"));
    QSet<QString> randomParts;
    for (int i = 0; i < 200; ++i) {
        const QString number = NewTradeNo();
        ASSERT_TRUE(shape.match(number).hasMatch()) << number.toStdString();
        randomParts.insert(number.right(2));
    }
    // Calls this close together share their time digits, so more than 20 distinct final pairs out
    // of 200 show the random digits vary.
    EXPECT_GT(randomParts.size(), 20);
}
