// The goods consumption's saving procedure on the shipped database: what a
// sale writes, what it refuses (hostile detail batches among them, each
// leaving every row as it was), a repeated call, bill numbers, the stock
// recount and two workstations selling on one card at once.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/ConsumptionRoutines.h"
#include "database/GoodsCostRoutines.h"
#include "database/ShopDatabase.h"
#include "database/StockRoutines.h"
#include "platform/base/SqlLiteral.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <QDate>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// " insert into T_L_COSTD(...) values(...)" as the cashier writes a line:
// bill, goods, source price, rate, quantity, price, amount and, when given,
// the salesmen.
QString Line(const QString &bill, const char *goods, const char *numbers, const char *salesmen = nullptr)
{
    static std::atomic<int> next = 0;
    const QString id = QStringLiteral("'L%1'").arg(++next);
    if (!salesmen)
        return QStringLiteral(" insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) "
                              "values(%1,'%2','%3',%4)")
            .arg(id, bill, QLatin1String(goods), QLatin1String(numbers));
    return QStringLiteral(" insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT, "
                          "T_L_YEWUYUAN_ID,T_L_YEWUYUAN_NAME) values(%1,'%2','%3',%4,%5)")
        .arg(id, bill, QLatin1String(goods), QLatin1String(numbers), QLatin1String(salesmen));
}

// Bill ID, member, salesmen, detail batch, amount, then the checkout's
// values from the checkout amount on (card, points money, points, cash,
// bank, bank number, other, other remark, change, ...).
QString SaleCall(const QString &bill, const char *member, const char *salesmen, const QString &batch,
                 const char *amount, const char *checkout)
{
    // The bill and the batch go through QuotedStr, while member and salesmen are put between
    // quotes as given and amount and checkout are pasted as they are. The shop is fixed at 's1',
    // and an empty text stands between the amount and the checkout values.
    return QStringLiteral("exec PRO_SAVECOSTGOODSAMT %1,'%2','s1','-1','%3',%4,%5,'',%6")
        .arg(QuotedStr(bill), QLatin1String(member), QLatin1String(salesmen), QuotedStr(batch), QLatin1String(amount),
             QLatin1String(checkout));
}

// The bill codes embed this date, so State replaces it with 'D' to keep the expected texts the
// same on every day. For example, a code holding today's date reads back as XFD-0001.
QString Today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

// The fixture has shop s1 and member c1 on level lv, with a balance of 50 and 100 points. It also
// has a stopped member, goods g1 and g2 with stock 10 and 5, and the service svc, which has no
// stock row.
class GoodsCostProcedureTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // The level's JFCOST and JFGET and the two options shape the points in the sales cases.
        // There 50.75 earns 5 points, 4.5 earns none, and 50 points pay 0.5.
        Db().execute(QStringLiteral(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'one') "
            "insert into T_L_CLIENTLEVEL(ID, NAME, NOTCHARGE, JFCOST, JFGET) values('lv', 'gold', 0, 10, 1) "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, T_L_CLIENTLEVEL_ID) values('c1', '001', 'Ann', 50, 'lv') "
            "update T_L_CLIENT set JF=100 where ID='c1' update T_F_ACCOPT set VALUE='100' where NAME='JFDXNUM' "
            "update T_F_ACCOPT set VALUE='1' where NAME='CANJFDX' "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, ISSTOP) values('stopped', '002', 'Bo', 50, 1) "
            "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'Tea') "
            "insert into T_L_GOODS(ID, CODE, NAME) values('g2', 'G2', 'Cup') "
            "insert into T_L_GOODS(ID, CODE, NAME, SERVICE) values('svc', 'S1', 'Wash', 1) "
            "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('s1', 'g1', 10) "
            "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('s1', 'g2', 5)"));
    }

    // Every statement of the fixture and of the tests that use it goes through this one direct
    // connection.
    SqlConnection &Db() { return MainConn->Direct(); }

    // The name and value are bound as parameters rather than pasted into the statement.
    void SetOption(const char *name, const char *value)
    {
        Db().execute(QStringLiteral("update T_F_ACCOPT set VALUE=:v where NAME=:n"),
                     {{QStringLiteral("v"), QLatin1String(value)}, {QStringLiteral("n"), QLatin1String(name)}});
    }

    // Member, bills, lines, tenders, points ledger and stock as one text.
    QString State()
    {
        // The expected texts in the tests show fields parted by blanks and rows by " | ". The
        // member row comes first, then bills, lines, tenders, points ledger and stock, each in a
        // fixed order so the text is stable.
        return RowsText(
            {QStringLiteral("select AMT, JF, COSTTIMES, COSTAMT from T_L_CLIENT where ID='c1'"),
             "select ID, replace(BILLCODE, '" + Today()
                 + "', 'D'), COSTTYPE, T_L_CLIENT_ID, AMT, ACTUALAMT, "
                   "CARDCOST, CASHCOST, JF, AFTERAMT, AFTERJF, T_L_YEWUYUAN_ID from T_L_COST order by ID",
             QStringLiteral("select MID, T_L_GOODS_ID, QTY, PRICE, AMT, T_L_YEWUYUAN_ID, T_L_YEWUYUAN_NAME from "
                            "T_L_COSTD order by MID, T_L_GOODS_ID"),
             QStringLiteral("select BILLID, PAYTYPE, AMT, CALLTYPE from T_D_COSTCASH order by BILLID, PAYTYPE"),
             QStringLiteral("select ID, JF from T_L_JF order by ID"),
             QStringLiteral("select T_L_GOODS_ID, QTY from T_L_STOCK order by T_L_GOODS_ID")});
    }

    // This gives the error text with the first qstrlen(kProcedureErrorPrefix) characters cut off,
    // or "saved" when the call throws nothing. Only SqlError is caught, and mid cuts the text
    // without checking that the prefix is there.
    QString Refusal(const QString &call)
    {
        try {
            Db().execute(call);
        } catch (const SqlError &error) {
            return error.text().mid(int(qstrlen(kProcedureErrorPrefix)));
        }
        return QStringLiteral("saved");
    }
};

TEST_F(GoodsCostProcedureTest, SavesBillLinesTendersBalancePointsStockAndNumber)
{
    // In the first case the lines are 2 x 10 = 20 and 1.5 x 20.5 = 30.75, which sum to 50.75. The
    // card takes the whole balance of 50, and cash 1 less 0.25 change leaves 0.75. The points go
    // from 100 to 105, and the stock of g1 and g2 drops to 8 and 3.5.
    const struct {
        QString call;
        const char *state;
    } cases[] = {
        // Card 50 and cash 1 with 0.25 change for 2 x 10 and 1.5 x 20.5.
        {SaleCall("b1", "c1", "e1", Line("b1", "g1", "10,1,2,10,20") + Line("b1", "g2", "20.5,1,1.5,20.5,30.75"),
                  "50.75", "50.75,50,0,0,1,0,'',0,'',0.25"),
         "0 105 1 50.75 | b1 XFD-0001 SPXF c1 50.75 50.75 50 0.75 5 0 105 e1 | b1 g1 2 10 20   | "
         "b1 g2 1.5 20.5 30.75   | b1 CARD 50 SPXF | b1 CASH 0.75 SPXF | b1-JF 5 | g1 8 | g2 3.5 | "},
        // The walk-in customer: a service moves no stock, lines keep their salesmen.
        {SaleCall("b2", "-1", "",
                  Line("b2", "svc", "30,0.8,1,24,24", "'e1,e2','Al,Bo'")
                      + Line("b2", "g1", "3.33,1,3,3.33,9.99", "'',''"),
                  "33.99", "33.99,0,0,0,40,0,'',0,'',6.01"),
         "50 100 0 0 | b2 XFD-0001 SPXF -1 33.99 33.99 0 33.99 0    | b2 g1 3 3.33 9.99   | "
         "b2 svc 1 24 24 e1,e2 Al,Bo | b2 CASH 33.99 SPXF | g1 7 | g2 5 | "},
        // Points pay 0.5 with 50 points; the rest earns none below 10.
        {SaleCall("b3", "c1", "", Line("b3", "g2", "5,1,1,5,5"), "5", "5,0,0.5,50,4.5,0,'',0,'',0"),
         "50 50 1 5 | b3 XFD-0001 SPXF c1 5 5 0 4.5 0 50 50  | b3 g2 1 5 5   | b3 CASH 4.5 SPXF | "
         "b3 JF 0.5 SPXF | b3-JFDX -50 | g1 10 | g2 4 | "},
    };
    // Tables, member and stock are reset before each case so every expectation starts from the
    // fixture's state. Each expected bill code is then XFD-0001.
    for (const auto &c : cases) {
        Db().execute(QStringLiteral(
            "delete from T_L_COST delete from T_L_COSTD delete from T_D_COSTCASH delete from T_L_JF "
            "update T_L_CLIENT set AMT=50, JF=100, COSTTIMES=0, COSTAMT=0 where ID='c1' "
            "update T_L_STOCK set QTY=10 where T_L_GOODS_ID='g1' update T_L_STOCK set QTY=5 where T_L_GOODS_ID='g2'"));
        // This runs without Refusal, so a refused sale throws and fails the test.
        Db().execute(c.call);
        // The call text is streamed so a failing case shows which sale it was.
        EXPECT_EQ(State().toStdString(), c.state) << c.call.toStdString();
    }
}

TEST_F(GoodsCostProcedureTest, RefusesHostileBatchesAndFailedChecksLeavingEveryRow)
{
    // This is a valid line of 2 x 10 = 20, and the cases below append hostile text to it or
    // replace it.
    const QString good = Line("b1", "g1", "10,1,2,10,20");
    // Each sale pays the whole amount in cash, the fifth checkout value. The QByteArray made by
    // toUtf8() lives until the end of the full expression, so its pointer stays valid through
    // SaleCall.
    const auto sale = [](const QString &batch, const char *amount = "20") {
        return SaleCall("b1", "c1", "", batch, amount,
                        QStringLiteral("%1,0,0,0,%1,0,'',0,'',0").arg(QLatin1String(amount)).toUtf8().constData());
    };
    // Among the cases are an insert into another table, trailing statements, comments, a subquery,
    // an expression, a reordered column list, a number given as text and a missing bracket. Also
    // refused are a ten-digit price, a line amount off by a cent, an amount like 0.333 x 10
    // written as 3.3333, and a bill amount of four decimals, which gives NotANumber. The rest are
    // tender, balance, walk-in, stopped-member and points mismatches.
    const struct {
        QString call;
        QString refusal;
    } cases[] = {
        {sale(QStringLiteral(" insert into T_L_CLIENT(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) "
                             "values('x','b1','g1',10,1,2,10,20)")),
         GoodsCostText::BadBatch},
        {sale(good + QStringLiteral(" delete from T_L_STOCK")), GoodsCostText::BadBatch},
        {sale(good + QStringLiteral("; update T_L_CLIENT set AMT=1000")), GoodsCostText::BadBatch},
        {sale(good + QStringLiteral(" -- comment")), GoodsCostText::BadBatch},
        {sale(QStringLiteral("/* c */") + good), GoodsCostText::BadBatch},
        {sale(QStringLiteral(" insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) "
                             "values('x','b1',(select ID from T_L_GOODS),10,1,2,10,20)")),
         GoodsCostText::BadBatch},
        {sale(QStringLiteral(" insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) "
                             "values('x','b1','g1',10,1,2,10,10*2)")),
         GoodsCostText::BadBatch},
        {sale(QStringLiteral(" insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, QTY, SCRPRICE, DISCRATE, PRICE, AMT) "
                             "values('x','b1','g1',2,10,1,10,20)")),
         GoodsCostText::BadBatch},
        {sale(QStringLiteral(" insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) "
                             "values('x','b1','g1','10',1,2,10,20)")),
         GoodsCostText::BadBatch},
        {sale(QStringLiteral(" insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) "
                             "values('x','b1','g1',10,1,2,10,20")),
         GoodsCostText::BadBatch},
        {sale(QStringLiteral("   ")), GoodsCostText::NoLines},
        {sale(Line("b1", "g1", "1000000000,1,1,1000000000,1000000000"), "1000000000"), GoodsCostText::BadBatch},
        {sale(Line("other", "g1", "10,1,2,10,20")), GoodsCostText::OtherBill},
        {sale(Line("b1", "g9", "10,1,2,10,20")), StockText::NoGoods},
        {sale(Line("b1", "g1' or '1'='1", "10,1,2,10,20")), GoodsCostText::BadBatch},
        {sale(Line("b1", "g1", "10,1,2,10,19.99"), "19.99"), GoodsCostText::LineAmount},
        {sale(Line("b1", "g1", "10,1,0.333,10,3.3333"), "3.33"), GoodsCostText::LineAmount},
        {sale(Line("b1", "g1", "10,1,0.333,10,3.33"), "3.3333"), ConsumptionText::NotANumber},
        {sale(good, "25"), GoodsCostText::BillAmount},
        {SaleCall("b1", "c1", "", good, "20", "20,0,0,0,19.99,0,'',0,'',0"), ConsumptionText::TenderMismatch},
        {SaleCall("b1", "c1", "", good, "20", "20,20.01,0,0,0,0,'',0,'',0"), ConsumptionText::TenderMismatch},
        {SaleCall("b1", "c1", "", Line("b1", "g1", "30,1,2,30,60"), "60", "60,60,0,0,0,0,'',0,'',0"),
         ConsumptionText::BalanceTooSmall},
        {SaleCall("b1", "-1", "", good, "20", "20,20,0,0,0,0,'',0,'',0"), ConsumptionText::WalkInTender},
        {SaleCall("b1", "stopped", "", good, "20", "20,0,0,0,20,0,'',0,'',0"), QStringLiteral("该会员已停用！")},
        {SaleCall("b1", "c1", "", good, "20", "20,0,1,99,19,0,'',0,'',0"), ConsumptionText::PointsMismatch},
    };
    // All cases use bill b1, so any case that saved would change the state compared below and also
    // spoil the following cases.
    const QString before = State();
    for (const auto &c : cases) {
        EXPECT_EQ(Refusal(c.call).toStdString(), c.refusal.toStdString()) << c.call.toStdString();
        // Each refusal must leave every row read by State exactly as before, including stock and
        // the member's balance.
        EXPECT_EQ(State().toStdString(), before.toStdString()) << c.call.toStdString();
    }
}

// The cashier tests each line alone against the stock; the procedure adds
// a goods' lines up.
TEST_F(GoodsCostProcedureTest, UnderZeroOutTheLinesOfOneGoodsAreAddedUpAgainstItsStock)
{
    // With ZEROOUT at 1, two lines of 3 of g2 are refused against its stock of 5, though each line
    // alone would fit.
    SetOption("ZEROOUT", "1");
    const QString twoOfThree = Line("b1", "g2", "1,1,3,1,3") + Line("b1", "g2", "1,1,3,1,3");
    const QString before = State();
    EXPECT_EQ(Refusal(SaleCall("b1", "c1", "", twoOfThree, "6", "6,0,0,0,6,0,'',0,'',0")).toStdString(),
              StockText::Short.toStdString());
    EXPECT_EQ(State().toStdString(), before.toStdString());
    // Goods that do not exist are refused as NoGoods, not as short of stock.
    EXPECT_EQ(
        Refusal(SaleCall("b1", "c1", "", Line("b1", "g9", "1,1,1,1,1"), "1", "1,0,0,0,1,0,'',0,'',0")).toStdString(),
        StockText::NoGoods.toStdString());
    // g3 exists but has no stock row, which counts as Short rather than NoGoods.
    Db().execute(QStringLiteral("insert into T_L_GOODS(ID, CODE, NAME) values('g3', 'G3', 'New')"));
    EXPECT_EQ(
        Refusal(SaleCall("b1", "c1", "", Line("b1", "g3", "1,1,1,1,1"), "1", "1,0,0,0,1,0,'',0,'',0")).toStdString(),
        StockText::Short.toStdString());
    // The service line of 9 is not checked against stock, and 5 of g2 exactly uses up its stock of
    // 5. The next check reads 0 left.
    EXPECT_EQ(Refusal(SaleCall("b1", "c1", "", Line("b1", "svc", "1,1,9,1,9") + Line("b1", "g2", "1,1,5,1,5"), "14",
                               "14,0,0,0,14,0,'',0,'',0"))
                  .toStdString(),
              "saved");
    EXPECT_EQ(Scalar(QStringLiteral("select QTY from T_L_STOCK where T_L_GOODS_ID='g2'")), QStringLiteral("0"));
}

TEST_F(GoodsCostProcedureTest, ARepeatedCallSavesOnceAndAnotherAmountUnderItsIdIsRefused)
{
    // The card pays 20 of the balance of 50.
    const QString call = SaleCall("b1", "c1", "", Line("b1", "g1", "10,1,2,10,20"), "20", "20,20,0,0,0,0,'',0,'',0");
    Db().execute(call);
    const QString saved = State();
    // The same call a second time throws nothing and changes no row.
    Db().execute(call);
    EXPECT_EQ(State().toStdString(), saved.toStdString());
    // A different amount under the same bill ID b1 is refused as IdTaken.
    EXPECT_EQ(Refusal(SaleCall("b1", "c1", "", Line("b1", "g1", "10,1,3,10,30"), "30", "30,30,0,0,0,0,'',0,'',0"))
                  .toStdString(),
              ConsumptionText::IdTaken.toStdString());
    EXPECT_EQ(State().toStdString(), saved.toStdString());
}

TEST_F(GoodsCostProcedureTest, BillNumbersFollowTheirSettingsRow)
{
    // The second settings case expects codes built on the year and month in this form.
    const QString month = QDate::currentDate().toString(QStringLiteral("yyyyMM"));
    const struct {
        const char *settings;   // HEAD, BUTTOM, DAYSEQ, SPACEBAR, SEQNUM
        QStringList codes;   // of three sales, or the refusal of the third
    } cases[] = {
        {"'XF','',0,0,4", {"XF" + Today() + "0001", "XF" + Today() + "0002", "XF" + Today() + "0003"}},
        {"'','-S',1,1,2", {month + "-01-S", month + "-02-S", month + "-03-S"}},
    };
    for (const auto &c : cases) {
        // Bills and the T_L_COST numbering row are cleared, so each case numbers its three sales
        // from the start.
        Db().execute(QStringLiteral("delete from T_L_COST delete from T_L_COSTD delete from T_D_COSTCASH "
                                    "delete from T_F_BILLCODE where MOD='T_L_COST' "
                                    "insert into T_F_BILLCODE(MOD, HEAD, BUTTOM, DAYSEQ, SPACEBAR, SEQNUM) "
                                    "values('T_L_COST', %1)")
                         .arg(QLatin1String(c.settings)));
        QStringList codes;
        for (int i = 1; i <= 3; ++i) {
            const QString bill = QStringLiteral("n%1").arg(i);
            // Each of the three walk-in sales pays 1 in cash for one g1.
            const QString refusal = Refusal(
                SaleCall(bill, "-1", "", Line(bill, "g1", "1,1,1,1,1"), "1", "1,0,0,0,1,0,'',0,'',0"));
            // A saved sale adds its bill code, and a refused one adds its refusal text.
            codes << (refusal == QLatin1String("saved")
                          ? Scalar(QStringLiteral("select BILLCODE from T_L_COST where ID='%1'").arg(bill))
                          : refusal);
        }
        // Traced through the cases, 'XF','',0,0,4 gives XF, the date and 0001, 0002, 0003. The
        // settings '','-S',1,1,2 give the month, then -01-S, -02-S, -03-S.
        EXPECT_EQ(codes, c.codes) << c.settings;
    }
}

TEST_F(GoodsCostProcedureTest, StockCheckFindsNoDifferenceAfterSalesAndFindsOneMadeByHand)
{
    // With no stock rows left, the sale below has to create g1's row itself.
    Db().execute(QStringLiteral("delete from T_L_STOCK"));
    // Only the 2.5 of g1 moves stock, since svc is a service.
    Db().execute(SaleCall("b1", "-1", "", Line("b1", "g1", "1,1,2.5,1,2.5") + Line("b1", "svc", "1,1,1,1,1"), "3.5",
                          "3.5,0,0,0,3.5,0,'',0,'',0"));
    // An empty first result set means the stock matches the recorded movements.
    EXPECT_TRUE(Db().execute(QStringLiteral("exec PRO_CHECKSTOCK")).resultSets.value(0).rows.isEmpty());
    // This change by hand is not recorded as a movement, so the stock row now differs from the
    // movements by 1.
    Db().execute(QStringLiteral("update T_L_STOCK set QTY=QTY+1 where T_L_GOODS_ID='g1'"));
    const ResultSet differences = Db().execute(QStringLiteral("exec PRO_CHECKSTOCK")).resultSets.value(0);
    ASSERT_EQ(differences.rows.size(), 1);
    EXPECT_EQ(differences.value(0, QStringLiteral("T_L_GOODS_ID")).toString(), QStringLiteral("g1"));
    // After the sale the stock is -2.5, and the edit by hand makes it -2.5 + 1 = -1.5. The
    // movements stay at -2.5.
    EXPECT_DOUBLE_EQ(differences.value(0, QStringLiteral("STOCKQTY")).toDouble(), -1.5);
    EXPECT_DOUBLE_EQ(differences.value(0, QStringLiteral("MOVEQTY")).toDouble(), -2.5);
}

TEST_F(GoodsCostProcedureTest, ASuspendedSaleIsListedWithItsGoodsAndItsHeaderTakesItsLines)
{
    // There are two suspended sales of c1: h1 with two lines and h2 with one.
    Db().execute(
        QStringLiteral("insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER) values('h1','c1','s1','-1') "
                       "insert into T_L_HANGUPD(MID, T_L_GOODS_ID, QTY) values('h1','g1',2) "
                       "insert into T_L_HANGUPD(MID, T_L_GOODS_ID, QTY) values('h1','g2',1.5) "
                       "insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER) values('h2','c1','s1','-1') "
                       "insert into T_L_HANGUPD(MID, T_L_GOODS_ID, QTY) values('h2','g1',1)"));
    // The view lists each goods' name and quantity, joined by ", ", after the member's code and
    // name.
    EXPECT_EQ(Scalar(QStringLiteral("select CODE + ' ' + NAME + ': ' + DISC from VIW_T_L_HANGUP where ID='h1'")),
              QStringLiteral("001 Ann: Tea x 2, Cup x 1.5"));
    // CREATEDATE is not inserted, yet the view shows it filled.
    EXPECT_FALSE(Scalar(QStringLiteral("select CREATEDATE from VIW_T_L_HANGUP where ID='h1'")).isEmpty());
    // Deleting the header h1 also removes its lines, while h2's line stays.
    Db().execute(QStringLiteral("delete from T_L_HANGUP where ID='h1'"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_HANGUPD where MID='h1'")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_HANGUPD where MID='h2'")), 1);
}

// Enough lines to overflow a sum of the largest amounts are refused.
TEST(ParseCostLines, ReadsAtMostTenThousandLines)
{
    // 999999999 is the largest amount this test uses, nine whole digits. A ten-digit price is
    // refused in the reader tests.
    const QString line = Line("b1", "g1", "999999999,1,1,999999999,999999999");
    QList<CostLine> lines;
    // 10000 lines of 999999999 are read.
    EXPECT_TRUE(ParseCostLines(line.repeated(10000), lines));
    EXPECT_EQ(lines.size(), 10000);
    // One line more makes the whole batch refused.
    EXPECT_FALSE(ParseCostLines(line.repeated(10001), lines));
}

// The fixture runs the same procedures from two threads, each on its own connection to the same
// database.
class TwoWorkstationsTest : public GoodsCostProcedureTest {
protected:
    // Each workstation sells `sales` times one goods of 1 on the card of c1
    // and tops it up `topUps` times by 2; gives the number of saved sales.
    int SellAtOnce(int sales, int topUps)
    {
        // This server opens the database under the fixture's home directory, so each thread can
        // connect on its own.
        const SqlServer server(home.path() + QStringLiteral("/Data"));
        // This counter is atomic because both threads increment it.
        std::atomic<int> saved = 0;
        const auto run = [&](int workstation) {
            const std::unique_ptr<SqlConnection> own = server.connect(QString::fromLatin1(ShopDatabase::kName));
            for (int i = 0; i < sales; ++i) {
                // Bill IDs like w1-0 and w2-0 never collide between the workstations, and top-up
                // bills take a further 't' in front.
                const QString bill = QStringLiteral("w%1-%2").arg(workstation).arg(i);
                // Only the first topUps iterations top up, each before that iteration's sale.
                if (i < topUps)
                    own->execute(QStringLiteral("exec PRO_SAVECHARGEAMT 't%1','c1','s1','-1',2,0,2,'',2,2,0,'',0,'',0")
                                     .arg(bill));
                // A refused sale is swallowed, so only saved sales are counted.
                try {
                    // The card pays the whole 1 of each sale.
                    own->execute(SaleCall(bill, "c1", "", Line(bill, "g1", "1,1,1,1,1"), "1", "1,1,0,0,0,0,'',0,'',0"));
                    ++saved;
                } catch (const SqlError &) {
                }
            }
        };
        std::thread first(run, 1);
        std::thread second(run, 2);
        first.join();
        second.join();
        return saved;
    }
};

TEST_F(TwoWorkstationsTest, CardSalesAndTopUpsAtOnceKeepBalancePointsStockAndNumbersExact)
{
    // JFCOST at 1 lets each sale of 1 earn one point. The stock rows are deleted so g1's stock
    // ends as minus the quantity sold.
    Db().execute(QStringLiteral("update T_L_CLIENTLEVEL set JFCOST=1 where ID='lv' update T_L_CLIENT set AMT=300, "
                                "JF=0 where ID='c1' delete from T_L_STOCK"));
    // Balance 300 plus 2 x 50 top-ups of 2 gives 500, which covers all 2 x 200 sales of 1. So all
    // 400 are saved and 100 is left.
    EXPECT_EQ(SellAtOnce(200, 50), 400);
    EXPECT_EQ(Scalar(QStringLiteral("select AMT from T_L_CLIENT where ID='c1'")), QStringLiteral("100"));
    EXPECT_EQ(Scalar(QStringLiteral("select JF from T_L_CLIENT where ID='c1'")), QStringLiteral("400"));
    EXPECT_EQ(Scalar(QStringLiteral("select QTY from T_L_STOCK where T_L_GOODS_ID='g1'")), QStringLiteral("-400"));
    // 400 distinct codes show that no two concurrent sales got the same bill number.
    EXPECT_EQ(Count(QStringLiteral("select count(distinct BILLCODE) from T_L_COST where COSTTYPE='SPXF'")), 400);
    EXPECT_TRUE(Db().execute(QStringLiteral("exec PRO_CHECKSTOCK")).resultSets.value(0).rows.isEmpty());
}

TEST_F(TwoWorkstationsTest, WithTooSmallABalanceTheRefusedSalesChangeNothing)
{
    // A balance of 150 without top-ups can pay exactly 150 of the 200 attempted sales.
    Db().execute(QStringLiteral("update T_L_CLIENT set AMT=150 where ID='c1' delete from T_L_STOCK"));
    EXPECT_EQ(SellAtOnce(100, 0), 150);
    EXPECT_EQ(Scalar(QStringLiteral("select AMT from T_L_CLIENT where ID='c1'")), QStringLiteral("0"));
    // Each table holding 150 rows shows that the 50 refused sales left nothing behind.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST")), 150);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COSTD")), 150);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_D_COSTCASH")), 150);
    EXPECT_EQ(Scalar(QStringLiteral("select QTY from T_L_STOCK where T_L_GOODS_ID='g1'")), QStringLiteral("-150"));
    EXPECT_TRUE(Db().execute(QStringLiteral("exec PRO_CHECKSTOCK")).resultSets.value(0).rows.isEmpty());
}

}   // namespace
