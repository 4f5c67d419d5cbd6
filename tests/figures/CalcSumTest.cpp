// The handover's rules without a window: totals, the texts of the figures,
// the procedure call and the queries of the shift.
#include "figures/CalcSum.h"
#include "tests/support/Money.h"

#include <gtest/gtest.h>

namespace {

TEST(CalcSumTest, TotalsAddTheCashFiguresSignedAndLeaveWhatIsNotHandedOver)
{
    const struct {
        const char *last, *cost, *back, *other, *upload;
        const char *all, *left;
    } cases[] = {
        {"100", "50.1", "-20.05", "0", "130.05", "130.05", "0"},   // everything handed over
        {"0", "0.1", "0", "0.2", "0", "0.1", "0.3"},   // no float drift
        {"10", "0", "-30", "-5", "0", "-20", "-25"},   // the till short
        {"0", "1234567.89", "0", "0", "1000000", "1234567.89", "234567.89"},
    };
    // ALLAMT is LASTAMT + COSTIN + BACKIN, and NEWLAST is ALLAMT + OTHERIN − UPLOAD. In the third
    // case, 10 + 0 − 30 = −20 and −20 − 5 − 0 = −25. The second case checks that 0.1 + 0.2 comes
    // out as exactly 0.3.
    for (const auto &c : cases) {
        Figures figures{{"LASTAMT", Money(c.last)},  {"COSTIN", Money(c.cost)},   {"BACKIN", Money(c.back)},
                        {"OTHERIN", Money(c.other)}, {"UPLOAD", Money(c.upload)}, {"CHARGEIN", Currency()}};
        ComputeTotals(figures);
        EXPECT_EQ(figures.value("ALLAMT"), Money(c.all)) << c.cost;
        EXPECT_EQ(figures.value("NEWLAST"), Money(c.left)) << c.cost;
    }
}

TEST(CalcSumTest, MoneyShowsYuanWithTwoDecimalsAndCountsWholeNumbers)
{
    const HandoverFigure &money = *FindHandoverFigure("COSTIN");
    const HandoverFigure &count = *FindHandoverFigure("NEWCLIENTCOUNT");
    const struct {
        const HandoverFigure &figure;
        const char *value;
        const char *text;
    } cases[] = {
        {money, "1234.5", " ￥1,234.50"}, {money, "0", " ￥0.00"},
        {money, "-55.5", " ￥-55.50"},    {money, "1234567.891", " ￥1,234,567.89"},
        {count, "1234", " 1,234"},        {count, "2.5", " 3"},
        {count, "-2.5", " -3"},           {count, "0", " 0"},
    };
    // Money gets a leading space, the yuan sign, grouping and two decimals, so 1234567.891 shows
    // as 1,234,567.89. Counts round half away from zero: 2.5 gives 3 and −2.5 gives −3.
    for (const auto &c : cases)
        EXPECT_EQ(FigureText(c.figure, Money(c.value)).toStdString(), c.text) << c.value;
}

TEST(CalcSumTest, HandoverCallHasThirtyOneArgumentsInTheProcedureOrder)
{
    Figures figures;
    int n = 1;
    // Each figure, in HandoverFigures order, gets n plus four tenths: FromUnits counts
    // ten-thousandths, so 1, 2, … become 1.4, 2.4, ….
    for (const HandoverFigure &figure : HandoverFigures())
        figures.insert(QLatin1String(figure.name), Currency::FromUnits(n++ * 10000 + 4000));   // x.4
    // COUPONCOST is a count, so 2.5 is passed rounded to 3; OTHERIN keeps its two decimals.
    figures.insert("COUPONCOST", Money("2.5"));
    figures.insert("OTHERIN", Money("-3.25"));
    const QString call = JbSumCall({"j'1", "s1", "u1", "2000-01-01", "2026-12-14 23:00:00"}, figures);
    // The call reorders the figures into the procedure's order and rounds the counts, so
    // NEWCLIENTCOUNT passes 12.4 as 12. ALLAMT goes as stored (8.4), not recomputed. Trailing
    // zeros are dropped, and the id's quote is doubled.
    EXPECT_EQ(call.toStdString(),
              "exec PRO_JBSUM 'j''1','s1','u1','2000-01-01','2026-12-14 23:00:00',"
              // LASTAMT NEWCLIENTIN CHARGEIN COSTIN CHANGEIN BACKIN ALLAMT OTHERIN UPLOAD NEWLAST
              "1.4,2.4,4.4,3.4,5.4,6.4,8.4,-3.25,10.4,11.4,"
              // NEWCLIENTCOUNT CARDCOST JFCOST BANKCOST OTHERCOST ALIPAYCOST WXPAYCOST COSTJC COSTJS
              "12,14.4,16.4,17.4,18.4,23.4,24.4,13,22,"
              // GIFTCOUNT DHJF CHANGECOUNT BACKCARD COUPONCOST CARDSALEIN PAVLENCOST
              "15,21,19,20,3,7.4,26.4");
    // Thirty commas mean 31 arguments; none of the values contains a comma.
    EXPECT_EQ(call.count(QLatin1Char(',')), 30);
}

TEST(CalcSumTest, ShiftQueriesBoundTheOperatorsWindow)
{
    // An empty start means the first shift and shows the system-start label.
    EXPECT_EQ(ShiftWindowText({}, "2026-12-14 23:00:00").toStdString(), "系统启用--2026-12-14 23:00:00");
    EXPECT_EQ(ShiftWindowText("2026-12-14 08:00:00", "2026-12-14 23:00:00").toStdString(),
              "2026-12-14 08:00:00--2026-12-14 23:00:00");
    const ShiftDetailTab &cash = ShiftDetailTabs().last();
    // An empty start drops the lower bound, the end is exclusive, and the operator's quote is
    // doubled.
    EXPECT_EQ(ShiftDetailQuery(cash, {}, "2026-12-14 23:00:00", "o'k").toStdString(),
              "SELECT * FROM  VIW_CASH_DETAIL where 1=1  and CREATEDATE<'2026-12-14 23:00:00' and CREATEUSER='o''k' "
              "ORDER BY CREATEDATE");
    EXPECT_EQ(ShiftDetailQuery(cash, "2026-12-14 08:00:00", "2026-12-14 23:00:00", "u").toStdString(),
              "SELECT * FROM  VIW_CASH_DETAIL where 1=1  and CREATEDATE>='2026-12-14 08:00:00' and "
              "CREATEDATE<'2026-12-14 23:00:00' and CREATEUSER='u' ORDER BY CREATEDATE");
    // Business or a handover at or after the end, counted inclusively, blocks the handover.
    EXPECT_EQ(BusinessAfterQueries("u", "2026-12-14 23:00:00"),
              (QStringList{"select 1 from T_D_COSTCASH where CREATEUSER='u' and CREATEDATE>='2026-12-14 23:00:00'",
                           "select 1 from T_L_JBSUM where CREATEUSER='u' and ENDDATE>='2026-12-14 23:00:00'"}));
    // The handover being checked is excluded by id, and the time is written to the second.
    EXPECT_EQ(LaterHandoverQuery("j1", "u", QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))).toStdString(),
              "select 1 from T_L_JBSUM where ENDDATE>='2026-01-02 03:04:05' and CREATEUSER='u' and ID<>'j1'");
}

}   // namespace
