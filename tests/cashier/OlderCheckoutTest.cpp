// The older checkout dialogs' rules: what ticking fills, what a scan page
// unticks, when the password panel shows, the OK checks in their order and
// the result keys.
#include "cashier/OlderCheckout.h"
#include "CheckoutInputs.h"
#include "platform/base/Pkg.h"

#include <gtest/gtest.h>

namespace {

// The options turn on the points tender at perYuan points to the yuan and leave every other option
// at its default. For example, with 155 points at 100 to the yuan, the points tender can pay at
// most 1.55.
OlderCheckoutOptions PointsAt(int perYuan)
{
    OlderCheckoutOptions options;
    options.common.canJfdx = true;
    options.common.jfdxNum = perYuan;
    return options;
}

}   // namespace

TEST(OlderCheckout, TickingFillsWhatTheOtherFirstPageTendersLeave)
{
    // The typed amounts are entered before the tick, so the filled amount is what remains after
    // them.
    struct Case {
        const char *name;
        CheckoutInput input;
        QList<QPair<PlainTender, const char *>> typed;   // before the tick
        PlainTender ticked;
        const char *filled;
    };
    // Worked cases: 86.5 due with 6.5 typed in bank leaves 80 for cash. With 50 due, 20 in cash
    // and a balance of 80, the card takes the remaining 30. A balance of 30 caps the card at 30 of
    // 86.5. When 20 typed against 10 due already overpays, ticking fills 0.
    const Case cases[] = {
        {"cash takes the rest", Member("SPXF", "86.5", "0"), {{PlainTender::Bank, "6.5"}}, PlainTender::Cash, "80"},
        {"card up to the balance", Member("SPXF", "86.5", "30"), {}, PlainTender::Card, "30"},
        {"card takes the rest below the balance",
         Member("SPXF", "50", "80"),
         {{PlainTender::Cash, "20"}},
         PlainTender::Card,
         "30"},
        {"a negative balance fills nothing", Member("SPXF", "50", "-20"), {}, PlainTender::Card, "0"},
        {"points pay the rest when enough", Member("SPXF", "3", "0", 1000), {}, PlainTender::Points, "3"},
        {"points pay what they are worth, down to the fen",
         Member("SPXF", "3", "0", 155),
         {},
         PlainTender::Points,
         "1.55"},
        {"nothing when the others pay more than due",
         Member("SPXF", "10", "0"),
         {{PlainTender::Cash, "20"}},
         PlainTender::Other,
         "0"},
        {"the coupon waits for its code", Member("SPXF", "10", "0"), {}, PlainTender::Coupon, "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses 100 points to the yuan, and the third argument keeps the member tenders
        // on.
        OlderCheckout model(c.input, PointsAt(100), true);
        for (const auto &[tender, amount] : c.typed)
            model.Type(tender, Money(amount));
        model.Tick(c.ticked, true);
        EXPECT_TRUE(model.Ticked(c.ticked));
        EXPECT_EQ(model.Amount(c.ticked), Money(c.filled));
        // Unticking clears the amount back to an empty Currency, not to the amount that was
        // filled.
        model.Tick(c.ticked, false);
        EXPECT_EQ(model.Amount(c.ticked), Currency());
    }
}

TEST(OlderCheckout, AScanTakesTheWholeAmountAndUnticksWhatItCannotGoWith)
{
    // Page indexes in PageEnabled are 1 plus the scan page, and page 0 holds the plain tenders.
    for (ScanPage page : {ScanPage::Alipay, ScanPage::Weixin}) {
        SCOPED_TRACE(static_cast<int>(page));
        // The member has 40 due, a balance of 100 and 1000 points, so points, cash and card can
        // all be ticked or typed before the scan.
        OlderCheckout model(Member("SPXF", "40", "100", 1000), PointsAt(100), true);
        model.Tick(PlainTender::Points, true);
        model.Type(PlainTender::Cash, Money("5"));
        model.Tick(PlainTender::Card, true);
        // The other scan page is made active first, so that the test can check that activating
        // this page turns the other one off.
        model.SetScan(page == ScanPage::Alipay ? ScanPage::Weixin : ScanPage::Alipay, false, true);
        model.SetScan(page, true, false);
        for (PlainTender tender : {PlainTender::Card, PlainTender::Cash, PlainTender::Points})
            EXPECT_FALSE(model.Ticked(tender));
        EXPECT_FALSE(model.ScanActive(page == ScanPage::Alipay ? ScanPage::Weixin : ScanPage::Alipay));
        EXPECT_EQ(model.ScanAmount(page), Money("40"));
        // The total paid is only the scan's 40: the cash of 5 typed earlier no longer counts.
        EXPECT_EQ(model.GetAllAmt(), Money("40"));
        EXPECT_TRUE(model.ScanBoxEnabled(page));
        // While a scan is active, the page of plain tenders is disabled.
        EXPECT_FALSE(model.PageEnabled(0));
        EXPECT_TRUE(model.PageEnabled(1 + static_cast<int>(page)));
        // Turning the scan off takes two steps here. The first only disables the scan box, and the
        // second clears the amount and enables page 0 again.
        model.SetScan(page, false, true);
        EXPECT_FALSE(model.ScanBoxEnabled(page));
        model.SetScan(page, false, false);
        EXPECT_EQ(model.ScanAmount(page), Currency());
        EXPECT_TRUE(model.PageEnabled(0));
    }
}

// Each password option applies only to its own operation and tender. For example, the goods option
// does nothing for a quick consumption, and the top-up option shows the panel only in the short
// dialog.
TEST(OlderCheckout, PasswordPanelByOperationAndTicks)
{
    struct Case {
        const char *name;
        const char *callType;
        const char *option;
        PlainTender ticked;
        bool memberTenders;
        bool shown;
    };
    const Case cases[] = {
        {"quick consumption by card", "KSXF", "FastCostPass", PlainTender::Card, true, true},
        {"quick consumption in cash", "KSXF", "FastCostPass", PlainTender::Cash, true, false},
        {"goods consumption by card", "SPXF", "GoodsCostPass", PlainTender::Card, true, true},
        {"goods option for quick consumption", "KSXF", "GoodsCostPass", PlainTender::Card, true, false},
        {"count top-up by card", "JCCZ", "JCCZPass", PlainTender::Card, true, true},
        {"points for any operation", "CZCZ", "JFDXPass", PlainTender::Points, true, true},
        {"top-up in the short dialog", "CZCZ", "CZCZPass", PlainTender::Cash, false, true},
        {"top-up option in the full dialog", "CZCZ", "CZCZPass", PlainTender::Card, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OlderCheckoutOptions options = PointsAt(100);
        const QString option = QLatin1String(c.option);
        // Only the flag whose name matches the case's option is set, so exactly one password
        // option is on in each case.
        options.common.fastCostPass = option == QLatin1String("FastCostPass");
        options.common.goodsCostPass = option == QLatin1String("GoodsCostPass");
        options.jcczPass = option == QLatin1String("JCCZPass");
        options.jfdxPass = option == QLatin1String("JFDXPass");
        options.czczPass = option == QLatin1String("CZCZPass");
        OlderCheckout model(Member(c.callType, "10", "100", 5000), options, c.memberTenders);
        // Before any tick, the panel shows only for a case that would show it and runs without
        // member tenders; with member tenders it waits for a matching tender to be ticked.
        EXPECT_EQ(model.PasswordShown(), c.shown && !c.memberTenders);
        model.Tick(c.ticked, true);
        EXPECT_EQ(model.PasswordShown(), c.shown);
    }
}

// The cases follow the order in which the checks run, and each case breaks only the check named in
// it.
TEST(OlderCheckout, OkChecksInTheirOrder)
{
    struct Case {
        const char *name;
        QList<QPair<PlainTender, const char *>> typed;
        bool canTouZhi;
        QString refusal;
    };
    // Every case has 50 due, a balance of 30 and 300 points, worth 3 at 100 to the yuan. 49.99 is
    // short of 50; a card amount of 30.01 is over the balance unless overdraft is allowed; points
    // of 3.01 are over the member's 3; bank 60 plus cash 5 pays 65, so the change of 15 is more
    // than the cash of 5; card 30 plus cash 30 pays 60, and the change of 10 can come out of the
    // cash of 30.
    const Case cases[] = {
        {"short", {{PlainTender::Cash, "49.99"}}, false, CheckoutText::ShortPayment},
        {"card over the balance",
         {{PlainTender::Card, "30.01"}, {PlainTender::Cash, "20"}},
         false,
         CheckoutText::NoBalance},
        {"overdraft allowed", {{PlainTender::Card, "50"}}, true, {}},
        {"points over the member's",
         {{PlainTender::Points, "3.01"}, {PlainTender::Cash, "47"}},
         false,
         CheckoutText::NoPoints},
        {"change above the cash",
         {{PlainTender::Bank, "60"}, {PlainTender::Cash, "5"}},
         false,
         CheckoutText::ChangeAboveCash},
        {"change from the cash", {{PlainTender::Card, "30"}, {PlainTender::Cash, "30"}}, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OlderCheckoutOptions options = PointsAt(100);
        options.common.canTouZhi = c.canTouZhi;
        OlderCheckout model(Member("SPXF", "50", "30", 300), options, true);
        for (const auto &[tender, amount] : c.typed)
            model.Type(tender, Money(amount));
        // An empty refusal means the payment is accepted, so the expected text for an accepted
        // case is an empty QString.
        const auto refusal = model.CheckPayment();
        EXPECT_EQ(refusal ? refusal->text : QString(), c.refusal);
    }
}

TEST(OlderCheckout, DueRoundedForTheFullDialogAndKeysWritten)
{
    OlderCheckoutOptions options = PointsAt(100);
    // With this rounding option, 12.5 goes down to 12 and 13.5 goes up to 14, each to the even
    // yuan. A CZCZ operation and the short dialog (third argument false) keep 12.5 unrounded.
    options.common.costDecimal = QStringLiteral("四舍五入到元");
    EXPECT_EQ(OlderCheckout(Member("SPXF", "12.5", "0"), options, true).Due(), Money("12"));
    EXPECT_EQ(OlderCheckout(Member("SPXF", "13.5", "0"), options, true).Due(), Money("14"));
    EXPECT_EQ(OlderCheckout(Member("CZCZ", "12.5", "0"), options, true).Due(), Money("12.5"));
    EXPECT_EQ(OlderCheckout(Member("SPXF", "12.5", "0"), options, false).Due(), Money("12.5"));

    // Both keys start with non-zero values, so the test can show that ResetKeys and WriteResult
    // set them to 0.
    Pkg param;
    param.Insert(QStringLiteral("PAVLENCOST"), 9.0);
    param.Insert(QStringLiteral("COUPONCOST"), 5.0);
    OlderCheckout model(Member("SPXF", "86.5", "0", 1000), PointsAt(100), true);
    model.ResetKeys(param);
    EXPECT_EQ(param.GetFloat(QStringLiteral("COUPONCOST")), 0.0);
    // 1.5 yuan of points at 100 to the yuan writes COSTJF 150. With 100 in cash, 101.5 is paid
    // against 86.5 due, leaving change of 15.
    model.Type(PlainTender::Points, Money("1.5"));
    model.Type(PlainTender::Cash, Money("100"));
    model.WriteResult(param, QStringLiteral("6222"), QStringLiteral("备注"), QStringLiteral("C9"));
    EXPECT_EQ(param.GetFloat(QStringLiteral("ZHAOLING")), 15.0);
    EXPECT_EQ(param.GetInteger(QStringLiteral("COSTJF")), 150);
    // No bank or coupon amount was typed, and the test expects BANKNO and COUPONCODE to stay empty
    // even though "6222" and "C9" are passed in.
    EXPECT_EQ(param.GetString(QStringLiteral("BANKNO")), QString());
    EXPECT_EQ(param.GetString(QStringLiteral("COUPONCODE")), QString());
    EXPECT_EQ(param.GetFloat(QStringLiteral("PAVLENCOST")), 0.0);
    EXPECT_EQ(model.ChangeLabel(), QStringLiteral("15元（合计支付金额101.5元）"));

    // After an Alipay scan, the scan result puts the whole 86.5 in ALIPAYCOST, zeroes cash, WeChat
    // Pay and points, and writes the trade number.
    model.SetScan(ScanPage::Alipay, true, false);
    model.WriteScanResult(param, ScanPage::Alipay, QStringLiteral("T1"));
    EXPECT_EQ(param.GetFloat(QStringLiteral("ALIPAYCOST")), 86.5);
    EXPECT_EQ(param.GetFloat(QStringLiteral("CASHCOST")), 0.0);
    EXPECT_EQ(param.GetFloat(QStringLiteral("WXPAYCOST")), 0.0);
    EXPECT_EQ(param.GetInteger(QStringLiteral("COSTJF")), 0);
    EXPECT_EQ(param.GetString(QStringLiteral("TRADENO")), QStringLiteral("T1"));
}
