// The checkout's rules in exact money: opening, the tender switch, points,
// change, the OK checks in their order, the password rule and the result keys.
#include "cashier/CheckoutModel.h"
#include "CheckoutInputs.h"
#include "cashier/CheckoutHandover.h"
#include "platform/base/Pkg.h"

#include <QMap>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A walk-in uses client ID "-1", no points and a default Currency as balance.
CheckoutInput WalkIn(const char *callType, const char *due)
{
    return {QLatin1String(callType), Money(due), QStringLiteral("-1"), QStringLiteral("散客"), 0, Currency()};
}

// Turns on paying with points at perYuan points per yuan and leaves every other option at its
// default.
CheckoutOptions PointsAt(int perYuan)
{
    CheckoutOptions options;
    options.canJfdx = true;
    options.jfdxNum = perYuan;
    return options;
}

TEST(CheckoutModel, OpeningChoosesTheDefaultTender)
{
    struct Case {
        const char *name;
        CheckoutInput input;
        Tender tender;
        const char *amount;
        bool cardPicture;
    };
    // The member default follows the balance: 0 pays cash, a balance below the due proposes the
    // whole balance on card, and a larger one proposes the due. A negative balance still chooses
    // the card but proposes 0; CZCZ pays cash with the card picture off, while JCCZ pays cash and
    // keeps it on.
    const Case cases[] = {
        {"walk-in pays cash", WalkIn("SPXF", "86.5"), Tender::Cash, "86.5", false},
        {"balance 0 pays cash", Member("SPXF", "50", "0"), Tender::Cash, "50", true},
        {"balance below the due", Member("SPXF", "50", "30"), Tender::Card, "30", true},
        {"balance above the due", Member("KSXF", "50", "80"), Tender::Card, "50", true},
        {"negative balance proposes nothing", Member("SPXF", "50", "-20"), Tender::Card, "0", true},
        {"top-up pays cash", Member("CZCZ", "100", "80"), Tender::Cash, "100", false},
        {"count top-up pays cash", Member("JCCZ", "100", "80"), Tender::Cash, "100", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CheckoutModel model(c.input, {});
        EXPECT_EQ(model.DefaultTender(), c.tender);
        EXPECT_TRUE(model.Chosen(c.tender));
        EXPECT_EQ(model.Amount(c.tender), Money(c.amount));
        EXPECT_EQ(model.PictureEnabled(Tender::Card), c.cardPicture);
        // Points stay off in every case because the options are empty, while Alipay is available
        // every time.
        EXPECT_FALSE(model.PictureEnabled(Tender::Points));   // points-as-cash off
        EXPECT_TRUE(model.PictureEnabled(Tender::Alipay));
    }
    const CheckoutModel walkIn(WalkIn("SPXF", "1"), {});
    EXPECT_EQ(walkIn.ClientLabel(), QStringLiteral("客户为：散客"));
    EXPECT_FALSE(walkIn.BalanceLabelVisible());
    const CheckoutModel member(Member("SPXF", "1", "12.5", 40), {});
    EXPECT_EQ(member.ClientLabel(), QStringLiteral("会员为：张三"));
    EXPECT_EQ(member.BalanceLabel(), QStringLiteral("当前会员余额：12.5"));
    // The points label says that paying with points is not turned on, because the options leave it
    // off.
    EXPECT_EQ(member.PointsLabel(), QStringLiteral("会员积分：40，抵现功能未开"));
    const CheckoutModel topUp(Member("CZCZ", "1", "12.5"), {});
    // A CZCZ top-up hides the balance label and turns the coupon picture off.
    EXPECT_FALSE(topUp.BalanceLabelVisible());
    EXPECT_FALSE(topUp.PictureEnabled(Tender::Coupon));
}

TEST(CheckoutModel, WholeYuanRoundingOfTheDue)
{
    struct Case {
        const char *callType, *rule, *due, *rounded;
    };
    // Under 四舍五入到元 halves go to the even yuan (12.5 to 12, 13.5 to 14), and 抹零到元 drops the cents
    // (12.99 to 12). CZCZ and JSXF are left as they are, and so is any due with an empty rule.
    const Case cases[] = {
        {"SPXF", "四舍五入到元", "12.5", "12"},   {"SPXF", "四舍五入到元", "13.5", "14"},
        {"KSXF", "四舍五入到元", "2.51", "3"},    {"KSXF", "抹零到元", "57", "57"},
        {"SPXF", "抹零到元", "12.99", "12"},      {"CZCZ", "抹零到元", "12.99", "12.99"},
        {"JSXF", "四舍五入到元", "12.5", "12.5"}, {"SPXF", "", "12.5", "12.5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RoundDue(QLatin1String(c.callType), QString::fromUtf8(c.rule), Money(c.due)), Money(c.rounded))
            << c.callType << " " << c.due;
    // 100 × 0.57 in floating point is 56.99999...; exact money keeps 57.
    EXPECT_EQ(RoundDue(QStringLiteral("SPXF"), QStringLiteral("抹零到元"), Money("0.57") + Money("56.43")),
              Money("57"));
}

TEST(CheckoutModel, ChoosingWhenNothingIsLeftMovesTheWholeAmount)
{
    CheckoutModel model(Member("SPXF", "50", "80"), {});
    EXPECT_EQ(model.Amount(Tender::Card), Money("50"));
    // Card already covers all 50, so clicking Bank drops the card and moves the whole 50 to Bank.
    model.Click(Tender::Bank);   // nothing left: the switch
    EXPECT_FALSE(model.Chosen(Tender::Card));
    EXPECT_EQ(model.Amount(Tender::Card), Money("0"));
    EXPECT_EQ(model.Amount(Tender::Bank), Money("50"));
    model.SetAmount(Tender::Bank, Money("20"));
    // With Bank at 20, 30 is still left, so cash proposes those 30 and Bank stays chosen.
    model.Click(Tender::Cash);   // 30 left: no switch
    EXPECT_TRUE(model.Chosen(Tender::Bank));
    EXPECT_EQ(model.Amount(Tender::Cash), Money("30"));
    model.Click(Tender::Cash);   // a second click drops it
    EXPECT_FALSE(model.Chosen(Tender::Cash));
    EXPECT_EQ(model.Amount(Tender::Cash), Money("0"));

    CheckoutModel walkIn(WalkIn("SPXF", "50"), {});
    // A walk-in has the card picture turned off, so the click changes nothing.
    walkIn.Click(Tender::Card);   // a disabled picture takes no click
    EXPECT_FALSE(walkIn.Chosen(Tender::Card));
}

TEST(CheckoutModel, CardProposalStaysCappedWithOverdraft)
{
    CheckoutOptions overdraft;
    overdraft.canTouZhi = true;
    CheckoutModel model(Member("SPXF", "50", "30"), overdraft);
    // Overdraft does not raise the proposal: the card still offers only the balance of 30.
    EXPECT_EQ(model.Amount(Tender::Card), Money("30"));
    EXPECT_FALSE(model.CardMaximum());
    // With overdraft on, the full 50 can be entered and payment passes; without it, the same entry
    // is cut back to the balance of 30.
    model.SetAmount(Tender::Card, Money("50"));
    EXPECT_EQ(model.Amount(Tender::Card), Money("50"));
    EXPECT_FALSE(model.CheckPayment());

    CheckoutModel limited(Member("SPXF", "50", "30"), {});
    limited.SetAmount(Tender::Card, Money("50"));
    EXPECT_EQ(limited.Amount(Tender::Card), Money("30"));
}

TEST(CheckoutModel, PointsPayWhatTheyAreWorth)
{
    // 150 points at 100 per yuan with 3.00 still to pay.
    CheckoutModel model(Member("SPXF", "10", "7", 150), PointsAt(100));
    EXPECT_EQ(model.PointsLabel(), QStringLiteral("（会员积分：150，可抵1.5元）"));
    // The card takes the balance of 7, leaving 3; the 150 points are worth 150 / 100 = 1.5, so the
    // points proposal is 1.5 and all 150 points are charged.
    model.Click(Tender::Points);
    EXPECT_EQ(model.Amount(Tender::Points), Money("1.5"));
    EXPECT_EQ(model.PointsCharged(), 150);

    struct Case {
        const char *name;
        int points, perYuan;
        const char *amount;
        qint64 charged;
        bool refused;
    };
    // The charge is the amount times points per yuan, rounded up: 0.33 × 3 = 0.99 charges 1, while
    // 0.34 × 3 = 1.02 charges 2, more than the 1 point held, so it is refused. 1.66 × 3 = 4.98
    // charges exactly the 5 held.
    const Case cases[] = {
        {"0.29 at 100 per yuan", 100, 100, "0.29", 29, false},
        {"0.33 at 3 per yuan rounds the charge up", 1, 3, "0.33", 1, false},
        {"0.34 at 3 per yuan needs 2 points", 1, 3, "0.34", 2, true},
        {"exactly the worth", 5, 3, "1.66", 5, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A balance of 0 starts on cash, which is dropped so that points alone cover the due.
        CheckoutModel m(Member("SPXF", c.amount, "0", c.points), PointsAt(c.perYuan));
        m.Click(Tender::Cash);   // drop the cash
        m.Click(Tender::Points);
        m.SetAmount(Tender::Points, Money(c.amount));
        EXPECT_EQ(m.PointsCharged(), c.charged);
        const auto refusal = m.CheckPayment();
        EXPECT_EQ(bool(refusal), c.refused);
        if (refusal) {
            EXPECT_EQ(refusal->text, CheckoutText::NoPoints);
        }
    }
    // 5 points at 3 per yuan propose 1.66, which passes its own check.
    CheckoutModel few(Member("SPXF", "10", "0", 5), PointsAt(3));
    few.Click(Tender::Cash);
    few.Click(Tender::Points);
    // 5 / 3 = 1.666… is cut down to 1.66 rather than rounded to 1.67, whose charge of 1.67 × 3 =
    // 5.01 would round up to 6 points.
    EXPECT_EQ(few.Amount(Tender::Points), Money("1.66"));
    // Without a points value per yuan points are not offered.
    const CheckoutModel none(Member("SPXF", "10", "0", 500), PointsAt(0));
    EXPECT_FALSE(none.PictureEnabled(Tender::Points));
    EXPECT_TRUE(none.PointsLabel().isEmpty());
}

TEST(CheckoutModel, ChangeAndItsLabel)
{
    CheckoutModel model(WalkIn("SPXF", "86.5"), {});
    // With nothing paid over the due, the change is shown as 0.00.
    EXPECT_EQ(model.ChangeLabel(), QStringLiteral("0.00元（合计支付金额86.5元）"));
    model.SetAmount(Tender::Cash, Money("100"));
    EXPECT_EQ(model.Change(), Money("13.5"));
    EXPECT_EQ(model.ChangeLabel(), QStringLiteral("13.5元（合计支付金额100元）"));
    // A coupon found after cash covers the due shows up as change.
    model.Click(Tender::Coupon);
    model.SetCouponCode(QStringLiteral("Q1"));
    model.ApplyCouponFound(Money("10"));
    // 100 + 10 − 86.5 = 23.5, and this overpayment still passes the OK check.
    EXPECT_EQ(model.Change(), Money("23.5"));
    EXPECT_FALSE(model.CheckPayment());
}

TEST(CheckoutModel, OkRefusalsInTheirOrder)
{
    CheckoutModel shortPay(WalkIn("SPXF", "50"), {});
    shortPay.SetAmount(Tender::Cash, Money("49.99"));
    EXPECT_EQ(shortPay.CheckPayment()->text, CheckoutText::ShortPayment);

    CheckoutOptions overdraftOff;
    CheckoutModel noBalance(Member("SPXF", "50", "30"), overdraftOff);
    // The card takes the whole balance of 30 and cash proposes the 20 left; cutting cash to 10
    // leaves 40 against 50.
    noBalance.Click(Tender::Cash);
    noBalance.SetAmount(Tender::Cash, Money("10"));
    noBalance.SetAmount(Tender::Bank, Money("0"));
    EXPECT_EQ(noBalance.CheckPayment()->text, CheckoutText::ShortPayment);   // short comes first

    CheckoutModel change(Member("SPXF", "50", "80"), {});
    change.Click(Tender::Cash);   // switch: cash 50
    change.SetAmount(Tender::Cash, Money("10"));
    change.Click(Tender::Bank);
    change.SetAmount(Tender::Bank, Money("60"));
    // 10 cash plus 60 bank pays 70 against 50, and the 20 of change is more than the 10 of cash,
    // so OK is refused.
    EXPECT_EQ(change.CheckPayment()->text, CheckoutText::ChangeAboveCash);

    CheckoutOptions refund;
    refund.chargeFuzhi = true;
    CheckoutModel topUp(Member("CZCZ", "50", "0"), refund);
    topUp.SetAmount(Tender::Cash, Money("10"));
    topUp.Click(Tender::Bank);
    topUp.SetAmount(Tender::Bank, Money("60"));
    // The same kind of overpayment on a CZCZ top-up is accepted once chargeFuzhi is set.
    EXPECT_FALSE(topUp.CheckPayment());
}

TEST(CheckoutModel, CouponAmountNeedsTheCodeItWasFoundFor)
{
    CheckoutModel model(WalkIn("SPXF", "50"), {});
    model.Click(Tender::Coupon);
    // With no code entered yet, no lookup is asked for.
    EXPECT_FALSE(model.CouponNeedsLookup());
    model.SetCouponCode(QStringLiteral("Q1"));
    model.ApplyCouponFound(Money("10"));
    EXPECT_FALSE(model.CouponNeedsLookup());
    model.SetCouponCode(QStringLiteral("Q2"));
    // The found amount belongs to Q1, so any other code, the empty one included, asks for a new
    // lookup.
    EXPECT_TRUE(model.CouponNeedsLookup());
    model.SetCouponCode(QString());
    EXPECT_TRUE(model.CouponNeedsLookup());
    model.Click(Tender::Coupon);   // dropping clears code and amount
    EXPECT_FALSE(model.CouponNeedsLookup());
    EXPECT_EQ(model.Amount(Tender::Coupon), Money("0"));
}

TEST(CheckoutModel, PasswordIsAskedByOptionMemberAndCallType)
{
    struct Case {
        bool fast, goods, jfdh;
        bool member;
        const char *callType;
        bool points;
        bool asked;
    };
    // Each option guards one call type: fastCostPass asks only a member on KSXF, goodsCostPass
    // only a member on SPXF, and jfdhPass only a member who pays with points. With no option set,
    // no password is asked even when points are used.
    const Case cases[] = {
        {true, false, false, true, "KSXF", false, true},   {true, false, false, false, "KSXF", false, false},
        {true, false, false, true, "SPXF", false, false},  {false, true, false, true, "SPXF", false, true},
        {false, true, false, false, "SPXF", false, false}, {false, true, false, true, "KSXF", false, false},
        {false, false, true, true, "SPXF", true, true},    {false, false, true, true, "SPXF", false, false},
        {false, false, true, false, "SPXF", false, false}, {false, false, false, true, "KSXF", true, false},
    };
    for (const Case &c : cases) {
        CheckoutOptions options = PointsAt(100);
        options.fastCostPass = c.fast;
        options.goodsCostPass = c.goods;
        options.jfdhPass = c.jfdh;
        // Members hold 1000 points with a balance of 0, so they start on cash, which the points
        // cases drop before choosing points.
        CheckoutModel model(c.member ? Member(c.callType, "10", "0", 1000) : WalkIn(c.callType, "10"), options);
        if (c.points) {
            model.Click(Tender::Cash);
            model.Click(Tender::Points);
        }
        EXPECT_EQ(model.NeedsPassword(), c.asked) << c.fast << c.goods << c.jfdh << c.member << c.callType << c.points;
    }
}

TEST(CheckoutModel, ResultKeys)
{
    CheckoutModel model(Member("SPXF", "86.5", "50", 300), PointsAt(100));
    // Card 45 leaves 41.5 for cash; with cash cut to 40, points propose the last 1.5 even though
    // 300 points would cover 3, and that charges 150 points.
    model.SetAmount(Tender::Card, Money("45"));
    model.Click(Tender::Cash);
    EXPECT_EQ(model.Amount(Tender::Cash), Money("41.5"));
    model.SetAmount(Tender::Cash, Money("40"));
    model.Click(Tender::Points);
    EXPECT_EQ(model.Amount(Tender::Points), Money("1.5"));
    model.SetOtherRemark(QStringLiteral("挂账"));
    Pkg param;
    param.Insert(QStringLiteral("BANKNO"), QStringLiteral("keep"));
    // Amounts are written as strings, keys it does not write such as BANKNO keep their value, and
    // unused tenders are written as 0.
    model.WriteResult(param);
    EXPECT_EQ(param.GetString("ACTUALAMT"), "86.5");
    EXPECT_EQ(param.GetString("CARDCOST"), "45");
    EXPECT_EQ(param.GetString("CASHCOST"), "40");
    EXPECT_EQ(param.GetString("JFCOST"), "1.5");
    EXPECT_EQ(param.GetInteger("COSTJF"), 150);
    EXPECT_EQ(param.GetString("OTHERCOST"), "0");
    EXPECT_EQ(param.GetString("OTHERREMARK"), QStringLiteral("挂账"));
    EXPECT_EQ(param.GetString("ZHAOLING"), "0");
    EXPECT_EQ(param.GetString("TRADENO"), "");
    EXPECT_EQ(param.GetString("COUPONCOST"), "0");
    EXPECT_EQ(param.GetString("BANKNO"), "keep");
    EXPECT_EQ(param.GetFloat("CASHCOST"), 40.0);
    EXPECT_EQ(PkgCurrency(param, QStringLiteral("JFCOST")), Money("1.5"));
}

TEST(CheckoutModel, InputFromParam)
{
    Pkg param;
    param.Insert(QStringLiteral("CostAmt"), 86.5);
    param.Insert(QStringLiteral("AMT"), QStringLiteral("0.57"));
    // A double entry and a string entry both read back as exact money, and a missing key reads as
    // 0.
    EXPECT_EQ(PkgCurrency(param, QStringLiteral("CostAmt")), Money("86.5"));
    EXPECT_EQ(PkgCurrency(param, QStringLiteral("AMT")), Money("0.57"));
    EXPECT_EQ(PkgCurrency(param, QStringLiteral("missing")), Money("0"));
}

TEST(CheckoutModel, TheRequestTakesTheMembersColumnsAndGoesThroughParamWithoutAPassword)
{
    const QMap<QString, QString> row{{QStringLiteral("ID"), QStringLiteral("M'1")},
                                     {QStringLiteral("CODE"), QStringLiteral("C1")},
                                     {QStringLiteral("NAME"), QStringLiteral("张三")},
                                     {QStringLiteral("JF"), QStringLiteral("150.0")},
                                     {QStringLiteral("AMT"), QStringLiteral("0.57")}};
    // The member's fields are read through the column callback, and the title combines the
    // business name with the member's name.
    const CheckoutRequest request = CheckoutRequest::OfMember(
        [&row](const QString &column) { return row.value(column); }, QStringLiteral("商品消费"), QStringLiteral("SPXF"),
        Money("86.5"));
    EXPECT_EQ(request.title, QStringLiteral("【业务：商品消费 | 会员：张三】"));

    Pkg param;
    param.Insert(QStringLiteral("ClientPassword"), QStringLiteral("left by an earlier dialog"));
    // ToParam empties a ClientPassword left by an earlier dialog, stores JF "150.0" as the integer
    // 150, and passes an ID containing a quote unchanged.
    request.ToParam(param);
    EXPECT_EQ(param.GetString("ClientPassword"), QString());
    EXPECT_EQ(param.GetString("CallType"), QStringLiteral("SPXF"));
    EXPECT_EQ(param.GetString("ClientID"), QStringLiteral("M'1"));
    EXPECT_EQ(param.GetString("ClientCode"), QStringLiteral("C1"));
    EXPECT_EQ(param.GetInteger("JF"), 150);
    EXPECT_EQ(param.GetFloat("AMT"), 0.57);
    EXPECT_EQ(param.GetFloat("CostAmt"), 86.5);

    // Reading the request back from Param gives the same money, points, name and title.
    const CheckoutRequest back = CheckoutRequest::FromParam(param);
    EXPECT_EQ(back.costAmt, Money("86.5"));
    EXPECT_EQ(back.amt, Money("0.57"));
    EXPECT_EQ(back.jf, 150);
    EXPECT_EQ(back.clientName, QStringLiteral("张三"));
    EXPECT_EQ(back.title, request.title);
}

}   // namespace

TEST(CheckoutModel, ScannedTendersModesExclusionsAndTheOkLock)
{
    CheckoutOptions merchant;
    merchant.alipayMerchant = true;
    merchant.wxMerchant = true;
    struct Case {
        const char *name;
        CheckoutOptions options;
        Tender tender;
        bool personal, amountEditable, scanEnabled, okLocked;
    };
    // With no merchant account, Alipay and WeChat are personal with an editable amount and no
    // scan; with one they are scanned, their amount is fixed and OK is locked. Mobile pay is
    // scanned and locks OK in either case.
    const Case cases[] = {
        {"alipay, no merchant account: personal", {}, Tender::Alipay, true, true, false, false},
        {"alipay merchant: scanned", merchant, Tender::Alipay, false, false, true, true},
        {"wechat, no merchant account: personal", {}, Tender::Weixin, true, true, false, false},
        {"wechat merchant: scanned", merchant, Tender::Weixin, false, false, true, true},
        {"mobile pay: always scanned", {}, Tender::Pavlen, false, false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CheckoutModel model(WalkIn("SPXF", "80"), c.options);
        model.Click(c.tender);
        EXPECT_TRUE(model.Chosen(c.tender));
        EXPECT_FALSE(model.Chosen(Tender::Cash));   // nothing was left: the switch
        EXPECT_EQ(model.Amount(c.tender), Money("80"));
        EXPECT_EQ(model.Personal(c.tender), c.personal);
        EXPECT_EQ(model.AmountEditable(c.tender), c.amountEditable);
        EXPECT_EQ(model.ScanEnabled(c.tender), c.scanEnabled);
        EXPECT_EQ(model.OkLocked(), c.okLocked);
    }

    CheckoutModel both(WalkIn("SPXF", "80"), merchant);
    both.Click(Tender::Alipay);
    // Alipay and WeChat exclude each other: choosing one drops the other, in either order.
    both.Click(Tender::Weixin);
    EXPECT_FALSE(both.Chosen(Tender::Alipay));
    both.Click(Tender::Alipay);
    EXPECT_FALSE(both.Chosen(Tender::Weixin));
    // Switching Alipay to personal removes the scan lock on OK.
    both.SetPersonal(Tender::Alipay, true);
    EXPECT_FALSE(both.OkLocked());
    both.SetAmount(Tender::Alipay, Money("30"));
    both.Click(Tender::Pavlen);
    EXPECT_TRUE(both.Chosen(Tender::Alipay));   // mobile pay drops neither while something was left
    EXPECT_TRUE(both.OkLocked());   // mobile pay waits for its scan
}

TEST(CheckoutModel, PersonalAlipayAndAMobilePayScanShareTheDue)
{
    CheckoutModel model(WalkIn("SPXF", "100"), {});
    model.Click(Tender::Alipay);
    model.SetAmount(Tender::Alipay, Money("30"));
    // Personal Alipay takes 30, so mobile pay proposes the remaining 70 and locks OK until its
    // scan.
    model.Click(Tender::Pavlen);
    EXPECT_EQ(model.Amount(Tender::Pavlen), Money("70"));
    EXPECT_TRUE(model.OkLocked());
    // A scan with a code and a covered due passes, and WriteResult then stores the given trade
    // number along with both amounts.
    EXPECT_EQ(model.CheckScan(Tender::Pavlen, QStringLiteral("1340")), std::nullopt);
    Pkg param;
    model.WriteResult(param, QStringLiteral("20261215103000123"));
    EXPECT_EQ(param.GetFloat("ALIPAYCOST"), 30.0);
    EXPECT_EQ(param.GetFloat("PAVLENCOST"), 70.0);
    EXPECT_EQ(param.GetString("TRADENO"), QStringLiteral("20261215103000123"));

    // Cash over the due, then Alipay: nothing left, so Alipay takes it all.
    CheckoutModel cash(WalkIn("SPXF", "80"), {});
    cash.SetAmount(Tender::Cash, Money("100"));
    cash.Click(Tender::Alipay);
    EXPECT_FALSE(cash.Chosen(Tender::Cash));
    EXPECT_EQ(cash.Amount(Tender::Alipay), Money("80"));
}

TEST(CheckoutModel, AScanIsCheckedLikeOkThenForItsCode)
{
    CheckoutOptions options = PointsAt(100);
    options.alipayMerchant = true;
    struct Case {
        const char *name;
        std::function<void(CheckoutModel &)> setUp;
        QString code;
        QString refusal;   // empty: accepted
    };
    // The same refusals OK would give come before the code check: no scanned amount, short
    // payment, points beyond the 500 held (10 at 100 per yuan needs 1000), and change with no cash
    // (60 against 50). Only a covered due then meets the code check, where a code of spaces counts
    // as no code.
    const Case cases[] = {
        {"nothing to pay by scan", [](CheckoutModel &m) { m.SetAmount(Tender::Alipay, Currency()); }, "28",
         CheckoutText::ScanNoAmount},
        {"short", [](CheckoutModel &m) { m.SetAmount(Tender::Alipay, Money("10")); }, "28", CheckoutText::ShortPayment},
        {"points beyond the member's",
         [](CheckoutModel &m) {
             m.Click(Tender::Points);
             m.SetAmount(Tender::Points, Money("10"));
             m.SetAmount(Tender::Alipay, Money("40"));
         },
         "28", CheckoutText::NoPoints},
        {"change without cash", [](CheckoutModel &m) { m.SetAmount(Tender::Alipay, Money("60")); }, "28",
         CheckoutText::ChangeAboveCash},
        {"no code", [](CheckoutModel &) {}, "  ", CheckoutText::ScanNoCode},
        {"accepted", [](CheckoutModel &) {}, "28", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A balance of 0 starts on cash; clicking Alipay with nothing left moves the whole 50 to
        // Alipay, which each case then adjusts.
        CheckoutModel model(Member("SPXF", "50", "0", 500), options);
        model.Click(Tender::Alipay);
        c.setUp(model);
        const auto refusal = model.CheckScan(Tender::Alipay, c.code);
        EXPECT_EQ(refusal ? refusal->text : QString(), c.refusal);
    }
}
