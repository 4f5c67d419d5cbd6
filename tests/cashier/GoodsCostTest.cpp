// The goods consumption's lines, stock check, detail batch, call text and
// suspended sales' statements, on the shipped database.
#include "cashier/GoodsCost.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "database/GoodsCostRoutines.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/FenLineAmount.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"
#include "tests/support/Money.h"

#include <gtest/gtest.h>

namespace {

// Builds a line price from a source price and a rate. The price is source × rate in currency
// units, with any units below the smallest truncated, e.g. 9.99 × 0.85 = 8.4915.
LinePrice Priced(const char *scrprice, const char *rate)
{
    const Currency source = Money(scrprice);
    const Currency discount = Money(rate);
    return {source, discount, Currency::FromUnits(source.Units() * discount.Units() / Currency::UnitsPerWhole)};
}

// Fixture with goods g1, g2 and the service svc, and stock in shop s1 of 5 g1 and 1 g2. svc has no
// stock row.
class GoodsCostTest : public ShopDatabaseTest {
public:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        MainConn->Direct().execute(
            QStringLiteral("insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'Tea') "
                           "insert into T_L_GOODS(ID, CODE, NAME) values('g2', 'G2', 'Cup') "
                           "insert into T_L_GOODS(ID, CODE, NAME, SERVICE) values('svc', 'S1', 'Wash', 1) "
                           "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('s1', 'g1', 5) "
                           "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('s1', 'g2', 1)"));
        // "where 1=2" opens T_L_COSTD's fields with no rows, an empty line set for each test.
        data.SetConn(MainConn);
        QString error;
        ASSERT_TRUE(data.DBSQL(QStringLiteral("select * from T_L_COSTD where 1=2"), error)) << error.toStdString();
    }

    DataSet &Lines() { return *data.GetDS(); }

    // Adds a line with the IDs L1, L2 and so on, and returns the row index of the line that was
    // added or grown, as SetLineValue uses it. lineNo is never reset, so the IDs keep counting
    // across cases.
    int Add(const char *goods, const char *scrprice = "10", const char *rate = "1", bool muti = false)
    {
        return AddSaleGoods(Lines(), QStringLiteral("L%1").arg(++lineNo), QLatin1String(goods), Priced(scrprice, rate),
                            muti);
    }

    // goods SCRPRICE DISCRATE QTY PRICE AMT per line.
    QString Text()
    {
        // Amounts go through ReadAmount and ToText, so trailing zeros drop: "10", not "10.00".
        QStringList rows;
        for (int row = 0; row < Lines().RecordCount(); ++row) {
            QStringList values{Lines().ValueAt(row, Lines().FindField(QStringLiteral("T_L_GOODS_ID"))).toString()};
            for (const char *field : {"SCRPRICE", "DISCRATE", "QTY", "PRICE", "AMT"})
                values << ReadAmount(Lines().ValueAt(row, Lines().FindField(QLatin1String(field)))).ToText();
            rows << values.join(QLatin1Char(' '));
        }
        return rows.join(QStringLiteral(" | "));
    }

    DBPkg data;
    int lineNo = 0;
};

// Each case starts from an empty line set and checks the lines and the total.
TEST_F(GoodsCostTest, LinesKeepPriceTimesRateAndAmountToTheFen)
{
    const struct {
        std::function<void(GoodsCostTest &)> steps;
        const char *lines;
        const char *total;
    } cases[] = {
        {[](GoodsCostTest &t) { t.Add("g1"), t.Add("g1"); }, "g1 10 1 2 10 20", "20"},
        {[](GoodsCostTest &t) { t.Add("g1", "10", "1", true), t.Add("g1", "10", "1", true); },
         "g1 10 1 1 10 10 | g1 10 1 1 10 10", "20"},
        {[](GoodsCostTest &t) {
             // 1.5 then another 1 merge to 2.5 × 10 = 25.
             SetLineValue(t.Lines(), t.Add("g1"), QStringLiteral("QTY"), Money("1.5"));
             t.Add("g1");
         },
         "g1 10 1 2.5 10 25", "25"},
        {[](GoodsCostTest &t) { SetLineValue(t.Lines(), t.Add("g1"), QStringLiteral("PRICE"), Money("8")); },
         "g1 10 0.8 1 8 8", "8"},
        {[](GoodsCostTest &t) { SetLineValue(t.Lines(), t.Add("g1", "0"), QStringLiteral("PRICE"), Money("8")); },
         "g1 8 1 1 8 8", "8"},
        {[](GoodsCostTest &t) {
             // 9.99 × 0.85 = 8.4915, then 3 × 8.4915 = 25.4745, kept as 25.47 fen.
             SetLineValue(t.Lines(), t.Add("g2", "9.99"), QStringLiteral("DISCRATE"), Money("0.85"));
             SetLineValue(t.Lines(), 0, QStringLiteral("QTY"), Money("3"));
         },
         "g2 9.99 0.85 3 8.4915 25.47", "25.47"},
        {[](GoodsCostTest &t) {
             // The amounts round half to even to the fen, 0.125 to 0.12 and 0.135 to 0.14. The
             // total 0.26 adds the rounded amounts.
             t.Add("g1", "0.125");
             t.Add("g2", "0.135");
         },
         "g1 0.125 1 1 0.125 0.12 | g2 0.135 1 1 0.135 0.14", "0.26"},
    };
    for (const auto &c : cases) {
        QString error;
        // Empties the line set again, so each case starts with no lines.
        ASSERT_TRUE(data.DBSQL(QStringLiteral("select * from T_L_COSTD where 1=2"), error));
        c.steps(*this);
        EXPECT_EQ(Text().toStdString(), c.lines);
        EXPECT_EQ(SaleTotal(Lines()).ToText().toStdString(), c.total) << c.lines;
    }
}

TEST_F(GoodsCostTest, F4TakesAQuantityWhoseWholeNumberHalfToEvenIsAboveZero)
{
    const struct {
        const char *qty;
        bool accepted;
    } cases[] = {{"0.5", false}, {"0.51", true}, {"1.5", true}, {"0", false}, {"-3", false}, {"2.5", true}};
    for (const auto &c : cases)
        EXPECT_EQ(QtyAccepted(Money(c.qty)), c.accepted) << c.qty;
}

TEST_F(GoodsCostTest, StockCheckAddsUpAGoodsLinesAndSkipsServicesAndReturns)
{
    const struct {
        std::function<void(GoodsCostTest &)> steps;
        int refusedRow;
        QString message;
    } cases[] = {
        {[](GoodsCostTest &t) {
             // Two separate g1 lines of 3 each need 6 against a stock of 5. The second line, row
             // 1, is refused.
             SetLineValue(t.Lines(), t.Add("g1", "1", "1", true), QStringLiteral("QTY"), Money("3"));
             SetLineValue(t.Lines(), t.Add("g1", "1", "1", true), QStringLiteral("QTY"), Money("3"));
         },
         1, QStringLiteral("系统设置不允许负库存出库，当前行商品库存不足！")},
        {[](GoodsCostTest &t) {
             // The service line and the return of −4 g2 are skipped, and 5 g1 equals the stock
             // exactly: nothing is refused (−1) and the message stays empty.
             t.Add("svc");
             SetLineValue(t.Lines(), t.Add("g1"), QStringLiteral("QTY"), Money("5"));
             SetLineValue(t.Lines(), t.Add("g2"), QStringLiteral("QTY"), Money("-4"));
         },
         -1, QString()},
        {[](GoodsCostTest &t) { SetLineValue(t.Lines(), t.Add("g2"), QStringLiteral("QTY"), Money("1.01")); }, 0,
         QStringLiteral("系统设置不允许负库存出库，当前行商品库存不足！")},
        {[](GoodsCostTest &t) {
             t.Add("g1");
             // g3 exists but has no stock row in s1, so its line, row 1, is refused.
             MainConn->Direct().execute(QStringLiteral("insert into T_L_GOODS(ID, CODE, NAME) values('g3','G3','N')"));
             t.Add("g3");
         },
         1, QStringLiteral("系统设置不允许负库存出库，当前行商品库存不足！")},
        {[](GoodsCostTest &t) { t.Add("gone' or '1'='1"); }, 0, QStringLiteral("商品不存在，请检查！")},
    };
    for (const auto &c : cases) {
        QString error;
        ASSERT_TRUE(data.DBSQL(QStringLiteral("select * from T_L_COSTD where 1=2"), error));
        c.steps(*this);
        QString message;
        // The returned index is the refused row, or −1 when every line passes.
        EXPECT_EQ(CheckQty(Lines(), QStringLiteral("s1"), message), c.refusedRow) << Text().toStdString();
        EXPECT_EQ(message.toStdString(), c.message.toStdString());
    }
}

// The batch the window writes is the one the procedure reads.
TEST_F(GoodsCostTest, DetailBatchIsReadBackByTheProceduresGrammar)
{
    // The first line, g1 at 9.99 × 0.85, has no salesmen and gives 8.49 in the batch.
    Add("g1", "9.99", "0.85");
    SetLineValue(Lines(), Add("g2"), QStringLiteral("QTY"), Money("1.5"));
    // Record number 2 is the second line added, g2, which gets the salesmen.
    Lines().SetRecNo(2);
    Lines().Edit();
    Lines().FieldByName(QStringLiteral("T_L_YEWUYUAN_ID")).SetValue(QStringLiteral("e1,e2"));
    Lines().FieldByName(QStringLiteral("T_L_YEWUYUAN_NAME")).SetValue(QStringLiteral("O'Hara,Li"));
    Lines().Post();
    int id = 0;
    // IDs come from the lambda, n1 and n2. Each quote in the bill ID and names is doubled.
    const QString batch = MakeDetailSQL(QStringLiteral("b'1"), Lines(),
                                        [&id] { return QStringLiteral("n%1").arg(++id); });
    EXPECT_EQ(batch.toStdString(),
              " insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT, "
              "T_L_YEWUYUAN_ID,T_L_YEWUYUAN_NAME) values('n1','b''1','g1',9.99,0.85,1,8.4915,8.49,'','')"
              " insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT, "
              "T_L_YEWUYUAN_ID,T_L_YEWUYUAN_NAME) values('n2','b''1','g2',10,1,1.5,10,15,'e1,e2','O''Hara,Li')");
    QList<CostLine> read;
    // Parsing the batch undoes the quoting: mid and the names come back as they were.
    ASSERT_TRUE(ParseCostLines(batch, read));
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[1].mid, QStringLiteral("b'1"));
    EXPECT_EQ(read[1].salesmenNames, QStringLiteral("O'Hara,Li"));
    // The stored amount equals FenLineAmount of the line's quantity and price.
    EXPECT_EQ(read[0].amt, FenLineAmount(read[0].qty, read[0].price));
}

TEST_F(GoodsCostTest, EachMissingGroupDropsExactlyItsArguments)
{
    // Quotes in the member ID and the text are doubled in the call, as head shows.
    GoodsCostCall call{QStringLiteral("b1"),
                       QStringLiteral("c'1"),
                       QStringLiteral("s1"),
                       QStringLiteral("u1"),
                       QStringLiteral("e1"),
                       QStringLiteral(" insert x"),
                       Money("20.5"),
                       QStringLiteral("it's"),
                       {},
                       {}};
    call.checkout.actual = Money("20.5");
    call.checkout.cash = Money("30");
    call.checkout.change = Money("9.5");
    call.checkout.tradeNo = QStringLiteral("T9");
    call.checkout.couponCode = QStringLiteral("Q1");
    call.checkout.pointsSpent = 7;
    // The arguments that every call carries, whichever groups are present.
    const QString head = QStringLiteral("exec PRO_SAVECOSTGOODSAMT 'b1','c''1','s1','u1','e1',' insert x',20.5,'it''s',"
                                        "20.5,0,0,7,30,0,'',0,'',9.5");
    const struct {
        CostCallGroups groups;
        QString tail;
    } cases[] = {
        {{true, true, true}, QStringLiteral(",'T9',0,0,'Q1',0,0")},
        {{false, true, true}, QStringLiteral(",'Q1',0,0")},
        {{true, false, true}, QStringLiteral(",'T9',0,0,0")},
        {{true, true, false}, QStringLiteral(",'T9',0,0,'Q1',0")},
        {{false, false, false}, QString()},
    };
    for (const auto &c : cases) {
        call.groups = c.groups;
        EXPECT_EQ(GoodsCostCallSql(call).toStdString(), (head + c.tail).toStdString());
    }
    // The procedure in the shipped database takes all three groups.
    const CostCallGroups shipped = ProbeCostCallGroups();
    EXPECT_TRUE(shipped.tradeNo && shipped.coupon && shipped.pavlen);
}

TEST_F(GoodsCostTest, SuspendedSalesStatementsAndListQuery)
{
    // The second goods ID has a quote, to check quoting in each detail row.
    Add("g1");
    SetLineValue(Lines(), Add("g'2"), QStringLiteral("QTY"), Money("2.5"));
    // One insert for the hold, then one detail insert per line with its quantity, e.g. 2.5.
    EXPECT_EQ(HangupSql(QStringLiteral("h1"), QStringLiteral("c1"), QStringLiteral("s1"), QStringLiteral("u1"), Lines())
                  .toStdString(),
              "insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER) values('h1','c1','s1','u1')"
              " insert into T_L_HANGUPD(MID, T_L_GOODS_ID, QTY) values('h1','g1',1)"
              " insert into T_L_HANGUPD(MID, T_L_GOODS_ID, QTY) values('h1','g''2',2.5)");
    const QDateTime begin(QDate(2026, 3, 4), QTime(5, 6, 7));
    const struct {
        HangupListQuery query;
        const char *sql;
    } cases[] = {
        {{QStringLiteral("s1"), {}, {}, false, QStringLiteral("c'1")},
         "select * from VIW_T_L_HANGUP where T_L_SHOP_ID='s1' and T_L_CLIENT_ID='c''1' order by createdate desc"},
        {{QStringLiteral("s1"), begin, {}, true, QStringLiteral("c1")},
         "select * from VIW_T_L_HANGUP where T_L_SHOP_ID='s1' and CREATEDATE>='2026-03-04 05:06:07' order by "
         "createdate desc"},
        {{QStringLiteral("s1"), begin, begin.addDays(1), false, QStringLiteral("c1")},
         "select * from VIW_T_L_HANGUP where T_L_SHOP_ID='s1' and CREATEDATE>='2026-03-04 05:06:07' and "
         "CREATEDATE<='2026-03-05 05:06:07' and T_L_CLIENT_ID='c1' order by createdate desc"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HangupListSql(c.query).toStdString(), c.sql);
}

// Resuming reads the hold, then deletes it, so a second resume of the same
// hold finds nothing; restoring puts it back as it was, held by the
// operator who restores it.
TEST_F(GoodsCostTest, AResumedHoldIsGoneUntilItIsPutBackAsItWas)
{
    // One string per line with every field of its hold, so a restore can be compared field by
    // field.
    const QString holds = QStringLiteral(
        "select H.ID+'|'+H.T_L_CLIENT_ID+'|'+H.T_L_SHOP_ID+'|'+H.CREATEUSER+'|'"
        "+convert(varchar, H.CREATEDATE, 120)+'|'+D.T_L_GOODS_ID+'|'+cast(D.QTY as varchar) "
        "from T_L_HANGUP H join T_L_HANGUPD D on D.MID=H.ID order by H.ID, D.ID");
    // Hold h'1 has two lines in the order g2, then g'1. Hold 'other' checks that the delete
    // touches only h'1.
    MainConn->Direct().execute(QStringLiteral(
        "insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER, CREATEDATE) values('h''1', 'c1', 's1', "
        "'u1', '2026-01-02 03:04:05') insert into T_L_HANGUPD(MID, T_L_GOODS_ID, QTY) values('h''1', 'g2', 2.5), "
        "('h''1', 'g''1', 1) insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID) values('other', 'c1', 's1') "
        "insert into T_L_HANGUPD(MID, T_L_GOODS_ID, QTY) values('other', 'g1', 1)"));
    const QStringList before = Column(holds);
    QString error;
    ASSERT_TRUE(WorkDB->DBSQL(HeldSaleSql(QStringLiteral("h'1")), error)) << error.toStdString();
    const std::optional<SuspendedSale> sale = SuspendedSaleFrom(*WorkDB->GetDS());
    ASSERT_TRUE(sale.has_value());
    EXPECT_EQ(sale->lines.size(), 2);
    // Lines come back in detail order, g2 first, with quantity 2.5.
    EXPECT_EQ(sale->lines.value(0).first, QStringLiteral("g2"));
    EXPECT_EQ(sale->lines.value(0).second.ToText(), QStringLiteral("2.5"));
    // The resume deletes the hold after reading it.
    ASSERT_TRUE(WorkDB->doSQL(DeleteHangupSql(QStringLiteral("h'1")), error)) << error.toStdString();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_HANGUPD where MID='h''1'")), 0);
    // The other hold's line stays.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_HANGUPD where MID='other'")), 1);

    ASSERT_TRUE(WorkDB->DBSQL(HeldSaleSql(QStringLiteral("h'1")), error)) << error.toStdString();
    // Once deleted, the hold reads back as nullopt.
    EXPECT_FALSE(SuspendedSaleFrom(*WorkDB->GetDS()).has_value()) << "a second till finds nothing";

    // Restores the copy read before the delete, under operator u2.
    ASSERT_TRUE(WorkDB->doSQL(RestoreHangupSql(*sale, QStringLiteral("u2")), error)) << error.toStdString();
    // Every row matches its state before the resume, except that u1 becomes u2.
    EXPECT_EQ(Column(holds), before.join('\n').replace(QStringLiteral("|u1|"), QStringLiteral("|u2|")).split('\n'));
}

}   // namespace
