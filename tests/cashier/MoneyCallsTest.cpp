// The saving calls of the top-up and the quick consumption: argument order,
// quoting, exact decimals and the optional groups.
#include "cashier/MoneyCalls.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "platform/base/Pkg.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

namespace {

// A checkout as the dialog leaves it in Param: fen values as doubles.
Pkg Checkout()
{
    Pkg checkout;
    // OTHERREMARK carries a single quote so that every expected call can show it doubled as
    // '券''A', and BANKNO is a null QString that the expected calls show as ''.
    const std::pair<const char *, QVariant> keys[] = {{"ACTUALAMT", 1234.5},
                                                      {"CARDCOST", 0.1},
                                                      {"JFCOST", 2.0},
                                                      {"COSTJF", 200},
                                                      {"CASHCOST", 1300.0},
                                                      {"BANKCOST", 0.0},
                                                      {"BANKNO", QString()},
                                                      {"OTHERCOST", 0.0},
                                                      {"OTHERREMARK", QStringLiteral("券'A")},
                                                      {"ZHAOLING", 67.6},
                                                      {"TRADENO", QStringLiteral("T1")},
                                                      {"ALIPAYCOST", 0.0},
                                                      {"WXPAYCOST", 0.0},
                                                      {"COUPONCODE", QStringLiteral("Q1")},
                                                      {"COUPONCOST", 0.0},
                                                      {"PAVLENCOST", 0.0}};
    // Each key goes through QLatin1String, so the keys in the table must stay plain ASCII.
    for (const auto &[key, value] : keys)
        checkout.Insert(QLatin1String(key), value);
    return checkout;
}

// The second head field holds a quote, and every expected call doubles it as 'c''1'.
const CallHead kHead{QStringLiteral("B1"), QStringLiteral("c'1"), QStringLiteral("-1"), QStringLiteral("-1")};

TEST(MoneyCallsTest, EachMissingGroupDropsExactlyItsArguments)
{
    // The amounts are built from fen and printed as yuan with no trailing zeros: 123450 fen gives
    // 1234.5, 1000 gives 10 and 122450 gives 1224.5, and the remark "it's" is quoted as 'it''s'.
    const ChargeCall charge{kHead,
                            Currency::FromFen(123450),
                            Currency::FromFen(1000),
                            Currency::FromFen(122450),
                            QStringLiteral("it's"),
                            QStringLiteral("e1,e2")};
    // The cost amount of 150000 fen prints as 1500, and the empty last string prints as '' rather
    // than being dropped.
    const FastCostCall cost{kHead, QStringLiteral("e1"), Currency::FromFen(150000), QStringLiteral("")};
    // After the call's own fields, the checkout's values follow in a fixed order, which is why
    // ACTUALAMT's 1234.5 shows a second time after the remark.
    const QString chargeHead =
        "exec PRO_SAVECHARGEAMT 'B1','c''1','-1','-1',1234.5,10,1224.5,'it''s',1234.5,1300,0,'',0,"
        "'券''A',67.6";
    const QString costHead = "exec PRO_SAVECOSTAMT 'B1','c''1','-1','-1','e1',1500,'',1234.5,0.1,2,200,1300,0,'',0,"
                             "'券''A',67.6";
    // The four flags of CallGroups are, in order, tradeNo, salesmen, coupon and pavlen. A group
    // adds its arguments only to the call that takes it: salesmen adds nothing to the cost call
    // and coupon adds nothing to the charge call. When several groups are on, each appends its
    // arguments in that fixed order, as the "all" case shows.
    const struct {
        const char *name;
        CallGroups groups;
        QString charge;
        QString cost;
    } cases[] = {
        {"none", {}, chargeHead, costHead},
        {"trade number", {true, false, false, false}, chargeHead + ",'T1',0,0", costHead + ",'T1',0,0"},
        {"salesmen", {false, true, false, false}, chargeHead + ",'e1,e2'", costHead},
        {"coupon", {false, false, true, false}, chargeHead, costHead + ",'Q1',0"},
        {"Pavlen", {false, false, false, true}, chargeHead + ",0", costHead + ",0"},
        {"all", {true, true, true, true}, chargeHead + ",'T1',0,0,'e1,e2',0", costHead + ",'T1',0,0,'Q1',0,0"},
    };
    const Pkg checkout = Checkout();
    // Both calls pass their arguments by position, so the expected strings must match character
    // for character, group order included.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChargeCallSql(charge, checkout, c.groups), c.charge);
        EXPECT_EQ(FastCostCallSql(cost, checkout, c.groups), c.cost);
    }
}

// The timed check-out passes its optional groups by name, so a missing one
// shifts none.
TEST(MoneyCallsTest, TheTimedCheckOutNamesEachOptionalGroupItSends)
{
    // The first head field "r'1" is printed twice in the expected call. The 1550 fen prints as
    // 15.5, and the time prints as yyyy-MM-dd HH:mm:ss.
    const TimedCostCall call{{QStringLiteral("r'1"), QStringLiteral("c1"), QStringLiteral("-1"), QStringLiteral("-1")},
                             QStringLiteral("e1"),
                             Currency::FromFen(1550),
                             QDateTime(QDate(2026, 12, 14), QTime(23, 5, 9))};
    const QString head = "exec PRO_SAVECOSTJS 'r''1','r''1','c1','-1','-1','e1',15.5,'2026-12-14 23:05:09',1234.5,0.1,"
                         "2,200,1300,0,'',0,'券''A',67.6";
    // This call has no salesmen case, and each group it sends is written as @NAME=value after the
    // positional head.
    const struct {
        const char *name;
        CallGroups groups;
        QString call;
    } cases[] = {
        {"none", {}, head},
        {"trade number", {true, false, false, false}, head + ",@TRADENO='T1',@ALIPAYCOST=0,@WXPAYCOST=0"},
        {"coupon", {false, false, true, false}, head + ",@COUPONCODE='Q1',@COUPONCOST=0"},
        {"Pavlen", {false, false, false, true}, head + ",@PAVLENCOST=0"},
        {"coupon and Pavlen", {false, false, true, true}, head + ",@COUPONCODE='Q1',@COUPONCOST=0,@PAVLENCOST=0"},
    };
    const Pkg checkout = Checkout();
    for (const auto &c : cases)
        EXPECT_EQ(TimedCostCallSql(call, checkout, c.groups), c.call) << c.name;
}

// FastCostDue scales the amount by the rate only when fastZk is set; otherwise the amount comes
// back unchanged. For example, 12345 fen at 8888/10000 is 10972.236 fen, which rounds to 10972.
// Exact halves go to the even fen: 1 fen at one half is 0.5, which gives 0, and 3 fen at one half
// is 1.5, which gives 2.
TEST(MoneyCallsTest, TheDiscountedQuickAmountIsRoundedToTheFenHalfToEven)
{
    const struct {
        qint64 amountFen;
        qint64 rateUnits;   // of 10000
        bool fastZk;
        qint64 dueFen;
    } cases[] = {
        {10000, 8000, true, 8000},   // 100 at 0.8
        {10000, 8000, false, 10000}, {1, 5000, true, 0},   // 0.005 to even: 0.00
        {3, 5000, true, 2},   // 0.015 to even: 0.02
        {12345, 8888, true, 10972},   // 109.7223...
    };
    for (const auto &c : cases)
        EXPECT_EQ(FastCostDue(Currency::FromFen(c.amountFen), Currency::FromUnits(c.rateUnits), c.fastZk).ToFen(),
                  c.dueFen)
            << c.amountFen << " at " << c.rateUnits;
}

// The fixture gives the probes a database with the shipped procedures to inspect.
class MoneyCallProbeTest : public ShopDatabaseTest { };

// The shipped procedures declare every optional group; the probes see them.
TEST_F(MoneyCallProbeTest, TheShippedProceduresTakeEveryGroup)
{
    // Each probe is checked only for the groups that its own call can send: the charge call has no
    // coupon group and the cost call has no salesmen group.
    const CallGroups charge = ProbeChargeGroups();
    EXPECT_TRUE(charge.tradeNo && charge.salesmen && charge.pavlen);
    const CallGroups cost = ProbeFastCostGroups();
    EXPECT_TRUE(cost.tradeNo && cost.coupon && cost.pavlen);
}

}   // namespace
