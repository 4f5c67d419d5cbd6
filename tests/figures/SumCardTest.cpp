// The business summary's rules without a window: periods, their checks,
// the call, the card's cells and where they go on the sheet.
#include "figures/SumCard.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Checks the summary's pure helpers without a form: PeriodOf turns a period choice and a clock
// into begin and end, PeriodRefusal checks a period against the clock, SumCall and LabelsOf build
// the procedure call and the card's labels, and SummaryCard with SheetRangeOf places every card
// cell on the export sheet. At reads text in the fixed "yyyy-MM-dd HH:mm:ss" form; text in any
// other form gives an invalid QDateTime.
QDateTime At(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

TEST(SumCardTest, EachPeriodEndsAtTheLastSecondItCounts)
{
    // Every case but Range ends at 23:59:59 of its last day. Week on 2026-03-02 begins 2026-02-24,
    // seven days counting today; Days30 on 2026-01-15 begins 2025-12-16, today plus the 30 days
    // before; Month in 2024 ends on the leap day.
    const struct {
        QDateTime now;
        SumPeriod choice;
        const char *begin, *end;
    } cases[] = {
        {At("2026-05-31 09:30:00"), SumPeriod::Today, "2026-05-31 00:00:00", "2026-05-31 23:59:59"},
        {At("2026-03-01 00:00:00"), SumPeriod::Yesterday, "2026-02-28 00:00:00", "2026-02-28 23:59:59"},
        {At("2026-03-02 09:30:00"), SumPeriod::Week, "2026-02-24 00:00:00", "2026-03-02 23:59:59"},
        {At("2024-02-10 09:30:00"), SumPeriod::Month, "2024-02-01 00:00:00", "2024-02-29 23:59:59"},
        {At("2026-12-31 23:59:59"), SumPeriod::Month, "2026-12-01 00:00:00", "2026-12-31 23:59:59"},
        {At("2026-01-15 09:30:00"), SumPeriod::Days30, "2025-12-16 00:00:00", "2026-01-15 23:59:59"},
        {At("2026-01-15 09:30:00"), SumPeriod::Range, "2025-01-01 08:00:00", "2025-01-02 17:00:00"},
    };
    // Only the Range case uses this period, and it gets it back unchanged.
    const Period range{At("2025-01-01 08:00:00"), At("2025-01-02 17:00:00")};
    for (const auto &c : cases) {
        const Period period = PeriodOf(c.choice, c.now, range);
        EXPECT_EQ(period.begin, At(c.begin)) << int(c.choice);
        EXPECT_EQ(period.end, At(c.end)) << int(c.choice);
    }
}

// With the clock at 2026-05-31 09:30 the earliest accepted begin is 2016-05-31 00:00:00. One
// second earlier, or a null begin, gives BadBegin; a null end, or an end before that limit, gives
// BadEnd.
TEST(SumCardTest, APeriodMayReachBackTenYearsToMidnight)
{
    const QDateTime now = At("2026-05-31 09:30:00");
    const struct {
        Period period;
        QString refusal;
    } cases[] = {
        {{At("2016-05-31 00:00:00"), now}, {}},
        {{At("2016-05-30 23:59:59"), now}, SumText::BadBegin},
        {{QDateTime(), now}, SumText::BadBegin},
        {{now, QDateTime()}, SumText::BadEnd},
        {{now, At("2016-05-30 23:59:59")}, SumText::BadEnd},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PeriodRefusal(c.period, now), c.refusal) << c.period.begin.toString().toStdString();
}

TEST(SumCardTest, CallQuotesEverythingAndLabelsNameAllWhenNoneChosen)
{
    const Period period{At("2026-05-31 00:00:00"), At("2026-05-31 23:59:59")};
    // The quote in the shop id is doubled to 's''1', and the empty operator id is still passed as
    // ''.
    EXPECT_EQ(SumCall(period, "s'1", "").toStdString(),
              "exec PRO_GETCALCSUM_BYALL '2026-05-31 00:00:00','2026-05-31 23:59:59','s''1',''");
    const SumLabels all = LabelsOf(period, {}, {});
    EXPECT_EQ(all.shop, SumText::AllShops);
    EXPECT_EQ(all.user, SumText::AllOperators);
    EXPECT_EQ(LabelsOf(period, "甲店", "张三").user, QStringLiteral("张三"));
}

TEST(SumCardTest, CellsTileTheCardAndLandOnTheSheetByTheirGeometry)
{
    QSet<QString> values;
    QSet<QPair<int, int>> taken;
    for (const CardCell &cell : SummaryCard()) {
        const SheetRange range = SheetRangeOf(CellGeometry(cell));
        // A card row lands five sheet rows down, so card row 1 is sheet row 6, and a cell of span
        // 2 at column 1 takes columns 1 and 2.
        EXPECT_EQ(range.row, cell.row + 5) << cell.text;
        EXPECT_EQ(range.firstColumn, cell.column) << cell.text;
        EXPECT_EQ(range.lastColumn, cell.column + cell.span - 1) << cell.text;
        // No two cells may cover the same sheet row and column.
        for (int column = range.firstColumn; column <= range.lastColumn; ++column)
            EXPECT_TRUE(!taken.contains({range.row, column})) << cell.text;
        for (int column = range.firstColumn; column <= range.lastColumn; ++column)
            taken.insert({range.row, column});
        if (cell.kind == CardCellKind::Money || cell.kind == CardCellKind::Count)
            values.insert(QString::fromLatin1(cell.text));
    }
    EXPECT_EQ(values.size(), 55);
    const CardCell money{1, 1, 1, CardCellKind::Money, "X"};
    const CardCell count{1, 1, 1, CardCellKind::Count, "X"};
    // 123450 fen show as ￥1,234.50 and 12340000 units as 1,234, each with a leading space and
    // thousands separators.
    EXPECT_EQ(CardValueText(money, Currency::FromFen(123450)).toStdString(), " ￥1,234.50");
    EXPECT_EQ(CardValueText(count, Currency::FromUnits(12340000)).toStdString(), " 1,234");
}

}   // namespace
