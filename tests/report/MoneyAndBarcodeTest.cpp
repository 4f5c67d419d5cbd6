/*
 * Table-driven checks of the money and barcode helpers. These cover the capital-numeral text for
 * amounts, rounding of amounts to whole fen, the fen digit string used by money columns, and Code
 * 39 patterns together with the bar elements drawn from them.
 */
#include "report/Code39.h"
#include "report/MoneyText.h"

#include <gtest/gtest.h>

#include <set>

TEST(MoneyToCapitals, WritesAmountsAsTheTableGives)
{
    // The cases cover inner zeros across units, the negative prefix, and the range limit. Any
    // amount whose magnitude is 1e12 or more gives the same out-of-range text, and 999999999999.99
    // is the largest amount written out.
    const struct {
        long double amount;
        const char *text;
    } cases[] = {{0, "零"},
                 {0.05L, "伍分"},
                 {0.50L, "伍角整"},
                 {1.50L, "壹元伍角整"},
                 {10.01L, "壹拾元零壹分"},
                 {100, "壹佰元整"},
                 {100.05L, "壹佰元零伍分"},
                 {1005, "壹仟零伍元整"},
                 {10000, "壹万元整"},
                 {100010, "壹拾万零壹拾元整"},
                 {101000, "壹拾万零壹仟元整"},
                 {100000000, "壹亿元整"},
                 {-5, "负伍元整"},
                 {999999999999.99L, "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
                 {1e12L, "超过仟亿的数据"},
                 {-1e12L, "超过仟亿的数据"},
                 {1e30L, "超过仟亿的数据"}};
    for (const auto &c : cases)
        EXPECT_EQ(MoneyToCapitals(c.amount), QString::fromUtf8(c.text)) << static_cast<double>(c.amount);
}

TEST(AmountToFen, RoundsTheWrittenDecimalHalfToEven)
{
    // Half-way values go to the even fen, judged on the decimal as written rather than the binary
    // value. So 1.005 gives 100.5 and then 100, 1.015 gives 101.5 and then 102, and 2.675 gives
    // 267.5 and then 268. Likewise 0.005 gives 0 and 0.0051 gives 1.
    const struct {
        double amount;
        int64_t fen;
    } cases[] = {{1.005, 100},   {1.015, 102}, {0.125, 12}, {-0.125, -12}, {2.675, 268}, {1234.5, 123450},
                 {-12.3, -1230}, {0.004, 0},   {0.005, 0},  {0.0051, 1},   {1e-20, 0}};
    for (const auto &c : cases) {
        // -99 shows whether the call actually wrote the result.
        int64_t fen = -99;
        ASSERT_TRUE(AmountToFen(c.amount, fen)) << c.amount;
        EXPECT_EQ(fen, c.fen) << c.amount;
    }
    int64_t fen = 0;
    // Non-finite amounts are refused rather than converted.
    EXPECT_FALSE(AmountToFen(std::numeric_limits<double>::infinity(), fen));
    EXPECT_FALSE(AmountToFen(std::numeric_limits<double>::quiet_NaN(), fen));
}

TEST(MoneyColumnDigits, GivesFenDigitsOrNothing)
{
    // The result is the amount in fen with no point, so "0.05" keeps its leading zero as "005".
    // Any text that is not a plain number, or is empty, gives an empty result.
    EXPECT_EQ(MoneyColumnDigits(QStringLiteral("1234.5")), QStringLiteral("123450"));
    EXPECT_EQ(MoneyColumnDigits(QStringLiteral("-12.3")), QStringLiteral("-1230"));
    EXPECT_EQ(MoneyColumnDigits(QStringLiteral("0.05")), QStringLiteral("005"));
    EXPECT_EQ(MoneyColumnDigits(QStringLiteral("12元")), QString());
    EXPECT_EQ(MoneyColumnDigits(QString()), QString());
}

TEST(Code39, TableHasFortyFourCharactersOfThreeWideElements)
{
    // 43 data characters plus the '*' start and stop character make 44.
    const QString characters = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*");
    std::set<QString> patterns;
    for (const QChar c : characters) {
        const QString p = TCode39::Pattern(c);
        // Each pattern has nine elements, three of them wide ('1').
        ASSERT_EQ(p.size(), 9) << QString(c).toStdString();
        EXPECT_EQ(p.count(QLatin1Char('1')), 3) << QString(c).toStdString();
        patterns.insert(p);
    }
    EXPECT_EQ(patterns.size(), 44u);
    EXPECT_EQ(TCode39::Pattern(u'0'), QStringLiteral("000110100"));
    EXPECT_EQ(TCode39::Pattern(u'A'), QStringLiteral("100001001"));
    EXPECT_EQ(TCode39::Pattern(u'*'), QStringLiteral("010010100"));
    // A lowercase letter has no pattern of its own; Elements upper-cases the text first, as the
    // second half of the next test shows.
    EXPECT_TRUE(TCode39::Pattern(u'a').isEmpty());
}

TEST(Code39, DrawsStartAndStopAroundTheUpperCasedCode)
{
    const TCode39 code;
    const auto elements = code.Elements(QStringLiteral("123"), 10);
    // "123" plus the start and stop characters gives five characters.
    ASSERT_EQ(elements.size(), 50u);   // five characters of ten elements
    // A narrow element is 1 wide and a wide one 2, so a character is 6*1 + 3*2 plus a gap of 2,
    // which is 14. Five characters span 70, starting at the left offset of 10.
    EXPECT_EQ(elements.back().Left + elements.back().Width - 10, 70);
    EXPECT_TRUE(elements.front().Bar);
    EXPECT_EQ(elements.front().Left, 10);
    EXPECT_FALSE(elements[9].Bar);   // the wide gap after a character
    EXPECT_EQ(elements[9].Width, 2);

    const auto lower = code.Elements(QStringLiteral("ab-1"), 0);
    const auto upper = code.Elements(QStringLiteral("AB-1"), 0);
    ASSERT_EQ(lower.size(), upper.size());
    for (size_t i = 0; i < lower.size(); ++i)
        EXPECT_EQ(lower[i].Width, upper[i].Width);
}
