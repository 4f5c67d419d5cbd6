// The timed items' pricing and the check-out procedure on the shipped
// database: what one settlement writes, what it refuses (leaving every row
// as it was), and the desk's list view.
#include "RefusedCalls.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/ConsumptionRoutines.h"
#include "database/TimedCostRoutines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

// Checks the timed-item pricing function against a table of durations, then checks the
// PRO_SAVECOSTJS check-out procedure on a fixture database. The fixture seeds members and two
// timed items and opens check-ins at minute offsets from a clock fixed in SetUp. It builds each
// procedure call as text through Call, whose moments come from Moment on that same clock. State
// flattens the check-ins, bills, lines, tenders, points and member c1 into one string, so a
// refused call can be shown to leave it unchanged and a settled call can be compared against one
// expected line. Yuan parses a decimal text into Currency and ignores a failed parse.
Currency Yuan(const char *text)
{
    Currency amount;
    Currency::Parse(QLatin1String(text), amount);
    return amount;
}

TEST(TimedCost, ChargesTheFirstPeriodThenEachFurtherPeriodBegunUpToTheCap)
{
    const QString minutes = QStringLiteral("分钟");
    const QString hours = QStringLiteral("小时");
    const QString days = QStringLiteral("天");
    // The fields are, in order: first length, unit and cost, then further length, unit and cost,
    // then the cap. An empty cap does not limit the charge, as the daily case at 180 shows.
    const TimedPricing hourThenHalfHours{60, minutes, Yuan("10"), 30, minutes, Yuan("5"), {}};
    TimedPricing capped = hourThenHalfHours;
    capped.top = Yuan("18");
    const TimedPricing daily{1, days, Yuan("100"), 1, days, Yuan("80"), {}};
    const TimedPricing hoursOnly{2, hours, Yuan("30"), 0, hours, Yuan("99"), {}};
    // An empty first cost makes the first hour free.
    const TimedPricing freeFirst{1, hours, {}, 1, hours, Yuan("5"), {}};
    // Forty minutes are 0.1 for the first ten plus three further periods of 0.2, which gives 0.7
    // exactly to the fen.
    const TimedPricing fen{10, minutes, Yuan("0.1"), 10, minutes, Yuan("0.2"), {}};
    // Traced for hourThenHalfHours: 3601 s is the first hour at 10 plus one half hour begun at 5,
    // giving 15, and 5401 s begins a third period, giving 20. At or before check-in nothing is
    // due. capped at 10 hours would be 10 plus 18 half hours, but it is held at 18. daily at 86401
    // s is 100 + 80. hoursOnly's further length of 0 keeps 50 hours at 30.
    const struct {
        const char *what;
        const TimedPricing &pricing;
        qint64 seconds;
        const char *due;
    } cases[] = {
        {"the moment of check-in", hourThenHalfHours, 0, "0"},
        {"a clock behind the check-in", hourThenHalfHours, -30, "0"},
        {"one second in", hourThenHalfHours, 1, "10"},
        {"inside the first period", hourThenHalfHours, 1800, "10"},
        {"the end of the first period", hourThenHalfHours, 3600, "10"},
        {"one second into the second", hourThenHalfHours, 3601, "15"},
        {"one minute into the second", hourThenHalfHours, 3660, "15"},
        {"the end of the second", hourThenHalfHours, 5400, "15"},
        {"the third begun", hourThenHalfHours, 5401, "20"},
        {"under the cap", capped, 3601, "15"},
        {"held at the cap", capped, 10 * 3600, "18"},
        {"a day", daily, 86400, "100"},
        {"into the second day", daily, 86401, "180"},
        {"no further period of length 0", hoursOnly, 50 * 3600, "30"},
        {"a free first period", freeFirst, 3600, "0"},
        {"after the free first period", freeFirst, 3601, "5"},
        {"exact to the fen", fen, 40 * 60, "0.7"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TimedCost(c.pricing, c.seconds).ToText().toStdString(), c.due) << c.what;
}

class TimedCheckoutTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        now = QDateTime::currentDateTime();
        // Trims now to a whole second, so the end date State reads back equals Moment(0), which is
        // formatted to the second.
        now = now.addMSecs(-now.time().msec());
        // Member c1 has 100 on account, c2 has nothing, and 'stopped' has ISSTOP set. Item js
        // gives 3 points. Item free charges nothing for its first hour and 5 for each hour after.
        Db().execute(QStringLiteral(
            "insert into T_L_CLIENTLEVEL(ID, NAME, JFCOST, JFGET) values('lv', 'gold', 10, 1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('c1', '001', 'Ann', 100, 0, "
            "'lv'), ('c2', '002', 'Bo', 0, 0, 'lv') "
            "insert into T_L_CLIENT(ID, CODE, NAME, ISSTOP) values('stopped', '003', 'Cy', 1) "
            // Hourly periods after the first hour: a run a few seconds slow still prices 90 minutes at 15.
            "insert into T_L_GOODS_JS(ID, CODE, NAME, JF, LEN1, UNIT1, COST1, LEN2, UNIT2, COST2, TOPAMT) values"
            "('js', 'J1', N'台球', 3, 60, N'分钟', 10, 60, N'分钟', 5, 0), ('free', 'J2', N'棋牌', 0, 1, N'小时', 0, "
            "1, "
            "N'小时', 5, 0)"));
        // Ninety minutes on js is the first hour at 10 plus one further hour begun at 5, which
        // gives 15.
        CheckIn("r1", "c1", 90);
        // A check-in for the stopped member, used by the refusal table.
        CheckIn("rs", "stopped", 90);
    }

    SqlConnection &Db() { return MainConn->Direct(); }

    void CheckIn(const char *id, const char *member, int minutesAgo, const char *item = "js")
    {
        // Every value is bound by name, and the begin time is written in Moment's text format.
        Db().execute(QStringLiteral("insert into T_L_COST_JS(ID, T_L_CLIENT_ID, BEGINDATE, T_L_GOODS_JS_ID, "
                                    "T_L_SHOP_ID) values(:id, :member, :begin, :item, '-1')"),
                     {{QStringLiteral("id"), QLatin1String(id)},
                      {QStringLiteral("member"), QLatin1String(member)},
                      {QStringLiteral("begin"), Moment(-minutesAgo * 60)},
                      {QStringLiteral("item"), QLatin1String(item)}});
    }

    QString Moment(qint64 secondsFromNow) const
    {
        return now.addSecs(secondsFromNow).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }

    // Sale ID, check-in, member, amount, moment, checkout amount, card,
    // cash; the rest 0 or empty, the optional groups left out.
    QString Call(const char *sale, const char *row, const char *member, const char *cost, const QString &moment,
                 const char *card = "0", const char *cash = "15") const
    {
        // The amount fills both its own place and the checkout amount's place. The IDs and the
        // moment go between single quotes exactly as given.
        return QStringLiteral("exec PRO_SAVECOSTJS '%1','%2','%3','-1','-1','',%4,'%5',%4,%6,0,0,%7,0,'',0,'',0")
            .arg(QLatin1String(sale), QLatin1String(row), QLatin1String(member), QLatin1String(cost), moment,
                 QLatin1String(card), QLatin1String(cash));
    }

    // The open rows, the bills, lines, tenders, points and the member.
    QString State()
    {
        QStringList parts;
        const QStringList queries{
            QStringLiteral("select ID, isnull(ENDDATE,'open') from T_L_COST_JS order by ID"),
            QStringLiteral(
                "select ID, COSTTYPE, AMT, ACTUALAMT, CARDCOST, CASHCOST, JF, AFTERAMT, AFTERJF from T_L_COST"),
            QStringLiteral("select MID, T_L_GOODS_ID, AMT from T_L_COSTJSD"),
            QStringLiteral("select PAYTYPE, AMT, CALLTYPE from T_D_COSTCASH order by PAYTYPE"),
            QStringLiteral("select JFTYPE, JF from T_L_JF order by JFTYPE"),
            QStringLiteral("select AMT, JF, COSTTIMES from T_L_CLIENT where ID='c1'")};
        for (const QString &query : queries)
            for (const QVariantList &row : Db().query(query).rows) {
                QStringList values;
                for (const QVariant &value : row)
                    values << value.toString();
                parts << values.join(QLatin1Char(' '));
            }
        return parts.join(QStringLiteral(" | "));
    }

    QDateTime now;
};

TEST_F(TimedCheckoutTest, TheListShowsEachOpenCheckInWithItsAmountAtOneMoment)
{
    // Checked in now on the free item, so it is still in its free first hour and costs 0.
    CheckIn("r2", "c2", 0, "free");
    const ResultSet rows = Db().query(QStringLiteral(
        "select ID, CODE, T_L_GOODS_JS_NAME, COST, NOWDATE from VIW_T_L_COST_JS_NOW where T_L_SHOP_ID='-1' and "
        "T_L_CLIENT_ID<>'stopped' order by BEGINDATE"));
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.rows[0].value(0).toString(), QStringLiteral("r1"));
    EXPECT_EQ(rows.rows[0].value(2).toString(), QStringLiteral("台球"));
    EXPECT_EQ(rows.rows[0].value(3).toDouble(), 15.0);
    EXPECT_EQ(rows.rows[1].value(3).toDouble(), 0.0);
    // Both rows carry the same NOWDATE, so the view prices every row at one moment.
    EXPECT_EQ(rows.rows[0].value(4), rows.rows[1].value(4));
}

TEST_F(TimedCheckoutTest, SettlesTheVisitAsAConsumptionWithItsLineAndTheItemsPoints)
{
    // Card 5 and cash 10 cover the 15 due.
    Db().execute(Call("r1", "r1", "c1", "15", Moment(0), "5", "10"));
    // Read in parts: r1 is now ended at Moment(0) and rs is still open. The bill's 4 points are
    // the item's 3 plus the other point row's 1. The card's 5 takes c1 from 100 to 95, so c1 ends
    // with 95, 4 points and one visit. Each tender is tagged JSXF.
    EXPECT_EQ(State().toStdString(),
              ("r1 " + Moment(0)
               + " | rs open | r1 JSXF 15 15 5 10 4 95 4 | r1 js 15 | CARD 5 JSXF | CASH 10 JSXF | "
                 "消费积分 1 | 计时积分 3 | 95 4 1")
                  .toStdString());
    // A settled check-in leaves the open list but still shows in the print and union views under
    // the item's name.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from VIW_T_L_COST_JS_NOW where ID='r1'")), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select T_L_GOODS_JS_NAME from VIW_PRINT_JSCOST where ID='r1'")),
              QStringLiteral("台球"));
    EXPECT_EQ(Scalar(QStringLiteral("select T_L_GOODS_NAME from VIW_JSCOST_UNION where ID='r1'")),
              QStringLiteral("台球"));
}

TEST_F(TimedCheckoutTest, TheOptionalGroupsArriveByName)
{
    // The Pavlen payment the trade number names.
    Db().execute(QStringLiteral("insert into T_L_PAVLENPAY(ID, out_trade_no, total_fee) values('p9', 'T9', 15)"));
    // The named parameters follow the positional ones. All 15 goes on PAVLEN, with card and cash
    // at 0.
    Db().execute(Call("r1", "r1", "c1", "15", Moment(0), "0", "0")
                 + QStringLiteral(",@TRADENO='T9',@ALIPAYCOST=0,@WXPAYCOST=0,@COUPONCODE='',@COUPONCOST=0,"
                                  "@PAVLENCOST=15"));
    // Only one tender row exists, so the groups passed as 0 write no rows.
    EXPECT_EQ(Column(QStringLiteral("select PAYTYPE from T_D_COSTCASH")), QStringList({"PAVLEN"}));
    // The trade number is kept as the tender's remark.
    EXPECT_EQ(Scalar(QStringLiteral("select REMARK from T_D_COSTCASH where PAYTYPE='PAVLEN' and AMT=15")),
              QStringLiteral("T9"));
}

TEST_F(TimedCheckoutTest, RefusesWholeAndLeavesEveryRow)
{
    // Each entry must fail with its text and leave State exactly as it was before. Moment(-91 *
    // 60) falls one minute before r1's check-in, and 14.99 is one fen under the 15 the pricing
    // gives. The doubled quote is an escaped quote inside the literal, so the whole text becomes
    // one sale ID that does not match r1.
    ExpectEachRefused(
        Db(),
        {
            {"an amount the pricing does not give", Call("r1", "r1", "c1", "14.99", Moment(0), "0", "14.99"),
             TimedText::AmountChanged},
            {"a moment before the check-in", Call("r1", "r1", "c1", "0", Moment(-91 * 60), "0", "0"),
             TimedText::BadMoment},
            {"a moment still to come", Call("r1", "r1", "c1", "20", Moment(3600), "0", "20"), TimedText::BadMoment},
            {"a moment that is no date", Call("r1", "r1", "c1", "15", QStringLiteral("soon"), "0", "15"),
             TimedText::BadMoment},
            {"another member", Call("r1", "r1", "c2", "15", Moment(0)), TimedText::WrongMember},
            {"a sale under another ID", Call("x1", "r1", "c1", "15", Moment(0)), TimedText::WrongKey},
            {"no such check-in", Call("nope", "nope", "c1", "15", Moment(0)), TimedText::NoCheckIn},
            {"a quote in the ID", Call("r1''; delete from T_L_COST_JS --", "r1", "c1", "15", Moment(0)),
             TimedText::WrongKey},
            {"tenders short of the amount", Call("r1", "r1", "c1", "15", Moment(0), "0", "10"),
             ConsumptionText::TenderMismatch},
            {"a stopped member", Call("rs", "rs", "stopped", "15", Moment(0)), QStringLiteral("该会员已停用！")},
        },
        [this] { return State(); });
}

// A second desk may have been paid for the same visit: whatever it sends,
// a settled check-in is refused and named so.
TEST_F(TimedCheckoutTest, ASettledCheckInIsRefusedWhateverTheValues)
{
    // Settles r1 once, then takes the snapshot that both repeats must leave untouched.
    Db().execute(Call("r1", "r1", "c1", "15", Moment(0)));
    const QString settled = State();
    // An exact repeat, then a call with another moment and amount (10, thirty minutes earlier), as
    // a second desk might send.
    for (const QString &again :
         {Call("r1", "r1", "c1", "15", Moment(0)), Call("r1", "r1", "c1", "10", Moment(-1800), "0", "10")}) {
        try {
            Db().execute(again);
            // Reached only if the repeated settlement is accepted.
            ADD_FAILURE() << "settled twice";
        } catch (const SqlError &error) {
            EXPECT_TRUE(error.text().contains(TimedText::Settled)) << error.text().toStdString();
        }
    }
    // Neither refused call changed any row.
    EXPECT_EQ(State(), settled);
}

}   // namespace
