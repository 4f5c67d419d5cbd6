// The saving procedures take only money that pays and refuse no real sale:
// scanned tenders (personal mode, one trade number per bill), overdrawn
// members, coupons, paid against due, amounts of at most two decimals,
// repeats and bill IDs, called directly as a faulty client would.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/ConsumptionRoutines.h"
#include "database/MemberImportRoutines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include "RefusedCalls.h"

#include <gtest/gtest.h>

namespace {

// ID, member, shop, operator, salesmen, amount, remark, checkout amount,
// card, points money, points, cash, bank, bank number, other, other remark,
// change, trade number, Alipay, WeChat Pay, coupon code, coupon, Pavlen.
QString Sale(const char *arguments)
{
    // Appends the caller's argument text unchanged after the procedure name, so any quote inside a
    // value must already be doubled by the caller. The arguments are positional, in the order of
    // the list above, and many cases pass only a leading part of that list.
    return QStringLiteral("exec PRO_SAVECOSTAMT ") + QString::fromUtf8(arguments);
}

// ID, member, shop, operator, total, gift, paid, remark, checkout amount,
// cash, bank, bank number, other, other remark, change, trade number,
// Alipay, WeChat Pay, salesmen, Pavlen.
QString TopUp(const char *arguments)
{
    // Builds the top-up call the same way as Sale, with the arguments taken positionally in the
    // order of the list above.
    return QStringLiteral("exec PRO_SAVECHARGEAMT ") + QString::fromUtf8(arguments);
}

// ID, member, shop, operator, goods, rule, due, units, counts, remark,
// checkout amount, card, points money, cash, bank, bank number, other, other
// remark, change, trade number, Alipay, WeChat Pay, salesmen, Pavlen, end
// date, points, coupon code, coupon.
QString CountTopUp(const char *arguments)
{
    // Builds the count top-up call the same way as Sale, with the arguments taken positionally in
    // the order of the list above.
    return QStringLiteral("exec PRO_SAVECHARGEJC ") + QString::fromUtf8(arguments);
}

// Builds a goods sale whose detail is passed as an insert statement inside a quoted argument, so
// its own quotes are doubled. The statement holds one line of g1: 3 units at 10.01 make 30.03. The
// placeholder %1 is both the bill ID and the line ID's prefix, as in "D3" and "D3-1". The amount
// goes in as %2 and the rest of the checkout arguments as %3, both unchanged.
QString GoodsSale(const char *id, const char *amount, const char *checkout)
{
    return QStringLiteral("exec PRO_SAVECOSTGOODSAMT '%1','M1','-1','-1','',' insert into T_L_COSTD(ID, MID, "
                          "T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) values(''%1-1'',''%1'',''g1'',10.01,1,"
                          "3,10.01,30.03)',%2,'',%3")
        .arg(QLatin1String(id), QLatin1String(amount), QLatin1String(checkout));
}

// Each test gets the base fixture's database plus the members, goods, coupons and scanned payment
// rows seeded in SetUp. Tests then call the saving procedures directly on the one connection that
// Db returns.
class SavingRulesTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        // The base setup runs first, so the database and connection exist before any rows are
        // seeded.
        ShopDatabaseTest::SetUp();
        // One batch seeds level lv at rate 0.85, M1 with balance 100 and 100 points, and M2
        // overdrawn at -50 with -10 points. It turns points paying on at 100 per yuan, stocks 10
        // of g1 in shop -1, and adds count goods j1 with rule r1 (10 uses for 100). It also adds
        // coupons CP3 and CP4 of the 5 type and CP9 of the 50 type. The scanned payments are
        // Alipay TA 15, TB 40 and refunded TR 10, WeChat Pay TW 20, and Pavlen TP 70 and TQ 5.
        Db().execute(QStringLiteral(
            "insert into T_L_CLIENTLEVEL(ID, NAME, NOTCHARGE, JFCOST, JFGET, DISCRATE) values('lv', 'gold', 0, 10, 1, "
            "0.85) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('M1', '001', 'Ann', 100, 100, "
            "'lv') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('M2', '002', 'Bo', -50, -10, "
            "'lv') "
            "update T_F_ACCOPT set VALUE='100' where NAME='JFDXNUM' "
            "update T_F_ACCOPT set VALUE='1' where NAME='CANJFDX' "
            "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'Tea') "
            "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('-1', 'g1', 10) "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('j1', 'XC', N'洗车') "
            "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('r1', 'j1', N'10次卡', 100, 10) "
            "insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT) values('C5', N'五元券', 5, 5) "
            "insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT) values('C50', N'五十元券', 50, 50) "
            "insert into T_L_COUPON(T_L_COUPON_TYPE_ID, CODE, ISSEND, CREATEDATE) values('C5', 'CP3', 1, getdate()) "
            "insert into T_L_COUPON(T_L_COUPON_TYPE_ID, CODE, ISSEND, CREATEDATE) values('C5', 'CP4', 1, getdate()) "
            "insert into T_L_COUPON(T_L_COUPON_TYPE_ID, CODE, ISSEND, CREATEDATE) values('C50', 'CP9', 1, getdate()) "
            "insert into T_L_ALIPAY(out_trade_no, total_amount) values('TA', 15) "
            "insert into T_L_ALIPAY(out_trade_no, total_amount) values('TB', 40) "
            "insert into T_L_ALIPAY(out_trade_no, total_amount, IsReturn) values('TR', 10, 1) "
            "insert into T_L_WXPAY(out_trade_no, total_fee) values('TW', 20) "
            "insert into T_L_PAVLENPAY(ID, out_trade_no, total_fee) values('p1', 'TP', 70) "
            "insert into T_L_PAVLENPAY(ID, out_trade_no, total_fee) values('p2', 'TQ', 5)"));
    }

    // Every helper and call in these tests goes through this one connection, so an option set by
    // SetOption is in force for the next procedure call.
    SqlConnection &Db() { return MainConn->Direct(); }

    // Only changes an option row that already exists; an unknown name updates nothing. Values are
    // bound as parameters and passed as UTF-8, so option values in Chinese arrive intact.
    void SetOption(const char *name, const char *value)
    {
        Db().execute(QStringLiteral("update T_F_ACCOPT set VALUE=:v where NAME=:n"),
                     {{QStringLiteral("v"), QString::fromUtf8(value)}, {QStringLiteral("n"), QLatin1String(name)}});
    }

    QString Member(const char *id)
    {
        // The expected strings, such as "130 102 | ", show the shape: the two fields separated by
        // a space, and the row closed by " | ".
        return RowsText(QStringLiteral("select AMT, JF from T_L_CLIENT where ID='%1'").arg(QLatin1String(id)));
    }

    // Every row a save writes or reads as money held or counted.
    QString State()
    {
        // Each query is ordered, so two snapshots are equal only when no row these tables hold has
        // changed. The refusal tests rely on this to show that a refused call left nothing behind.
        return RowsText(
            {QStringLiteral("select ID, AMT, JF, isnull(COSTTIMES,0) from T_L_CLIENT order by ID"),
             QStringLiteral("select ID, AMT, ACTUALAMT, TRADENO, T_L_YEWUYUAN_ID from T_L_COST order by ID"),
             QStringLiteral("select ID, AMT, TRADENO, T_L_YEWUYUAN_ID from T_L_CHARGE order by ID"),
             QStringLiteral("select BILLID, PAYTYPE, AMT from T_D_COSTCASH order by BILLID, PAYTYPE"),
             QStringLiteral("select ID, JF from T_L_JF order by ID"),
             QStringLiteral("select CODE, isnull(ISUSED,0) from T_L_COUPON order by CODE"),
             QStringLiteral("select QTY from T_L_STOCK"),
             QStringLiteral("select T_L_CLIENT_ID, TIMES, ENDDATE from T_L_JC_LAST order by ID")});
    }
};

// Real sales, each saved with the member's exact balance and points after it.
TEST_F(SavingRulesTest, RealSalesAreSavedWithExactBalancesAndPoints)
{
    // The cases run in order on one database, so each expected row includes every earlier case for
    // that member. M1's balance goes 100, then 130 after the WeChat Pay top-up, and later 117.7
    // after the card sale of 12.3. M2's cash top-up of 20 takes -50 to -30, and its cash sale of
    // 30 moves the points from -10 to -7.
    const struct {
        const char *what;
        QString call;
        const char *member;
        const char *after;   // AMT JF
    } cases[] = {
        {"a personal Alipay sale, no trade number",
         Sale("'PA1','M1','-1','-1','',20,'',20,0,0,0,0,0,'',0,'',0,'',20,0,'',0,0"), "M1", "100 102 | "},
        {"a personal WeChat Pay top-up", TopUp("'PW1','M1','-1','-1',30,0,30,'',30,0,0,'',0,'',0,'',0,30,'',0"), "M1",
         "130 102 | "},
        {"personal Alipay 30 and a Pavlen scan of 70 on one trade number",
         Sale("'PX1','M1','-1','-1','',100,'',100,0,0,0,0,0,'',0,'',0,'TP',30,0,'',0,70"), "M1", "130 112 | "},
        {"an Alipay payment larger than its tender",
         Sale("'PB1','M1','-1','-1','',30,'',30,0,0,0,0,0,'',0,'',0,'TB',30,0,'',0,0"), "M1", "130 115 | "},
        {"a cash top-up of an overdrawn card", TopUp("'OD1','M2','-1','-1',20,0,20,'',20,20,0,'',0,'',0"), "M2",
         "-30 -10 | "},
        {"a cash sale earning points below zero", Sale("'OD2','M2','-1','-1','',30,'',30,0,0,0,30,0,'',0,'',0"), "M2",
         "-30 -7 | "},
        {"a 5-yuan coupon paying 5", Sale("'CO1','M1','-1','-1','',100,'',100,0,0,0,95,0,'',0,'',0,'',0,0,'CP3',5,0"),
         "M1", "130 124 | "},
        {"quotes everywhere",
         Sale("'Q''1','M1','-1','-1','O''Brien',12.3,'x''; drop table T_L_CLIENT --',12.3,12.3,0,0,0,0,'',0,'',0"),
         "M1", "117.7 125 | "},
    };
    // Every case must save; if a check fails, the case's description is printed with it.
    for (const auto &c : cases) {
        // An empty expected refusal means the call has to save.
        ExpectSavedOrRefused(Db(), c.call, {});
        EXPECT_EQ(Member(c.member).toStdString(), c.after) << c.what;
    }
    // Both scanned tenders of PX1 are recorded under the bill's one trade number, TP.
    EXPECT_EQ(RowsText(QStringLiteral("select PAYTYPE, AMT, REMARK from T_D_COSTCASH where BILLID='PX1' order by "
                                      "PAYTYPE"))
                  .toStdString(),
              "ALIPAY 30 TP | PAVLEN 70 TP | ");
    // The coupon sale marks CP3 as used, so the same code cannot pay again.
    EXPECT_EQ(Scalar(QStringLiteral("select isnull(ISUSED,0) from T_L_COUPON where CODE='CP3'")), QStringLiteral("1"));
}

// Money that does not pay, refused with the procedure's text, nothing changed.
TEST_F(SavingRulesTest, MoneyThatDoesNotPayIsRefusedAndChangesNothing)
{
    // This saved sale takes WeChat Pay payment TW, so the later top-up R8 that names TW finds it
    // held by another bill.
    Db().execute(Sale("'USED','M1','-1','-1','',20,'',20,0,0,0,0,0,'',0,'',0,'TW',0,20,'',0,0"));
    // This cash top-up holds bill ID PW0, so case PW0 is a sale under an ID already taken.
    Db().execute(TopUp("'PW0','M1','-1','-1',10,0,10,'',10,10,0,'',0,'',0"));
    // Each call must fail with the given text, and the State snapshot must be equal before and
    // after it. Examples: R7 tenders 16 against TA's payment of 15; D1 credits 1000 for a checkout
    // of 10; F1 pays 9.996 by card, which has more than two decimals.
    ExpectEachRefused(
        Db(),
        {
            {"a Pavlen tender without a trade number",
             Sale("'R1','M1','-1','-1','',20,'',20,0,0,0,0,0,'',0,'',0,'',0,0,'',0,20"), PayWindowText::NoPayment},
            {"Alipay with its row and WeChat Pay beside it",
             Sale("'R2','M1','-1','-1','',30,'',30,0,0,0,0,0,'',0,'',0,'TA',15,15,'',0,0"), PayWindowText::TwoWallets},
            {"a Pavlen tender riding on Alipay's trade number",
             Sale("'R3','M1','-1','-1','',30,'',30,0,0,0,0,0,'',0,'',0,'TA',15,0,'',0,15"), PayWindowText::NoPayment},
            {"Alipay riding on Pavlen's trade number",
             Sale("'R4','M1','-1','-1','',5,'',5,0,0,0,0,0,'',0,'',0,'TQ',5,0,'',0,0"), PayWindowText::OtherAmount},
            {"a trade number without a payment",
             Sale("'R5','M1','-1','-1','',15,'',15,0,0,0,0,0,'',0,'',0,'NONE',15,0,'',0,0"), PayWindowText::NoPayment},
            {"a refunded payment", Sale("'R6','M1','-1','-1','',10,'',10,0,0,0,0,0,'',0,'',0,'TR',10,0,'',0,0"),
             PayWindowText::Refunded},
            {"a payment smaller than its tender",
             Sale("'R7','M1','-1','-1','',16,'',16,0,0,0,0,0,'',0,'',0,'TA',16,0,'',0,0"), PayWindowText::OtherAmount},
            {"a payment another bill carries", TopUp("'R8','M1','-1','-1',20,0,20,'',20,0,0,'',0,'',0,'TW',0,20,'',0"),
             PayWindowText::UsedByAnotherBill},
            {"a trade number on a bill paid in cash",
             Sale("'R9','M1','-1','-1','',15,'',15,0,0,0,15,0,'',0,'',0,'TA',0,0,'',0,0"), PayWindowText::OtherAmount},
            {"a 5-yuan coupon paying 500",
             Sale("'C1','M1','-1','-1','',500,'',500,0,0,0,0,0,'',0,'',0,'',0,0,'CP3',500,0"),
             ConsumptionText::CouponAboveValue},
            {"a coupon above the amount due, cash paid out",
             Sale("'C2','M1','-1','-1','',20,'',20,0,0,0,-10,0,'',0,'',0,'',0,0,'CP9',30,0"),
             ConsumptionText::CouponAboveDue},
            {"a 5-yuan coupon paying a count top-up of 100",
             CountTopUp("'C3','M1','-1','-1','j1','r1',100,1,10,'',100,0,0,0,0,'',0,'',0,'',0,0,'',0,'',0,'CP4',100"),
             ConsumptionText::CouponAboveValue},
            {"a top-up credited 1000 for 10 in cash", TopUp("'D1','M1','-1','-1',1000,0,1000,'',10,10,0,'',0,'',0"),
             ConsumptionText::DueMismatch},
            {"a card charged 100 for a sale of 10", Sale("'D2','M1','-1','-1','',10,'',100,100,0,0,0,0,'',0,'',0"),
             ConsumptionText::DueMismatch},
            {"goods taken with nothing paid", GoodsSale("D3", "30.03", "0,0,0,0,0,0,'',0,'',0"),
             ConsumptionText::DueMismatch},
            {"a count top-up of 100 paid 10",
             CountTopUp("'D4','M1','-1','-1','j1','r1',100,1,10,'',10,0,0,10,0,'',0,'',0"),
             ConsumptionText::DueMismatch},
            {"card 9.996 for a sale of 10", Sale("'F1','M1','-1','-1','',10,'',10,9.996,0,0,0.004,0,'',0,'',0"),
             ConsumptionText::NotANumber},
            {"an amount of 10.00001", Sale("'F2','M1','-1','-1','',10.00001,'',10,0,0,0,10,0,'',0,'',0"),
             ConsumptionText::NotANumber},
            {"a transfer of 0.001", QStringLiteral("exec PRO_SAVEMOVEAMT 'F3','M1','-1','-1',0.001,'M2',''"),
             ConsumptionText::NotANumber},
            {"points of 1.00001", Sale("'F4','M1','-1','-1','',10,'',10,0,0.01,1.00001,9.99,0,'',0,'',0"),
             ConsumptionText::NotANumber},
            {"a sale of -0.01", Sale("'F5','M1','-1','-1','',-0.01,'',-0.01,0,0,0,-0.01,0,'',0,'',0"),
             ConsumptionText::AmountNotPositive},
            {"a top-up of -0.01", TopUp("'F6','M1','-1','-1',-0.01,0,-0.01,'',-0.01,0,0,'',0,'',0.01"),
             ConsumptionText::BelowZeroCharge},
            {"a negative change", Sale("'N1','M1','-1','-1','',10,'',10,0,0,0,5,0,'',0,'',-5"),
             ConsumptionText::ChangeBelowZero},
            {"a card sale lowering an overdrawn balance", Sale("'O1','M2','-1','-1','',10,'',10,10,0,0,0,0,'',0,'',0"),
             ConsumptionText::BalanceTooSmall},
            {"points spent below zero", Sale("'O2','M2','-1','-1','',10,'',10,0,0.01,1,9.99,0,'',0,'',0"),
             ConsumptionText::PointsTooFew},
            {"a bill ID a top-up holds", Sale("'PW0','M1','-1','-1','',10,'',10,0,0,0,10,0,'',0,'',0"),
             ConsumptionText::IdTaken},
            {"a sale in a shop that does not exist",
             Sale("'U1','M1','NOSUCHSHOP','-1','',10,'',10,10,0,0,0,0,'',0,'',0"), ConsumptionText::UnknownShop},
            {"a count top-up in no shop", CountTopUp("'U2','M1','','-1','j1','r1',100,1,10,'',100,0,0,100,0,'',0,'',0"),
             ConsumptionText::UnknownShop},
        },
        [this] { return State(); });
}

// The checkout's own rules for what is due: CHANGEAMT lets the checkout
// amount differ either way, FastZK prices a quick sale at the member's rate
// to the fen, COSTDECIMAL rounds quick and goods sales to the yuan, and a
// refund top-up keeps its change exemption.
TEST_F(SavingRulesTest, TheDueFollowsTheCheckoutsOptions)
{
    // Each case switches on one option just for its own call; the saved cases still change the
    // data that later cases and the final checks see.
    const struct {
        const char *what;
        const char *option;
        const char *value;
        QString call;
        QString refusal;   // empty: saved
    } cases[] = {
        {"a sale of 100 checked out at 90",
         "CHANGEAMT",
         "1",
         Sale("'A1','M1','-1','-1','',100,'',90,0,0,0,90,0,'',0,'',0"),
         {}},
        {"a top-up paid 100 checked out at 110",
         "CHANGEAMT",
         "1",
         TopUp("'A2','M1','-1','-1',100,0,100,'',110,110,0,'',0,'',0"),
         {}},
        {"33.33 at 0.85", "FastZK", "1", Sale("'Z1','M1','-1','-1','',33.33,'',28.33,0,0,0,28.33,0,'',0,'',0"), {}},
        {"33.33 without the rate", "FastZK", "1", Sale("'Z2','M1','-1','-1','',33.33,'',33.33,0,0,0,33.33,0,'',0,'',0"),
         ConsumptionText::RateChanged},
        {"the walk-in customer at no rate",
         "FastZK",
         "1",
         Sale("'Z3','-1','-1','-1','',33.33,'',33.33,0,0,0,33.33,0,'',0,'',0"),
         {}},
        {"12.5 rounded half-even to 12",
         "COSTDECIMAL",
         "四舍五入到元",
         Sale("'Y1','M1','-1','-1','',12.5,'',12,0,0,0,12,0,'',0,'',0"),
         {}},
        {"12.5 not rounded", "COSTDECIMAL", "四舍五入到元",
         Sale("'Y2','M1','-1','-1','',12.5,'',12.5,0,0,0,12.5,0,'',0,'',0"), ConsumptionText::DueMismatch},
        {"goods of 30.03 cut to 30",
         "COSTDECIMAL",
         "抹零到元",
         GoodsSale("Y3", "30.03", "30,0,0,0,30,0,'',0,'',0"),
         {}},
        {"a top-up is never rounded", "COSTDECIMAL", "抹零到元",
         TopUp("'Y4','M1','-1','-1',10.5,0,10.5,'',10,10,0,'',0,'',0"), ConsumptionText::DueMismatch},
        {"a refund top-up paying 30 out as change",
         "CHARGEFUZHI",
         "1",
         TopUp("'X1','M1','-1','-1',-30,0,-30,'',-30,0,0,'',0,'',30"),
         {}},
    };
    for (const auto &c : cases) {
        // Each option is set just before its case's call is made.
        SetOption(c.option, c.value);
        ExpectSavedOrRefused(Db(), c.call, c.refusal);
        // Clearing the option keeps it from reaching the next case, which may test a different
        // option.
        SetOption(c.option, "");
    }
    // The saved bills keep the amount and the checkout amount apart. Z1 is 33.33 × 0.85 = 28.3305,
    // kept as 28.33. Y1 stays 12.5 as its amount but 12 as paid. The refused Z2, Y2 and Y4 leave
    // no rows.
    EXPECT_EQ(RowsText(QStringLiteral("select ID, AMT, ACTUALAMT from T_L_COST order by ID")).toStdString(),
              "A1 100 90 | Y1 12.5 12 | Y3 30.03 30 | Z1 33.33 28.33 | Z3 33.33 33.33 | ");
    // M1's balance moves only through top-ups, since the saved sales were paid in cash. It goes
    // 100 + 100 from A2 − 30 from the refund top-up X1 = 170.
    EXPECT_EQ(Member("M1").toStdString(), "170 115 | ");
    // The level's rate changed between the checkout and the save.
    SetOption("FastZK", "1");
    // With the rate now 0.8, 33.33 is due at 26.66 (33.33 × 0.8 = 26.664). The 28.33 the checkout
    // sends no longer matches.
    Db().execute(QStringLiteral("update T_L_CLIENTLEVEL set DISCRATE=0.8 where ID='lv'"));
    ExpectSavedOrRefused(Db(), Sale("'Z4','M1','-1','-1','',33.33,'',28.33,0,0,0,28.33,0,'',0,'',0"),
                         ConsumptionText::RateChanged);
}

// The member's running consumption total is as exact as the balance beside
// it, through sales and a cancelled one.
TEST_F(SavingRulesTest, TheConsumptionTotalKeepsNoResidue)
{
    // Two cash sales of 0.1 and 0.2 must add up to exactly 0.3. A binary floating total would come
    // to 0.30000000000000004.
    Db().execute(Sale("'T1','M1','-1','-1','',0.1,'',0.1,0,0,0,0.1,0,'',0,'',0"));
    Db().execute(Sale("'T2','M1','-1','-1','',0.2,'',0.2,0,0,0,0.2,0,'',0,'',0"));
    EXPECT_EQ(Scalar(QStringLiteral("select COSTAMT from T_L_CLIENT where ID='M1'")), QStringLiteral("0.3"));
    // The Alipay row gets an ID here so that the delete procedure below can name it.
    Db().execute(QStringLiteral("insert into T_L_ALIPAY(ID, out_trade_no, total_amount) values('a7', 'T7', 0.7)"));
    // Sale T3 adds 0.7 to the total through payment T7, which is the only tender.
    Db().execute(Sale("'T3','M1','-1','-1','',0.7,'',0.7,0,0,0,0,0,'',0,'',0,'T7',0.7,0,'',0,0"));
    // The payment is marked refunded before its delete procedure runs, in the same batch.
    Db().execute(
        QStringLiteral("update T_L_ALIPAY set IsReturn=1 where ID='a7' exec PRO_DELETE_RPT_ALIPAY_DETAIL 'a7'"));
    // After the cancellation the total is back at exactly 0.3, so exactly 0.7 was removed.
    EXPECT_EQ(Scalar(QStringLiteral("select COSTAMT from T_L_CLIENT where ID='M1'")), QStringLiteral("0.3"));
}

// Points pay only under CANJFDX 1 and JFDXNUM above 0, in every checkout
// that takes them; the points exchange spends points but is no tender.
TEST_F(SavingRulesTest, PointsPayOnlyWhereTheShopSwitchedThemOn)
{
    // Pays 1.5 with 150 points (at 100 points per yuan) and 8.5 in cash, for a due of 10.
    const QString pointsSale = Sale("'P1','M1','-1','-1','',10,'',10,0,1.5,150,8.5,0,'',0,'',0");
    // Pays for goods of 30.03 with 1 yuan of points worth 100 points and 29.03 in cash.
    const QString pointsGoods = GoodsSale("P2", "30.03", "30.03,0,1,100,29.03,0,'',0,'',0");
    // A count top-up of 100 paid with 1 yuan of points and 99 in cash. The last argument gives the
    // 100 points spent.
    const QString pointsCounts = CountTopUp(
        "'P3','M1','-1','-1','j1','r1',100,1,10,'',100,0,1,99,0,'',0,'',0,'',0,0,'',0,'',100");
    // Exchanges 10 points for one g1 at the goods' exchange price of 10. No money tender is
    // involved.
    const QString exchange = QStringLiteral(
        "exec PRO_SAVEJFDH 'P4','M1','-1','-1',' insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF) "
        "values(''P4-1'',''P4'',''g1'',10,1,10)',10,''");
    // The refused rows come first while M1 still has 1000 points. The exchange is saved even with
    // CANJFDX at 0, showing that this switch does not govern it.
    const struct {
        const char *canJfdx;
        const char *perYuan;
        QString call;
        QString refusal;   // empty: saved
    } cases[] = {
        {"0", "100", pointsSale, ConsumptionText::PointsTenderOff},
        {"0", "100", pointsGoods, ConsumptionText::PointsTenderOff},
        {"0", "100", pointsCounts, ConsumptionText::PointsTenderOff},
        {"1", "0", pointsSale, ConsumptionText::PointsMismatch},
        {"0", "100", exchange, {}},
        {"1", "100", pointsSale, {}},
        {"1", "100", pointsGoods, {}},
        {"1", "100", pointsCounts, {}},
    };
    // M1 gets enough points for every case, and g1 is set to earn points and to be exchangeable at
    // 10.
    Db().execute(QStringLiteral("update T_L_CLIENT set JF=1000 where ID='M1' update T_L_GOODS set CANJF=1, DHJF=10 "
                                "where ID='g1'"));
    for (const auto &c : cases) {
        // A failure message names the call that was being saved.
        SCOPED_TRACE(c.call.toStdString());
        SetOption("CANJFDX", c.canJfdx);
        SetOption("JFDXNUM", c.perYuan);
        // Each refused case must leave the snapshot exactly as it was before the call.
        const QString before = State();
        ExpectSavedOrRefused(Db(), c.call, c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(State().toStdString(), before.toStdString());
        }
    }
    // 150, 100 and 100 points spent, 10 exchanged, 2 earned on the goods.
    EXPECT_EQ(Member("M1").toStdString(), "100 642 | ");
}

// A repeat is answered only when everything it would store is stored:
// salesmen, end dates, line prices and line salesmen count, the remark not.
TEST_F(SavingRulesTest, ARepeatWithOtherSalesmenOrEndDateIsRefused)
{
    // The goods sale's single line has its salesman at %1, so the repeat and the other version
    // differ only there.
    const QString goods = QStringLiteral(
        "exec PRO_SAVECOSTGOODSAMT 'G1','M1','-1','-1','',' insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, "
        "DISCRATE, QTY, PRICE, AMT, T_L_YEWUYUAN_ID, T_L_YEWUYUAN_NAME) values(''G1-1'',''G1'',''g1'',10,1,1,10,10,"
        "''%1'',''n'')',10,'',10,0,0,0,10,0,'',0,'',0");
    // For each bill: the first save stores it, the repeat with only the remark changed must still
    // be answered, and the version that differs in what it stores must be refused as IdTaken.
    const struct {
        QString saved;
        QString again;   // the same with the remark changed: answered
        QString other;
    } cases[] = {
        {Sale("'S1','M1','-1','-1','e1',10,'a',10,0,0,0,10,0,'',0,'',0"),
         Sale("'S1','M1','-1','-1','e1',10,'b',10,0,0,0,10,0,'',0,'',0"),
         Sale("'S1','M1','-1','-1','e2',10,'a',10,0,0,0,10,0,'',0,'',0")},
        {TopUp("'S2','M1','-1','-1',10,0,10,'a',10,10,0,'',0,'',0,'',0,0,'e1',0"),
         TopUp("'S2','M1','-1','-1',10,0,10,'b',10,10,0,'',0,'',0,'',0,0,'e1',0"),
         TopUp("'S2','M1','-1','-1',10,0,10,'a',10,10,0,'',0,'',0,'',0,0,'e2',0")},
        {CountTopUp("'S3','M1','-1','-1','j1','r1',100,1,10,'a',100,0,0,100,0,'',0,'',0,'',0,0,'',0,'2030-01-01'"),
         CountTopUp("'S3','M1','-1','-1','j1','r1',100,1,10,'b',100,0,0,100,0,'',0,'',0,'',0,0,'',0,'2030-01-01'"),
         CountTopUp("'S3','M1','-1','-1','j1','r1',100,1,10,'a',100,0,0,100,0,'',0,'',0,'',0,0,'',0,'2031-01-01'")},
        {QStringLiteral("exec PRO_SAVECOSTJC 'S4','M1','-1','-1','e1','j1',1,'a'"),
         QStringLiteral("exec PRO_SAVECOSTJC 'S4','M1','-1','-1','e1','j1',1,'b'"),
         QStringLiteral("exec PRO_SAVECOSTJC 'S4','M1','-1','-1','e2','j1',1,'a'")},
        {goods.arg(QStringLiteral("e1")), goods.arg(QStringLiteral("e1")), goods.arg(QStringLiteral("e2"))},
    };
    for (const auto &c : cases) {
        ExpectSavedOrRefused(Db(), c.saved, {});
        // Snapshot taken after the first save, used below as the baseline.
        const QString after = State();
        ExpectSavedOrRefused(Db(), c.again, {});
        ExpectSavedOrRefused(Db(), c.other, ConsumptionText::IdTaken);
        // The state must still equal the first save, which shows that neither the answered repeat
        // nor the refused one wrote anything.
        EXPECT_EQ(State().toStdString(), after.toStdString()) << c.other.toStdString();
    }
}

// The import's balances: only for the member the same batch has just
// inserted, as its openings, through the member ledger with their records.
TEST_F(SavingRulesTest, ImportedBalancesGoOnlyToTheMemberTheImportJustMade)
{
    // The refusal text for an import naming a member that the batch did not just insert.
    const QString notNew = MemberImportText::NotNew;
    // Builds an insert whose ID and code are both the given id, with a trailing space so that an
    // import call can be appended in the same batch.
    const auto insert = [](const char *id) {
        return QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME) values('%1', '%1', 'n') ").arg(QLatin1String(id));
    };
    // A member made earlier, then the operation log written, as a form does.
    Db().execute(insert("old") + QStringLiteral("insert into T_L_LOG(ID, LOGTYPE, DESCRIPTION) values('l1', 1, 'x')"));
    // Each call is one batch: a member insert followed by the import. The last case sends the
    // import alone.
    const struct {
        const char *what;
        QString call;
        QString refusal;
    } cases[] = {
        {"a member made earlier with nothing held", QStringLiteral("exec PRO_IMPORTCLIENTAMT 'old', 5, 1"), notNew},
        {"another member than the one just made", insert("n1") + QStringLiteral("exec PRO_IMPORTCLIENTAMT 'old', 5, 1"),
         notNew},
        {"the walk-in member", insert("n2") + QStringLiteral("exec PRO_IMPORTCLIENTAMT '-1', 5, 1"), notNew},
        {"an amount of 10.00001", insert("n3") + QStringLiteral("exec PRO_IMPORTCLIENTAMT 'n3', 10.00001, 1"),
         ConsumptionText::NotANumber},
        {"the member just made", insert("n4") + QStringLiteral("exec PRO_IMPORTCLIENTAMT 'n4', 12.34, 7"), {}},
        {"the same member again", QStringLiteral("exec PRO_IMPORTCLIENTAMT 'n4', 1, 1"), notNew},
    };
    for (const auto &c : cases)
        ExpectSavedOrRefused(Db(), c.call, c.refusal);
    // Only n4 and old appear in the result. The refused batches for n1, n2 and n3 left no member
    // row, and old still holds zeros. For n4, the opening amount and points equal its balance and
    // points.
    EXPECT_EQ(RowsText(QStringLiteral("select ID, AMT, JF, STARTAMT, STARTJF from T_L_CLIENT where ID in ('old', "
                                      "'n1', 'n2', 'n3', 'n4') order by ID"))
                  .toStdString(),
              "n4 12.34 7 12.34 7 | old 0 0 0 0 | ");
    // The import writes one points ledger row, for n4, holding its 7 opening points.
    EXPECT_EQ(RowsText(QStringLiteral("select T_L_CLIENT_ID, JFTYPE, JF from T_L_JF")).toStdString(),
              "n4 期初积分 7 | ");
    // The opening balance of 12.34 is recorded once, for n4 only.
    EXPECT_EQ(RowsText(QStringLiteral("select T_L_CLIENT_ID, AMT from T_L_STARTAMT")).toStdString(), "n4 12.34 | ");
}

}   // namespace

// 会员卡余额为0不允许消费: goods and quick consumption refuse a named member
// whose balance is not above 0, whatever he pays with; the walk-in customer,
// a member with a balance and a count use are served, and nothing is
// refused with the option off.
TEST_F(SavingRulesTest, WithZeroNoCostAMemberWithoutBalanceBuysNothing)
{
    // M0 has a balance of 0 but holds 2 uses of count goods j1, so a count use is open to it.
    Db().execute(
        QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('M0', "
                       "'000', 'Zed', 0, 0, 'lv') "
                       "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('jm0', 'M0', "
                       "'j1', 2)"));
    // The option stays on for every case below and is switched off only for the final call.
    SetOption("ZERONOCOST", "1");
    // The refusal text expected for a named member whose balance is not above 0.
    const QString zero = ConsumptionText::ZeroBalance;
    // M2 is refused even though its cash pays the whole bill, because its balance is -30. The
    // walk-in customer, M1 and a count use all save.
    const struct {
        const char *what;
        QString call;
        QString refusal;
    } cases[] = {
        {"a cash quick sale of a member at 0", Sale("'Z1','M0','-1','-1','',10,'',10,0,0,0,10,0,'',0,'',0"), zero},
        {"a cash quick sale of an overdrawn member", Sale("'Z2','M2','-1','-1','',10,'',10,0,0,0,10,0,'',0,'',0"),
         zero},
        {"a cash goods sale of a member at 0",
         QStringLiteral("exec PRO_SAVECOSTGOODSAMT 'Z3','M0','-1','-1','',' insert into T_L_COSTD(ID, MID, "
                        "T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) values(''Z3-1'',''Z3'',''g1'',10,1,1,10,"
                        "10)',10,'',10,0,0,0,10,0,'',0,'',0"),
         zero},
        {"a walk-in cash sale", Sale("'Z4','-1','-1','-1','',10,'',10,0,0,0,10,0,'',0,'',0"), {}},
        {"a cash sale of a member with a balance", Sale("'Z5','M1','-1','-1','',10,'',10,0,0,0,10,0,'',0,'',0"), {}},
        {"a count use of a member at 0", QStringLiteral("exec PRO_SAVECOSTJC 'Z6','M0','-1','-1','','j1',1,''"), {}},
    };
    for (const auto &c : cases) {
        // Each refused case must leave the snapshot just as it was before the call.
        const QString before = State();
        ExpectSavedOrRefused(Db(), c.call, c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(State().toStdString(), before.toStdString()) << c.what;
        }
    }
    // With the option set to 0, the same member at 0 can buy for cash again.
    SetOption("ZERONOCOST", "0");
    ExpectSavedOrRefused(Db(), Sale("'Z7','M0','-1','-1','',10,'',10,0,0,0,10,0,'',0,'',0"), {});
}
