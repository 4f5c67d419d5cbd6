// The cancellation of a refunded scanned payment's bill on the shipped
// database: each bill kind a scan pays, saved through its real procedure and
// cancelled, leaves member, stock, counts, coupon, ledger and desk as before
// the sale; what refuses the cancel refuses it before any change.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/BillReversalRoutines.h"
#include "database/PayWindowRoutines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include "RefusedCalls.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace {

// Fixture for every test below. It seeds one shop s1 and member c1 with balance 50, 100 points and
// level lv. It adds goods g1 with 10 in stock, service svc and coupon OK1. Count balances b1 (5 of
// j1) and b2 (2 of j2) are added, with package p1 giving 5 of j1 and 3 of j2. Last comes timed
// session t1, opened 90 minutes before now.
class BillReversalTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        // The base fixture runs first so the shipped database exists before anything is seeded
        // into it.
        ShopDatabaseTest::SetUp();
        // A single batch of statements. The two T_F_ACCOPT updates change option rows in place, so
        // they rely on the shipped database already holding rows named JFDXNUM and CANJFDX.
        Db().execute(QStringLiteral(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'one') "
            "insert into T_L_CLIENTLEVEL(ID, NAME, NOTCHARGE, JFCOST, JFGET) values('lv', 'gold', 0, 10, 1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('c1', '001', 'Ann', 50, 100, "
            "'lv') "
            "update T_F_ACCOPT set VALUE='100' where NAME='JFDXNUM' "
            "update T_F_ACCOPT set VALUE='1' where NAME='CANJFDX' "
            "insert into T_L_GOODS(ID, CODE, NAME, CANJF, DHJF) values('g1', 'G1', 'Tea', 1, 20) "
            "insert into T_L_GOODS(ID, CODE, NAME, SERVICE) values('svc', 'S1', 'Wash', 1) "
            "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('s1', 'g1', 10) "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('j1', 'XC', N'洗车') "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('j2', 'AM', N'按摩') "
            "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('r1', 'j1', N'10次卡', 100, 10) "
            "insert into T_L_GOODS_JC_TC(ID, CODE, NAME, PRICE) values('p1', 'P1', 'pack', 150) "
            "insert into T_L_GOODS_JC_TC_DETAIL(ID, MID, T_L_GOODS_JC_ID, TIMES) values('p1a', 'p1', 'j1', 5) "
            "insert into T_L_GOODS_JC_TC_DETAIL(ID, MID, T_L_GOODS_JC_ID, TIMES) values('p1b', 'p1', 'j2', 3) "
            "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('b1', 'c1', 'j1', 5) "
            "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('b2', 'c1', 'j2', 2) "
            "insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT) values('CT', N'十元券', 10, 10) "
            "insert into T_L_COUPON(T_L_COUPON_TYPE_ID, CODE, ISSEND, CREATEDATE) values('CT', 'OK1', 1, getdate()) "
            // One hour at 10, then 5 an hour begun: 90 minutes cost 15.
            "insert into T_L_GOODS_JS(ID, CODE, NAME, JF, LEN1, UNIT1, COST1, LEN2, UNIT2, COST2, TOPAMT) values"
            "('js', 'J1', N'台球', 3, 60, N'分钟', 10, 60, N'分钟', 5, 0)"));
        // The time is taken once, here, so the session's begin time and every later Moment() agree
        // on one reference instant.
        now = QDateTime::currentDateTime();
        // Milliseconds are dropped because Moment() formats only to the second. Begin and
        // check-out are then exactly 90 minutes apart: Moment(-5400) to Moment(0) costs 10 for the
        // first hour plus 5 for the half hour begun, which is 15.
        now = now.addMSecs(-now.time().msec());
        // The begin time is bound as a named parameter rather than spliced in, and reads 90
        // minutes before now.
        Db().execute(QStringLiteral("insert into T_L_COST_JS(ID, T_L_CLIENT_ID, BEGINDATE, T_L_GOODS_JS_ID, "
                                    "T_L_SHOP_ID) values('t1', 'c1', :begin, 'js', 's1')"),
                     {{QStringLiteral("begin"), Moment(-90 * 60)}});
    }

    // Every statement in these tests goes through this one connection, so the seeded rows, the
    // saves and the cancels all see the same data.
    SqlConnection &Db() { return MainConn->Direct(); }

    // The result is text in 24-hour yyyy-MM-dd hh:mm:ss form, offset from now. Negative seconds
    // reach back, so Moment(-5400) is 90 minutes ago.
    QString Moment(qint64 secondsFromNow) const
    {
        return now.addSecs(secondsFromNow).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }

    // A paid, unrefunded payment row of the trade in the service's table.
    void Paid(const char *table, const char *rowId, const char *tradeNo, const char *amount)
    {
        // Only T_L_ALIPAY names its amount total_amount. Every other service table passed here,
        // T_L_WXPAY and T_L_PAVLENPAY, gets total_fee.
        const char *column = QLatin1String(table) == QLatin1String("T_L_ALIPAY") ? "total_amount" : "total_fee";
        // All values are spliced into the SQL text, with the amount unquoted so it is read as a
        // number. Callers pass only literal ids and amounts.
        Db().execute(QStringLiteral("insert into %1(ID, out_trade_no, %2) values('%3', '%4', %5)")
                         .arg(QLatin1String(table), QLatin1String(column), QLatin1String(rowId), QLatin1String(tradeNo),
                              QLatin1String(amount)));
    }

    // The pay window's refund marking.
    void Refunded(const char *table, const char *rowId)
    {
        // The '-1' set as ReturnEmploy is the same operator id every save and cancel in these
        // tests passes.
        Db().execute(QStringLiteral("update %1 set IsReturn=1, ReturnEmploy='-1' where ID='%2'")
                         .arg(QLatin1String(table), QLatin1String(rowId)));
    }

    // Everything a sale books, the payment rows aside.
    QString State()
    {
        // Rows from each table are joined into one text, so two states compare as strings. The
        // order by clauses and isnull defaults keep that text stable when rows or nulls are
        // present. Payment tables are left out, so marking a payment refunded does not by itself
        // change the state.
        return RowsText(
            {QStringLiteral("select AMT, JF, isnull(COSTTIMES,0), isnull(COSTAMT,0), isnull(LASTCOST,'-') from "
                            "T_L_CLIENT where ID='c1'"),
             QStringLiteral("select ID, COSTTYPE from T_L_COST order by ID"),
             QStringLiteral("select MID, T_L_GOODS_ID from T_L_COSTD order by ID"),
             QStringLiteral("select MID from T_L_COSTJSD order by ID"),
             QStringLiteral("select ID, CHARGETYPE from T_L_CHARGE order by ID"),
             QStringLiteral("select MID, T_L_GOODS_JC_ID from T_L_CHARGEJCD order by ID"),
             QStringLiteral("select BILLID, PAYTYPE from T_D_COSTCASH order by BILLID, PAYTYPE"),
             QStringLiteral("select ID, JF from T_L_JF order by ID"),
             QStringLiteral("select T_L_GOODS_ID, QTY from T_L_STOCK order by T_L_GOODS_ID"),
             QStringLiteral("select ID, TIMES from T_L_JC_LAST order by ID"),
             QStringLiteral(
                 "select CODE, isnull(ISUSED,0), isnull(USEDATE,'-'), isnull(USEBILLID,'-') from T_L_COUPON"),
             QStringLiteral("select ID, isnull(ENDDATE,'open') from T_L_COST_JS"),
             QStringLiteral("select MID, TIMES from T_L_COSTJCD order by ID"),
             QStringLiteral("select ID, JF from T_L_JFDH order by ID"),
             QStringLiteral("select MID, T_L_GOODS_ID from T_L_COSTJFD order by ID")});
    }

    // The operator's shift figures as the handover takes them.
    QString Figures() { return RowsText(QStringLiteral("exec PRO_GETCALCSUM '2000-01-01','2100-01-01','-1'")); }

    // Set in SetUp and never moved afterwards, so all Moment() offsets in one test share it.
    QDateTime now;
};

}   // namespace

// The cases run one after another on the same data and are all compared with the same snapshot.
// Each cancel must therefore restore everything, or every later case fails too.
TEST_F(BillReversalTest, EachBillKindCancelledLeavesEverythingAsBeforeTheSale)
{
    // Taken straight after SetUp, so the snapshot includes the open session t1, coupon OK1 unused,
    // and both count balances.
    const QString before = State();
    // One scanned sale per bill kind: the service table and row that pay it, its trade number, the
    // scanned amount, the save call and the matching cancel call.
    const struct {
        const char *kind;
        const char *table;
        const char *rowId;
        // This must equal the trade number the save call passes, or the save cannot take the
        // payment.
        const char *trade;
        // This must equal the part of the bill the save pays by scan, for example 9.5 of the quick
        // sale's 30.
        const char *amount;
        QString sale;
        // The cancel names the payment row, not the bill. The PAVLENPAY routine also takes the
        // operator id.
        QString cancel;
    } cases[] = {
        // Card 10, 50 points for 0.5, coupon 10 and Alipay 9.5; one point earned.
        {"quick consumption", "T_L_ALIPAY", "a1", "TQ", "9.5",
         QStringLiteral("exec PRO_SAVECOSTAMT 'q1','c1','s1','-1','',30,'',30,10,0.5,50,0,0,'',0,'',0,'TQ',9.5,0,"
                        "'OK1',10,0"),
         QStringLiteral("exec PRO_DELETE_RPT_ALIPAY_DETAIL 'a1'")},
        {"goods consumption", "T_L_WXPAY", "w1", "TG", "44",
         QStringLiteral("exec PRO_SAVECOSTGOODSAMT 'k1','c1','s1','-1','',' insert into T_L_COSTD(ID, MID, "
                        "T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) values(''L1'',''k1'',''g1'',10,1,2.5,10,"
                        "25) insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) "
                        "values(''L2'',''k1'',''svc'',19,1,1,19,19)',44,'',44,0,0,0,0,0,'',0,'',0,'TG',0,44"),
         QStringLiteral("exec PRO_DELETE_RPT_WXPAY_DETAIL 'w1'")},
        {"top-up with a gift", "T_L_PAVLENPAY", "p1", "TZ", "100",
         QStringLiteral("exec PRO_SAVECHARGEAMT 'z1','c1','s1','-1',110,10,100,'',100,0,0,'',0,'',0,'TZ',0,0,'',"
                        "100"),
         QStringLiteral("exec PRO_DELETE_RPT_PAVLENPAY_DETAIL 'p1','-1'")},
        {"count top-up", "T_L_ALIPAY", "a2", "TJ", "100",
         QStringLiteral("exec PRO_SAVECHARGEJC 'j1','c1','s1','-1','j1','r1',100,1,10,'',100,0,0,0,0,'',0,'',0,"
                        "'TJ',100,0,'',0,''"),
         QStringLiteral("exec PRO_DELETE_RPT_ALIPAY_DETAIL 'a2'")},
        {"package top-up", "T_L_WXPAY", "w2", "TT", "150",
         QStringLiteral("exec PRO_SAVECHARGEJC_TC 'x1','c1','s1','-1','p1',150,'',150,0,0,0,0,'',0,'',0,'TT',0,150,"
                        "'',0,''"),
         QStringLiteral("exec PRO_DELETE_RPT_WXPAY_DETAIL 'w2'")},
        {"timed check-out", "T_L_ALIPAY", "a3", "TS", "15",
         QStringLiteral("exec PRO_SAVECOSTJS 't1','t1','c1','s1','-1','',15,'%1',15,0,0,0,0,0,'',0,'',0,"
                        "@TRADENO='TS',@ALIPAYCOST=15")
             .arg(Moment(0)),
         QStringLiteral("exec PRO_DELETE_RPT_ALIPAY_DETAIL 'a3'")},
    };
    // SCOPED_TRACE labels any failure with the bill kind, because all cases share one test.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // The payment row is inserted before the sale, because the save procedures check the trade
        // number against a paid row (see the last test).
        Paid(c.table, c.rowId, c.trade, c.amount);
        Db().execute(c.sale);
        // This proves the sale booked something, so the equality after the cancel is not trivially
        // true. ASSERT stops the whole test, because later cases would compare against a state
        // that was never restored.
        ASSERT_NE(State().toStdString(), before.toStdString());
        // The cancel refuses a payment that is not marked refunded, so the marking has to come
        // first.
        Refunded(c.table, c.rowId);
        Db().execute(c.cancel);
        EXPECT_EQ(State().toStdString(), before.toStdString());
    }
}

// The cancels here may drive member figures below zero. Trace: 50 plus a 100 top-up gives 150, and
// q1's 130 by card leaves 20; cancelling the top-up takes 100 back, leaving -80. The 200 sale
// earned the 20 points that, with the 100 held, make the 120 q1 spent, and q1 earned 13.
// Cancelling the 200 sale takes those 20 back, leaving -7.
TEST_F(BillReversalTest, BalanceAndPointsMayGoBelowZeroAndAPaymentWithoutBillCancelsNothing)
{
    Paid("T_L_ALIPAY", "a1", "TZ", "100");
    // Alipay top-up of 100 with trade TZ, which raises the balance from 50 to 150.
    Db().execute(QStringLiteral("exec PRO_SAVECHARGEAMT 'z1','c1','s1','-1',100,0,100,'',100,0,0,'',0,'',0,'TZ',100"));
    Paid("T_L_WXPAY", "w0", "TQ", "200");
    // A sale of 200 paid wholly by WeChat with trade TQ. It earns the points that q1 later spends.
    Db().execute(
        QStringLiteral("exec PRO_SAVECOSTAMT 'q0','c1','s1','-1','',200,'',200,0,0,0,0,0,'',0,'',0,'TQ',0,200"));
    // 130 of the 150 by card and all 120 points spent since; 13 points earned.
    Db().execute(
        QStringLiteral("exec PRO_SAVECOSTAMT 'q1','c1','s1','-1','',131.2,'',131.2,130,1.2,120,0,0,'',0,'',0"));
    Refunded("T_L_ALIPAY", "a1");
    // This cancel takes the 100 top-up back even though q1 has already spent it.
    Db().execute(QStringLiteral("exec PRO_DELETE_RPT_ALIPAY_DETAIL 'a1'"));
    Refunded("T_L_WXPAY", "w0");
    Db().execute(QStringLiteral("exec PRO_DELETE_RPT_WXPAY_DETAIL 'w0'"));
    // COSTTIMES is 1 because only q1 is left of the two sales.
    EXPECT_EQ(RowsText(QStringLiteral("select AMT, JF, COSTTIMES from T_L_CLIENT where ID='c1'")).toStdString(),
              "-80 -7 1 | ");
    // No T_L_CHARGE row is left, so the top-up bill is gone despite the negative balance it
    // leaves.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CHARGE")), 0);

    // Payment tables are outside State(), so this snapshot catches only bill-side changes.
    const QString before = State();
    // Trade TN belongs to no bill. The cancel below finds nothing to undo and is expected to
    // succeed without error.
    Paid("T_L_WXPAY", "w1", "TN", "5");
    Refunded("T_L_WXPAY", "w1");
    Db().execute(QStringLiteral("exec PRO_DELETE_RPT_WXPAY_DETAIL 'w1'"));
    EXPECT_EQ(State().toStdString(), before.toStdString());
}

// Each call below must fail with its own refusal text while State() stays as it was.
TEST_F(BillReversalTest, WhatRefusesTheCancelRefusesItBeforeAnyChange)
{
    Paid("T_L_ALIPAY", "kept", "TK", "9");
    // Sale kept is paid wholly by Alipay with trade TK and is never marked refunded.
    Db().execute(QStringLiteral("exec PRO_SAVECOSTAMT 'q1','c1','s1','-1','',9,'',9,0,0,0,0,0,'',0,'',0,'TK',9"));
    // A bill of a kind no routine cancels carries a trade.
    Paid("T_L_WXPAY", "other", "TO", "5");
    // The bill is inserted directly, because no save procedure writes COSTTYPE ZZXF.
    Db().execute(QStringLiteral("insert into T_L_COST(ID, COSTTYPE, T_L_CLIENT_ID, AMT, TRADENO) values('o1', "
                                "'ZZXF', 'c1', 5, 'TO')"));
    Refunded("T_L_WXPAY", "other");
    // The counts a top-up credited, spent since.
    Paid("T_L_ALIPAY", "spent", "TC", "100");
    // This count top-up credits 10 of j1 to b1, raising it from 5 to 15.
    Db().execute(QStringLiteral("exec PRO_SAVECHARGEJC 'j1','c1','s1','-1','j1','r1',100,1,10,'',100,0,0,0,0,'',0,'',"
                                "0,'TC',100,0,'',0,''"));
    // Setting b1 to 4 leaves less than the 10 the cancel would take back.
    Db().execute(QStringLiteral("update T_L_JC_LAST set TIMES=4 where ID='b1'"));
    Refunded("T_L_ALIPAY", "spent");

    // Each refused call is checked against the text State() gives, so a refusal that changed any
    // table fails here.
    ExpectEachRefused(
        Db(),
        {{"no such row", QStringLiteral("exec PRO_DELETE_RPT_ALIPAY_DETAIL 'none'"), BillReversalText::NoPayment},
         {"a hostile key", QStringLiteral("exec PRO_DELETE_RPT_ALIPAY_DETAIL 'x'' or ''1''=''1'"),
          BillReversalText::NoPayment},
         {"another service's row", QStringLiteral("exec PRO_DELETE_RPT_WXPAY_DETAIL 'kept'"),
          BillReversalText::NoPayment},
         {"not refunded", QStringLiteral("exec PRO_DELETE_RPT_ALIPAY_DETAIL 'kept'"), BillReversalText::NotRefunded},
         {"another bill kind", QStringLiteral("exec PRO_DELETE_RPT_WXPAY_DETAIL 'other'"), BillReversalText::OtherKind},
         {"counts spent", QStringLiteral("exec PRO_DELETE_RPT_ALIPAY_DETAIL 'spent'"), BillReversalText::CountsUsed}},
        [this] { return State(); });

    // The check the report asks before the refund gives the same answers.
    const struct {
        // The report module whose refund is being asked about. T_L_COST is not one, and gets
        // UnknownReport.
        const char *module;
        const char *rowId;
        // An empty refusal means the refund may go ahead.
        QString refusal;
    } checks[] = {
        {"RPT_ALIPAY_DETAIL", "kept", {}},
        {"RPT_WXPAY_DETAIL", "other", BillReversalText::OtherKind},
        {"RPT_ALIPAY_DETAIL", "spent", BillReversalText::CountsUsed},
        {"RPT_ALIPAY_DETAIL", "none", BillReversalText::NoPayment},
        {"T_L_COST", "kept", BillReversalText::UnknownReport},
    };
    // The module and row are streamed with a failing check so the failure shows which one it was.
    for (const auto &c : checks)
        EXPECT_EQ(Scalar(QStringLiteral("select dbo.FUN_PAYBILL_REFUSAL('%1', '%2')")
                             .arg(QLatin1String(c.module), QLatin1String(c.rowId))),
                  c.refusal)
            << c.module << " " << c.rowId;
}

// A coupon names the sale that used it until the sale is cancelled; a count
// top-up cancelled gives its balance back the end date it found, where the
// top-up kept it (one saved before keeps the top-up's end date, as it did).
TEST_F(BillReversalTest, ACouponCarriesItsSaleAndACancelledTopUpGivesBackTheEndDate)
{
    // Quick sale of 30: 20 paid by Alipay and 10 by coupon OK1.
    Paid("T_L_ALIPAY", "a1", "TQ", "20");
    Db().execute(QStringLiteral("exec PRO_SAVECOSTAMT 'q1','c1','s1','-1','',30,'',30,0,0,0,0,0,'',0,'',0,'TQ',20,0,"
                                "'OK1',10,0"));
    // While the sale stands, the coupon names bill q1.
    EXPECT_EQ(Scalar(QStringLiteral("select USEBILLID from T_L_COUPON where CODE='OK1'")), QStringLiteral("q1"));
    Refunded("T_L_ALIPAY", "a1");
    Db().execute(QStringLiteral("exec PRO_DELETE_RPT_ALIPAY_DETAIL 'a1'"));
    EXPECT_EQ(Scalar(QStringLiteral("select isnull(ISUSED,0) from T_L_COUPON where CODE='OK1'")), QStringLiteral("0"));
    // The coupon's link to the cancelled bill reads back as empty text.
    EXPECT_TRUE(Scalar(QStringLiteral("select USEBILLID from T_L_COUPON where CODE='OK1'")).isEmpty());

    // Style 120 cut to 10 characters gives yyyy-mm-dd. A balance with no end date reads '-'.
    const auto endDate = [this] {
        return Scalar(QStringLiteral("select isnull(convert(varchar(10), ENDDATE, 120),'-') from T_L_JC_LAST where "
                                     "ID='b1'"));
    };
    // The trade string serves as both the bill id and the trade number. Every top-up made here
    // sets b1's end date to 2028-06-30, and its payment is marked refunded straight away, ready
    // for the cancel.
    const auto topUp = [this](const char *row, const char *trade) {
        Paid("T_L_ALIPAY", row, trade, "100");
        Db().execute(QStringLiteral("exec PRO_SAVECHARGEJC '%1','c1','s1','-1','j1','r1',100,1,10,'',100,0,0,0,0,'',"
                                    "0,'',0,'%1',100,0,'',0,'2028-06-30'")
                         .arg(QLatin1String(trade)));
        Refunded("T_L_ALIPAY", row);
    };
    // A known end date before the top-up gives the cancel something to restore.
    Db().execute(QStringLiteral("update T_L_JC_LAST set ENDDATE='2027-01-31' where ID='b1'"));
    topUp("a2", "TJ");
    EXPECT_EQ(endDate(), QStringLiteral("2028-06-30"));
    Db().execute(QStringLiteral("exec PRO_DELETE_RPT_ALIPAY_DETAIL 'a2'"));
    EXPECT_EQ(endDate(), QStringLiteral("2027-01-31"));

    topUp("a3", "TK");
    // Clearing PREVKEPT and PREVENDDATE makes the line look as if it was saved before those
    // columns were kept. The cancel then has no previous date and leaves 2028-06-30.
    Db().execute(QStringLiteral("update T_L_CHARGEJCD set PREVKEPT=0, PREVENDDATE=null"));
    Db().execute(QStringLiteral("exec PRO_DELETE_RPT_ALIPAY_DETAIL 'a3'"));
    EXPECT_EQ(endDate(), QStringLiteral("2028-06-30"));
    // The counts still go back even without the kept date: 5 plus 10, minus 10, is 5.
    EXPECT_EQ(Scalar(QStringLiteral("select TIMES from T_L_JC_LAST where ID='b1'")), QStringLiteral("5"));
}

// After a cancel a count balance ends when the last of its standing top-up
// lines, package lines and 延期 says; with none standing, when it ended
// before the earliest cancelled line, whatever order the cancels came in.
TEST_F(BillReversalTest, ACancelledTopUpLeavesTheEndDateOfWhatStillStands)
{
    // Z, A, B, C count top-ups of 10 and P a package (5 of j1), by Alipay;
    // E a 延期 to 2030-01-31. The balance ends 2026-06-30 before any.
    const QHash<QString, const char *> ends{
        {"TZ", "2026-12-31"}, {"TA", "2027-12-31"}, {"TB", "2028-06-30"}, {"TC", "2029-12-31"}, {"TP", "2028-01-31"}};
    // Step E sets b1's end date directly, with no payment or bill. Every other step pays by Alipay
    // with row "r" plus the step and trade equal to the step, then saves a bill with that same id.
    // TP is the 150 package and the rest are 100 count top-ups, each bringing the end date from
    // ends.
    const auto save = [this, &ends](const QString &step) {
        if (step == QLatin1String("E")) {
            Db().execute(QStringLiteral("exec PRO_SETJCENDDATE 'b1','2030-01-31'"));
            return;
        }
        Paid("T_L_ALIPAY", qPrintable(QStringLiteral("r") + step), qPrintable(step),
             step == QLatin1String("TP") ? "150" : "100");
        Db().execute(step == QLatin1String("TP")
                         ? QStringLiteral("exec PRO_SAVECHARGEJC_TC 'TP','c1','s1','-1','p1',150,'',150,0,0,0,0,'',0,"
                                          "'',0,'TP',150,0,'',0,'%1'")
                               .arg(QLatin1String(ends.value(step)))
                         : QStringLiteral("exec PRO_SAVECHARGEJC '%1','c1','s1','-1','j1','r1',100,1,10,'',100,0,0,0,0,"
                                          "'',0,'',0,'%1',100,0,'',0,'%2'")
                               .arg(step, QLatin1String(ends.value(step))));
    };
    // Example: in "B between A and C", A ends 2027-12-31, B 2028-06-30 and C 2029-12-31.
    // Cancelling B leaves C standing, so 2029-12-31 holds.
    const struct {
        const char *what;
        QStringList saved;   // in this order
        QStringList cancelled;   // in this order
        // Expected as yyyy-mm-dd text.
        const char *end;   // the balance's end date after the cancels
    } cases[] = {
        {"B between A and C", {"TA", "TB", "TC"}, {"TB"}, "2029-12-31"},
        {"C, the last of three, gives the middle one's date", {"TA", "TB", "TC"}, {"TC"}, "2028-06-30"},
        {"B, the last of two", {"TA", "TB"}, {"TB"}, "2027-12-31"},
        {"A then B: Z's date, not the cancelled A's", {"TZ", "TA", "TB"}, {"TA", "TB"}, "2026-12-31"},
        {"B then C: A's date", {"TA", "TB", "TC"}, {"TB", "TC"}, "2027-12-31"},
        {"a package between, then the last", {"TZ", "TP", "TB"}, {"TP", "TB"}, "2026-12-31"},
        {"the package, the last", {"TZ", "TA", "TP"}, {"TP"}, "2027-12-31"},
        {"all, first to last", {"TA", "TB"}, {"TA", "TB"}, "2026-06-30"},
        {"all, last to first", {"TA", "TB"}, {"TB", "TA"}, "2026-06-30"},
        {"all, the middle first", {"TA", "TB", "TC"}, {"TB", "TA", "TC"}, "2026-06-30"},
        {"a 延期 after the top-ups survives", {"TA", "TB", "E"}, {"TB"}, "2030-01-31"},
        {"a 延期 between survives what came after it", {"TA", "E", "TB"}, {"TB"}, "2030-01-31"},
        {"and what came before it", {"TA", "E", "TB"}, {"TB", "TA"}, "2030-01-31"},
        {"a top-up after the 延期 still decides", {"TA", "E", "TB"}, {"TA"}, "2028-06-30"},
    };
    // SCOPED_TRACE labels any failure with the case, because all cases share one test.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the same b1, 5 counts ending 2026-06-30, with no payments or
        // charge bills. b2 is not reset, so package credits of j2 pile up there; only b1 is
        // checked.
        Db().execute(QStringLiteral(
            "delete from T_L_ALIPAY delete from T_L_CHARGEJCD delete from T_D_COSTCASH "
            "delete from T_L_CHARGE update T_L_JC_LAST set TIMES=5, ENDDATE='2026-06-30' where ID='b1'"));
        // Expected counts are 5 plus 10 for each standing count top-up and 5 for a standing
        // package; E and cancelled bills add nothing. In "the package, the last", TZ and TA stand
        // and TP is cancelled: 5+10+10 = 25.
        int times = 5;
        for (const QString &step : c.saved)
            save(step);
        for (const QString &step : c.saved)
            times += step == QLatin1String("E") || c.cancelled.contains(step) ? 0
                     : step == QLatin1String("TP")                            ? 5
                                                                              : 10;
        // Cancels run in the listed order, which is what the order-dependent cases test.
        for (const QString &trade : c.cancelled) {
            Refunded("T_L_ALIPAY", qPrintable(QStringLiteral("r") + trade));
            Db().execute(QStringLiteral("exec PRO_DELETE_RPT_ALIPAY_DETAIL 'r%1'").arg(trade));
        }
        // RowsText writes one row as its values separated by spaces, followed by " | ", as the
        // expected text shows.
        EXPECT_EQ(RowsText(QStringLiteral("select TIMES, convert(varchar(10), ENDDATE, 120) from T_L_JC_LAST where "
                                          "ID='b1'"))
                      .toStdString(),
                  QStringLiteral("%1 %2 | ").arg(times).arg(QLatin1String(c.end)).toStdString());
    }
}

// A returned card was paid out when it closed: a cancel that would put money
// or counts back on it, or take back money its return paid out, is refused
// before any change, also the refund of its scanned payment before the
// service is asked; a bill that only earned points, was paid wholly by scan
// or topped up counts in cash is cancelled as for a live member.
TEST_F(BillReversalTest, AReturnedCardsBillsCancelOnlyWhereNoMoneyOrCountsMove)
{
    // Unlike Paid, this also fills trade_no, copying out_trade_no.
    const auto paidWithNumber = [this](const char *rowId, const char *tradeNo, const char *amount) {
        Paid("T_L_ALIPAY", rowId, tradeNo, amount);
        Db().execute(
            QStringLiteral("update T_L_ALIPAY set trade_no=out_trade_no where ID='%1'").arg(QLatin1String(rowId)));
    };
    paidWithNumber("az", "TZ", "100");
    paidWithNumber("aq", "TQ", "30");
    // Bills on c1 before the card is returned. z1 is a cash top-up and z2 an Alipay top-up with
    // trade TZ. card is a sale of 30, 10 of it by card; cash is a sale in cash; scan is a sale
    // paid by Alipay with trade TQ. jc is a cash count top-up, jcard a count top-up paid by card,
    // and tc a cash package. use spends 1 of j2 and dh exchanges 20 points. The card return bk
    // comes last, so every bill predates it.
    Db().execute(QStringLiteral(
        "exec PRO_SAVECHARGEAMT 'z1','c1','s1','-1',100,0,100,'',100,100,0,'',0,'',0 "
        "exec PRO_SAVECHARGEAMT 'z2','c1','s1','-1',100,0,100,'',100,0,0,'',0,'',0,'TZ',100 "
        "exec PRO_SAVECOSTAMT 'card','c1','s1','-1','',30,'',30,10,0,0,20,0,'',0,'',0 "
        "exec PRO_SAVECOSTAMT 'cash','c1','s1','-1','',30,'',30,0,0,0,30,0,'',0,'',0 "
        "exec PRO_SAVECOSTAMT 'scan','c1','s1','-1','',30,'',30,0,0,0,0,0,'',0,'',0,'TQ',30 "
        "exec PRO_SAVECHARGEJC 'jc','c1','s1','-1','j1','r1',100,1,10,'',100,0,0,100,0,'',0,'',0 "
        "exec PRO_SAVECHARGEJC 'jcard','c1','s1','-1','j1','r1',100,1,10,'',100,100,0,0,0,'',0,'',0 "
        "exec PRO_SAVECHARGEJC_TC 'tc','c1','s1','-1','p1',150,'',150,0,0,150,0,'',0,'',0 "
        "exec PRO_SAVECOSTJC 'use','c1','s1','-1','','j2',1,'' "
        "exec PRO_SAVEJFDH 'dh','c1','s1','-1',' insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF) "
        "values(''dh-1'',''dh'',''g1'',20,1,20)',20,'' "
        "exec PRO_SAVERETURNCARD 'bk','c1','s1','-1',100,0,'closed'"));
    // Builds a refund claim for an Alipay row: journal id, payment row, trade number and amount.
    const auto claim = [](const char *journal, const char *rowId, const char *tradeNo, const char *amount) {
        return QStringLiteral("exec PRO_REFUNDCLAIM_ALIPAY '%1','%2','%3',%4,N'退款','PC1','-1','-1'")
            .arg(QLatin1String(journal), QLatin1String(rowId), QLatin1String(tradeNo), QLatin1String(amount));
    };
    // Adds the payment journal, the Alipay refund flags and the cancel records to State(). A
    // refused refund claim must therefore leave no journal row and no refund mark behind.
    const auto state = [this] {
        return State()
               + RowsText({QStringLiteral("select ID from T_L_PAYJOURNAL"),
                           QStringLiteral("select ID, isnull(IsReturn,0) from T_L_ALIPAY order by ID"),
                           QStringLiteral("select BILLID from T_L_CANCELBILL")});
    };
    // The report check gives CardReturned for az already, before any refund exists.
    EXPECT_EQ(Scalar(QStringLiteral("select dbo.FUN_PAYBILL_REFUSAL('RPT_ALIPAY_DETAIL', 'az')")),
              BillReversalText::CardReturned);
    ExpectEachRefused(
        Db(),
        {{"a top-up in cash", QStringLiteral("exec PRO_DELETE_RPT_T_L_CHARGE 'z1'"), BillReversalText::CardReturned},
         {"a sale paid partly by card", QStringLiteral("exec PRO_DELETE_RPT_T_L_COST 'card'"),
          BillReversalText::CardReturned},
         {"a count top-up paid by card", QStringLiteral("exec PRO_DELETE_RPT_T_L_CHARGE 'jcard'"),
          BillReversalText::CardReturned},
         {"a count use", QStringLiteral("exec PRO_DELETE_RPT_T_L_COST 'use'"), BillReversalText::CardReturned},
         {"the scanned top-up's refund", claim("RJ1", "az", "TZ", "100"), BillReversalText::CardReturned}},
        state);
    // Marking az refunded directly stands in for a refund made outside the claim above. The cancel
    // must still be refused.
    Refunded("T_L_ALIPAY", "az");
    ExpectEachRefused(Db(),
                      {{"the scanned top-up refunded elsewhere",
                        QStringLiteral("exec PRO_DELETE_RPT_ALIPAY_DETAIL 'az'"), BillReversalText::CardReturned}},
                      state);

    // Points earned, goods, a sale paid wholly by scan and counts topped up in
    // cash go back as ever: the counts leave the card, the cash is refunded.
    const QString closedCard = RowsText(QStringLiteral("select AMT, isnull(BBACK,0) from T_L_CLIENT where ID='c1'"));
    // Each of these cancels is expected to pass, because none of them moves money on the card.
    Db().execute(QStringLiteral("exec PRO_DELETE_RPT_T_L_COST 'cash' exec PRO_DELETE_RPT_T_L_JFDH 'dh' "
                                "exec PRO_DELETE_RPT_T_L_CHARGE 'jc' exec PRO_DELETE_RPT_JC_TC_SUMD 'tc'"));
    // b1 was 5, plus 10 from jc, 10 from jcard and 5 from tc; cancelling jc and tc leaves 15. b2
    // was 2, plus 3 from tc, minus 1 from use; cancelling tc leaves 1.
    EXPECT_EQ(RowsText(QStringLiteral("select ID, TIMES from T_L_JC_LAST where T_L_CLIENT_ID='c1' order by ID")),
              QStringLiteral("b1 15 | b2 1 | "));
    // The cash rows of the cancelled count and package top-ups are gone.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_D_COSTCASH where BILLID in ('jc','tc')")), 0);
    // The scan sale was paid wholly by Alipay, so its refund claim is allowed.
    Db().execute(claim("RJ2", "aq", "TQ", "30"));
    Refunded("T_L_ALIPAY", "aq");
    Db().execute(QStringLiteral("exec PRO_DELETE_RPT_ALIPAY_DETAIL 'aq'"));
    // Both the cash sale and the scanned sale are gone; card stays, as it was refused.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST where ID in ('cash','scan')")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_JFDH")), 0);
    EXPECT_EQ(RowsText(QStringLiteral("select AMT, isnull(BBACK,0) from T_L_CLIENT where ID='c1'")), closedCard);
}

// A goods line gives back on its cancel the stock it moved when it was saved,
// whatever its goods became since; a line saved before lines kept that is
// read by its goods as they are.
TEST_F(BillReversalTest, ALinesCancelGivesBackTheStockItMoved)
{
    // svc becomes exchangeable for 10 points, so the exchange cases can use it.
    Db().execute(QStringLiteral("update T_L_GOODS set CANJF=1, DHJF=10 where ID='svc'"));
    // 10 a unit, whole units.
    const auto sale = [](const char *bill, const char *goods, int qty) {
        return QStringLiteral(
                   "exec PRO_SAVECOSTGOODSAMT '%1','c1','s1','-1','',' insert into T_L_COSTD(ID, MID, "
                   "T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) values(''%1-1'',''%1'',''%2'',10,1,%3,"
                   "10,%4)',%4,'',%4,0,0,0,%4,0,'',0,'',0")
            .arg(QLatin1String(bill), QLatin1String(goods))
            .arg(qty)
            .arg(qty * 10);
    };
    // Builds a points exchange costing dhjf times qty points; exchange("e2","g1",20,2) spends 40.
    const auto exchange = [](const char *bill, const char *goods, int dhjf, int qty) {
        return QStringLiteral("exec PRO_SAVEJFDH '%1','c1','s1','-1',' insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, "
                              "DHJF, QTY, JF) values(''%1-1'',''%1'',''%2'',%3,%4,%5)',%5,''")
            .arg(QLatin1String(bill), QLatin1String(goods))
            .arg(dhjf)
            .arg(qty)
            .arg(dhjf * qty);
    };
    // Sums the goods' stock over all shops, with 0 when the goods has no stock row, as svc has
    // none.
    const auto stock = [this](const char *goods) {
        return Scalar(QStringLiteral("select isnull(sum(QTY),0) from T_L_STOCK where T_L_GOODS_ID='%1'")
                          .arg(QLatin1String(goods)));
    };
    // Each case saves a line, then flips the goods' SERVICE flag, then cancels from the report
    // module. Stock must come back by what the save moved, not by what the flag now says.
    const struct {
        const char *what;
        QString save;
        const char *goods;
        const char *markedService;   // the goods' SERVICE set after the save
        const char *module;
        const char *bill;
        int moves;   // movements the stock report lists for the bill
        const char *stockAfterCancel;
    } cases[] = {
        {"a service sold, then kept in stock", sale("k1", "svc", 2), "svc", "0", "RPT_GOODSSALE_SUMD", "k1", 0, "0"},
        {"goods sold, then made a service", sale("k2", "g1", 3), "g1", "1", "RPT_T_L_COST", "k2", 1, "10"},
        {"a service exchanged, then kept in stock", exchange("e1", "svc", 10, 2), "svc", "0", "RPT_T_L_JFDH", "e1", 0,
         "0"},
        {"goods exchanged, then made a service", exchange("e2", "g1", 20, 2), "g1", "1", "RPT_T_L_JFDH", "e2", 1, "10"},
    };
    // SCOPED_TRACE labels any failure with the case, because all cases share one test.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The flags are reset before every save, so each save sees svc as a service and g1 as
        // stock goods.
        Db().execute(QStringLiteral("update T_L_GOODS set SERVICE=1 where ID='svc' update T_L_GOODS set SERVICE=0 "
                                    "where ID='g1'"));
        Db().execute(c.save);
        Db().execute(QStringLiteral("update T_L_GOODS set SERVICE=%1 where ID='%2'")
                         .arg(QLatin1String(c.markedService), QLatin1String(c.goods)));
        // The movements listed follow the save: 0 for the service, 1 for g1, whatever the flag
        // became since.
        EXPECT_EQ(
            Count(QStringLiteral("select count(*) from VIW_JXC_MOVES where BILLID='%1'").arg(QLatin1String(c.bill))),
            c.moves);
        // The cancel procedure's name is built from the module, for example
        // PRO_DELETE_RPT_T_L_COST.
        Db().execute(QStringLiteral("exec PRO_DELETE_%1 '%2'").arg(QLatin1String(c.module), QLatin1String(c.bill)));
        // Example: k2 takes g1 from 10 to 7, and the cancel gives the 3 back, making 10 even
        // though g1 is now a service. svc has no stock row, so it stays at 0.
        EXPECT_EQ(stock(c.goods), QLatin1String(c.stockAfterCancel));
    }

    // Saved before lines kept it: the goods as they are now decide.
    Db().execute(QStringLiteral("update T_L_GOODS set SERVICE=0 where ID='g1'"));
    // This sale of 4 takes g1 from 10 to 6.
    Db().execute(sale("k3", "g1", 4));
    // A null STOCKMOVED makes the line look as if it was saved before lines kept it. Making g1 a
    // service then means the cancel moves nothing.
    Db().execute(QStringLiteral("update T_L_COSTD set STOCKMOVED=null update T_L_GOODS set SERVICE=1 where ID='g1'"));
    Db().execute(QStringLiteral("exec PRO_DELETE_RPT_T_L_COST 'k3'"));
    // The stock stays at 6, because g1 is now a service.
    EXPECT_EQ(stock("g1"), QStringLiteral("6"));
}

// Each bill a report lists, paid in cash, by card, points or coupon,
// cancelled from that report: everything it booked given back to the fen,
// the handover's figures without it, its cancel record kept.
TEST_F(BillReversalTest, EachReportCancelsTheBillsItLists)
{
    // Both snapshots are taken once; every case must return both State() and the shift figures to
    // them.
    const QString before = State();
    const QString figures = Figures();
    // One bill per report module, each booked without any scan payment.
    const struct {
        const char *kind;
        QString sale;
        const char *module;
        const char *bill;
    } cases[] = {
        {"cash top-up with a gift",
         QStringLiteral("exec PRO_SAVECHARGEAMT 'z1','c1','s1','-1',110,10,100,'',100,100,0,"
                        "'',0,'',0"),
         "RPT_T_L_CHARGE", "z1"},
        {"quick sale by card, points, coupon and cash",
         QStringLiteral("exec PRO_SAVECOSTAMT 'q1','c1','s1','-1','',30,'',30,10,0.5,50,9.5,0,'',0,'',0,'',0,0,'OK1',"
                        "10,0"),
         "RPT_T_L_COST", "q1"},
        {"goods sale in cash",
         QStringLiteral("exec PRO_SAVECOSTGOODSAMT 'k1','c1','s1','-1','',' insert into T_L_COSTD(ID, MID, "
                        "T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) values(''L1'',''k1'',''g1'',10,1,2.5,10,"
                        "25)',25,'',25,0,0,0,30,0,'',0,'',5"),
         "RPT_GOODSSALE_SUMD", "k1"},
        {"count top-up in cash",
         QStringLiteral("exec PRO_SAVECHARGEJC 'j1','c1','s1','-1','j1','r1',100,1,10,'',100,0,0,100,0,'',0,'',0,'',"
                        "0,0,'',0,'2028-06-30'"),
         "RPT_T_L_CHARGE", "j1"},
        {"package top-up by card",
         QStringLiteral("exec PRO_SAVECHARGEJC_TC 'x1','c1','s1','-1','p1',150,'',150,50,0,"
                        "100,0,'',0,'',0"),
         "RPT_JC_TC_SUMD", "x1"},
        {"count use", QStringLiteral("exec PRO_SAVECOSTJC 'u1','c1','s1','-1','','j1',2,''"), "RPT_T_L_COST", "u1"},
        {"timed check-out in cash",
         QStringLiteral("exec PRO_SAVECOSTJS 't1','t1','c1','s1','-1','',15,'%1',15,0,0,0,15,0,'',0,'',0")
             .arg(Moment(0)),
         "RPT_T_L_COST", "t1"},
        {"points exchange",
         QStringLiteral("exec PRO_SAVEJFDH 'e1','c1','s1','-1',' insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, "
                        "QTY, JF) values(''e1-1'',''e1'',''g1'',20,2,40)',40,''"),
         "RPT_T_L_JFDH", "e1"},
    };
    // SCOPED_TRACE labels any failure with the bill kind, because all cases share one test.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // Several cases reuse coupon OK1, session t1 and balance b1, so each cancel must free them
        // before the next save can take them.
        Db().execute(c.sale);
        ASSERT_NE(State().toStdString(), before.toStdString());
        // The report cancel takes the bill id, the operator id and a remark, which is recorded in
        // T_L_CANCELBILL.
        Db().execute(QStringLiteral("exec PRO_DELETE_%1 '%2','-1',N'录错了'")
                         .arg(QLatin1String(c.module), QLatin1String(c.bill)));
        EXPECT_EQ(State().toStdString(), before.toStdString());
        EXPECT_EQ(Figures().toStdString(), figures.toStdString());
        // Exactly one cancel record carries the remark. The bill ids differ from case to case, so
        // records do not mix.
        EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CANCELBILL where BILLID='%1' and REMARK=N'录错了'")
                            .arg(QLatin1String(c.bill))),
                  1);
    }
}

// What refuses a report's cancel refuses it before any change; the road the
// refusal leaves open still cancels.
TEST_F(BillReversalTest, AReportCancelRefusesWhatItMayNotUndo)
{
    // Sale scan is paid wholly by Alipay and not refunded.
    Paid("T_L_ALIPAY", "a1", "TQ", "9");
    Db().execute(QStringLiteral("exec PRO_SAVECOSTAMT 'scan','c1','s1','-1','',9,'',9,0,0,0,0,0,'',0,'',0,'TQ',9"));
    Db().execute(QStringLiteral("exec PRO_SAVECOSTAMT 'cash','c1','s1','-1','',5,'',5,0,0,0,5,0,'',0,'',0"));
    // The count top-up used credits 10 to b1. Setting b1 to 4 below leaves too few counts to take
    // the 10 back.
    Db().execute(QStringLiteral("exec PRO_SAVECHARGEJC 'used','c1','s1','-1','j1','r1',100,1,10,'',100,0,0,100,0,'',0,"
                                "'',0"));
    Db().execute(QStringLiteral("update T_L_JC_LAST set TIMES=4 where ID='b1'"));
    // Bill gone is saved and cancelled in one batch, so a second cancel finds nothing.
    Db().execute(QStringLiteral("exec PRO_SAVECHARGEAMT 'gone','c1','s1','-1',10,0,10,'',10,10,0,'',0,'',0 "
                                "exec PRO_DELETE_RPT_T_L_CHARGE 'gone'"));
    // Each call must be refused with its text while State() stays as it was.
    ExpectEachRefused(
        Db(),
        {{"a scan not refunded", QStringLiteral("exec PRO_DELETE_RPT_T_L_COST 'scan'"),
          BillReversalText::ScanNotRefunded},
         {"counts spent since", QStringLiteral("exec PRO_DELETE_RPT_T_L_CHARGE 'used'"), BillReversalText::CountsUsed},
         {"cancelled already", QStringLiteral("exec PRO_DELETE_RPT_T_L_CHARGE 'gone'"), BillReversalText::NoBill},
         {"another table's bill", QStringLiteral("exec PRO_DELETE_RPT_T_L_CHARGE 'cash'"), BillReversalText::NoBill},
         {"a kind the report does not list", QStringLiteral("exec PRO_DELETE_RPT_GOODSSALE_SUMD 'cash'"),
          BillReversalText::OtherKind},
         {"a hostile key", QStringLiteral("exec PRO_DELETE_RPT_T_L_COST 'x'' or ''1''=''1'"),
          BillReversalText::NoBill}},
        [this] { return State(); });
    // A handover of the bill's shop closed after it; another shop's handover does not count.
    Db().execute(QStringLiteral("insert into T_L_JBSUM(ID, T_L_SHOP_ID, ENDDATE) values('h2', '-1', '2100-01-01')"));
    // An empty refusal means the cancel is expected to succeed.
    ExpectSavedOrRefused(Db(), QStringLiteral("exec PRO_DELETE_RPT_T_L_COST 'cash'"), {});
    // The handover for s1 ends in 2100, after sale late, so late falls inside a closed handover.
    Db().execute(QStringLiteral("exec PRO_SAVECOSTAMT 'late','c1','s1','-1','',5,'',5,0,0,0,5,0,'',0,'',0 "
                                "insert into T_L_JBSUM(ID, T_L_SHOP_ID, ENDDATE) values('h1', 's1', '2100-01-01')"));
    ExpectEachRefused(
        Db(),
        {{"a closed handover", QStringLiteral("exec PRO_DELETE_RPT_T_L_COST 'late'"), BillReversalText::HandedOver}},
        [this] { return State(); });
    // The refunded scan goes from the report as well.
    Refunded("T_L_ALIPAY", "a1");
    // With the handovers removed and the payment refunded, the report cancel of scan goes through.
    Db().execute(QStringLiteral("delete from T_L_JBSUM exec PRO_DELETE_RPT_T_L_COST 'scan'"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST where ID='scan'")), 0);
}

// A cancelled bill's number stays taken: the next bill gets a new one.
TEST_F(BillReversalTest, ACancelledBillsNumberIsNotGivenAgain)
{
    // Reads a charge bill's code by its bill id.
    const auto code = [this](const char *bill) {
        return Scalar(QStringLiteral("select BILLCODE from T_L_CHARGE where ID='%1'").arg(QLatin1String(bill)));
    };
    // The bill id c1 is in T_L_CHARGE; it only shares its text with member c1.
    Db().execute(QStringLiteral("exec PRO_SAVECHARGEAMT 'c1','c1','s1','-1',88,0,88,'',88,88,0,'',0,'',0"));
    const QString cancelled = code("c1");
    Db().execute(QStringLiteral("exec PRO_DELETE_RPT_T_L_CHARGE 'c1'"));
    Db().execute(QStringLiteral("exec PRO_SAVECHARGEAMT 'c2','c1','s1','-1',50,0,50,'',50,50,0,'',0,'',0"));
    EXPECT_NE(code("c2"), cancelled);
    // The cancel record keeps the code the cancelled bill had.
    EXPECT_EQ(Scalar(QStringLiteral("select BILLCODE from T_L_CANCELBILL where BILLID='c1'")), cancelled);
}

// a1 (TA) is paid, a2 (TR) is paid then refunded, and a3 (TB) is paid. Each save must find a paid,
// unrefunded row whose amount equals its scanned part and which no other bill holds.
TEST_F(BillReversalTest, CountTopUpsTakeOnlyAPaidUnrefundedTradeOfTheirOwn)
{
    Paid("T_L_ALIPAY", "a1", "TA", "100");
    Paid("T_L_ALIPAY", "a2", "TR", "100");
    Refunded("T_L_ALIPAY", "a2");
    Paid("T_L_ALIPAY", "a3", "TB", "100");
    // Builds a count top-up call whose trade, cash part and Alipay part vary.
    const auto count = [](const char *id, const char *trade, const char *cash, const char *alipay) {
        return QStringLiteral("exec PRO_SAVECHARGEJC '%1','c1','s1','-1','j1','r1',100,1,10,'',100,0,0,%2,0,'',0,'',"
                              "0,'%3',%4,0,'',0,''")
            .arg(QLatin1String(id), QLatin1String(cash), QLatin1String(trade), QLatin1String(alipay));
    };
    // Builds a package top-up call whose trade, cash part and Alipay part vary.
    const auto package = [](const char *id, const char *trade, const char *cash, const char *alipay) {
        return QStringLiteral("exec PRO_SAVECHARGEJC_TC '%1','c1','s1','-1','p1',150,'',150,0,0,%2,0,'',0,'',0,'%3',"
                              "%4,0,'',0,''")
            .arg(QLatin1String(id), QLatin1String(cash), QLatin1String(trade), QLatin1String(alipay));
    };
    // The cases run in order: k4 takes TA before k5 asks for it, and k6 is refused before k7 takes
    // TB.
    const struct {
        QString call;
        QString refusal;   // empty: saved
    } cases[] = {
        {count("k1", "NONE", "0", "100"), PayWindowText::NoPayment},
        {package("k2", "TR", "50", "100"), PayWindowText::Refunded},
        {package("k3", "TA", "40", "110"), PayWindowText::OtherAmount},
        {count("k4", "TA", "0", "100"), {}},
        {package("k5", "TA", "50", "100"), PayWindowText::UsedByAnotherBill},
        {count("k4", "TA", "0", "100"), {}},   // the same bill sent again
        // Checked as the bill would carry it: " TB" names no payment, so TB stays free for one bill.
        {count("k6", " TB", "0", "100"), PayWindowText::NoPayment},
        {count("k7", "TB", "0", "100"), {}},
    };
    // Each call must either save or be refused with its text.
    for (const auto &c : cases)
        ExpectSavedOrRefused(Db(), c.call, c.refusal);
    // k4 was sent twice but left only one bill on TA.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CHARGE where TRADENO='TA'")), 1);
    // The like pattern would also match " TB", so a count of 1 shows that k6 was not saved.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CHARGE where TRADENO like '%TB'")), 1);
}
