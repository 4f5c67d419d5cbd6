// The points exchange's procedure on the shipped database: the line batch
// read by its grammar, never run; points and stock taken in one transaction;
// a repeated exchange ID.
#include "RefusedCalls.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/ConsumptionRoutines.h"
#include "database/PointsExchangeRoutines.h"
#include "database/StockRoutines.h"
#include "platform/base/SqlLiteral.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

namespace {

// One line as the cashier writes it.
QString Line(const char *id, const char *mid, const char *goods, const char *dhjf, const char *qty, const char *jf)
{
    // Text values go through QuotedStr, but numbers go in raw, so cases can replace ",2,200)" with
    // a subquery, a fraction or a long number. The leading blank lets lines be joined with no
    // separator.
    return QStringLiteral(" insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF) values(%1,%2,%3,%4,%5,%6)")
        .arg(QuotedStr(QLatin1String(id)), QuotedStr(QLatin1String(mid)), QuotedStr(QLatin1String(goods)),
             QLatin1String(dhjf), QLatin1String(qty), QLatin1String(jf));
}

QString Call(const char *id, const char *member, const QString &batch, const char *total)
{
    // The whole batch is passed as one quoted string parameter, so the procedure receives
    // statement text as data and must parse it. The remark O'Brien puts a quote into a plain
    // parameter.
    return QStringLiteral("exec PRO_SAVEJFDH %1,%2,'-1','-1',%3,%4,%5")
        .arg(QuotedStr(QLatin1String(id)), QuotedStr(QLatin1String(member)), QuotedStr(batch), QLatin1String(total),
             QuotedStr(QStringLiteral("O'Brien")));
}

TEST(ExchangeGrammar, ReadsOnlyTheCashiersInsertsOfLiterals)
{
    // The goods ID g'1 holds a quote, which QuotedStr doubles; the last checks require the parser
    // to give it back as g'1.
    const QString one = Line("l1", "x1", "g'1", "100", "2", "200");
    const struct {
        const char *what;
        QString batch;
        // -1 marks a batch that ParseExchangeLines refuses. Any other value is the number of lines
        // read.
        int lines;   // -1: refused
    } cases[] = {
        {"one line", one, 1},
        {"two lines without a separator", one + Line("l2", "x1", "g2", "50", "0", "0"), 2},
        {"keywords in any case and free blanks",
         QStringLiteral("INSERT  INTO t_l_costjfd ( id ,mid,T_L_GOODS_ID,DHJF,QTY,JF ) VALUES ( 'a','x1','g',1,1,1 )"),
         1},
        {"another table", QString(one).replace(QStringLiteral("T_L_COSTJFD"), QStringLiteral("T_L_CLIENT")), -1},
        {"a second statement", one + QStringLiteral("; update T_L_CLIENT set JF=99999"), -1},
        {"a delete after it", one + QStringLiteral(" delete from T_L_JF"), -1},
        {"a subquery", QString(one).replace(QStringLiteral(",2,200)"), QStringLiteral(",(select 2),200)")), -1},
        {"a comment", one + QStringLiteral(" -- x"), -1},
        {"columns in another order", QString(one).replace(QStringLiteral("QTY, JF"), QStringLiteral("JF, QTY")), -1},
        {"a fraction", QString(one).replace(QStringLiteral(",2,200)"), QStringLiteral(",2.5,250)")), -1},
        {"nine digits", QString(one).replace(QStringLiteral(",2,200)"), QStringLiteral(",999999999,-999999999)")), 1},
        {"a quantity of ten digits",
         QString(one).replace(QStringLiteral(",2,200)"), QStringLiteral(",1000000000,100000000000)")), -1},
        {"a quantity whose points wrap",
         QString(one).replace(QStringLiteral(",2,200)"), QStringLiteral(",184467440737095517,84)")), -1},
        {"an open quote", QStringLiteral(" insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF) values('a"),
         -1},
        {"nothing", QString(), 0},
    };
    // A refused batch comes back empty and is counted as -1. An empty batch is not refused: it
    // gives zero lines, and the procedure turns that into BadLines itself. Nine-digit values, even
    // a negative JF, are accepted, while a ten-digit quantity or a fraction is refused.
    for (const auto &c : cases) {
        const auto lines = ParseExchangeLines(c.batch);
        EXPECT_EQ(lines ? int(lines->size()) : -1, c.lines) << c.what;
    }
    const auto lines = ParseExchangeLines(one);
    // JF must come back as the integer 200, not as text.
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->first().goods, QStringLiteral("g'1"));
    EXPECT_EQ(lines->first().jf, 200);
}

class PointsExchangeTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // c1 and c2 hold 500 points each, and rich holds 5000. g1 is exchangeable stock, sv and p1
        // are exchangeable services, and no has CANJF 0. Only g1 has stock: 10 at shop -1.
        Db().execute(QStringLiteral(
            "insert into T_L_CLIENT(ID, CODE, NAME, JF) values('c1', '001', 'Ann', 500), ('c2', '002', 'Bo', 500), "
            "('rich', '003', 'Cy', 5000) "
            "insert into T_L_GOODS(ID, CODE, NAME, CANJF, DHJF, SERVICE) values('g1', 'G1', N'水杯', 1, 100, 0), "
            "('sv', 'S1', N'洗车', 1, 50, 1), ('no', 'N1', N'烟', 0, 10, 0), ('p1', 'P1', N'贴纸', 1, 1, 1) "
            "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('-1', 'g1', 10)"));
    }

    SqlConnection &Db() { return MainConn->Direct(); }

    QString State()
    {
        // Values in a row are joined by blanks and rows by " | ", in the order of the queries.
        // rich is left out, so its points are not part of the compared state.
        QStringList parts;
        for (const char *query : {"select ID, T_L_CLIENT_ID, QTY, JF, AFTERJF, REMARK from T_L_JFDH",
                                  "select ID, MID, T_L_GOODS_ID, "
                                  "DHJF, QTY, JF from T_L_COSTJFD order by ID",
                                  "select JFTYPE, JF, SOURCEID from T_L_JF",
                                  "select ID, JF from T_L_CLIENT where ID in ('c1','c2') order by ID",
                                  "select T_L_GOODS_ID, QTY from T_L_STOCK order by T_L_GOODS_ID"})
            for (const QVariantList &row : Db().query(QLatin1String(query)).rows) {
                QStringList values;
                for (const QVariant &value : row)
                    values << value.toString();
                parts << values.join(QLatin1Char(' '));
            }
        return parts.join(QStringLiteral(" | "));
    }
};

TEST_F(PointsExchangeTest, TakesThePointsAndTheStockOfGoodsThatAreNoServices)
{
    // The lines are 2×100 of g1, 6×50 of sv, and 0 of g1, giving 200+300+0 = 500, which matches
    // the total passed.
    Db().execute(Call("x1", "c1",
                      Line("l1", "x1", "g1", "100", "2", "200") + Line("l2", "x1", "sv", "50", "6", "300")
                          + Line("l3", "x1", "g1", "100", "0", "0"),
                      "500"));
    // Header: quantity 8 (2+6+0), 500 points, 0 after (500-500), and the O'Brien remark. The
    // ledger takes -500 with source x1. Stock moves only for g1, 10-2 = 8; the service sv and the
    // zero line move no stock.
    EXPECT_EQ(State().toStdString(),
              "x1 c1 8 500 0 O'Brien | l1 x1 g1 100 2 200 | l2 x1 sv 50 6 300 | l3 x1 g1 100 0 0 | "
              "积分兑换 -500 x1 | c1 0 | c2 500 | g1 8");
    // The printed bill code starts with DH. The print view and the report list all three lines,
    // including the zero-quantity one.
    EXPECT_TRUE(Scalar(QStringLiteral("select BILLCODE from VIW_PRINT_JFDH where ID='x1'")).startsWith("DH"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from VIW_PRINT_JFDHD where ID='x1'")), 3);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from RPT_T_L_JFDH where ID='x1' and T_L_GOODS_NAME is not null")),
              3);
    // The fixture's stock of 10 has no movement; the recount sees the exchange's 2 out.
    const ResultSet recount = Db().query(QStringLiteral("exec PRO_CHECKSTOCK"));
    // PRO_CHECKSTOCK returns a single row, for g1, and its fourth column is -2, the exchange's 2
    // taken out.
    ASSERT_EQ(recount.rows.size(), 1);
    EXPECT_EQ(recount.rows.first().value(1).toString(), QStringLiteral("g1"));
    EXPECT_EQ(recount.rows.first().value(3).toDouble(), -2.0);
}

TEST_F(PointsExchangeTest, RefusesWholeAndChangesNothing)
{
    // ZEROOUT is on so that the short-stock case can be refused.
    Db().execute(QStringLiteral("update T_F_ACCOPT set VALUE='1' where NAME='ZEROOUT'"));
    const QString good = Line("l1", "x1", "g1", "100", "2", "200");
    // Cases in order: the same line twice, or no line, fails as BadLines. A line with MID x0 fails
    // as WrongExchange. A DHJF of 1 against g1's 100, or JF 100 for 2×100, fails as PointsChanged.
    // A total of 100 against lines of 200 is a mismatch. 501 points of p1 is more than c1's 500.
    // rich has the points for 11 of g1 but only 10 in stock. Member -1 is refused with its own
    // message.
    ExpectEachRefused(
        Db(),
        {
            {"another table", Call("x1", "c1", QString(good).replace("T_L_COSTJFD", "T_L_JF"), "200"),
             ExchangeText::BadLines},
            {"a second statement", Call("x1", "c1", good + QStringLiteral(" update T_L_CLIENT set JF=9999"), "200"),
             ExchangeText::BadLines},
            {"a subquery", Call("x1", "c1", QString(good).replace(",2,", ",(select 2),"), "200"),
             ExchangeText::BadLines},
            {"a line twice", Call("x1", "c1", good + good, "400"), ExchangeText::BadLines},
            {"no line", Call("x1", "c1", QString(), "0"), ExchangeText::BadLines},
            {"a line of another exchange", Call("x1", "c1", Line("l1", "x0", "g1", "100", "2", "200"), "200"),
             ExchangeText::WrongExchange},
            {"a changed DHJF", Call("x1", "c1", Line("l1", "x1", "g1", "1", "2", "2"), "2"),
             ExchangeText::PointsChanged},
            {"points not QTY x DHJF", Call("x1", "c1", Line("l1", "x1", "g1", "100", "2", "100"), "100"),
             ExchangeText::PointsChanged},
            {"a goods not exchangeable", Call("x1", "c1", Line("l1", "x1", "no", "10", "1", "10"), "10"),
             ExchangeText::NotExchangeable},
            {"no such goods", Call("x1", "c1", Line("l1", "x1", "zz", "10", "1", "10"), "10"), ExchangeText::NoGoods},
            {"a negative QTY", Call("x1", "c1", Line("l1", "x1", "g1", "100", "-3", "-300"), "-300"),
             ExchangeText::NegativeQty},
            {"a total other than the lines'", Call("x1", "c1", good, "100"), ExchangeText::TotalMismatch},
            {"501 of 500 points", Call("x1", "c1", Line("l1", "x1", "p1", "1", "501", "501"), "501"),
             ExchangeText::TooFewPoints},
            {"stock short under ZEROOUT", Call("x1", "rich", Line("l1", "x1", "g1", "100", "11", "1100"), "1100"),
             StockText::Short},
            {"the walk-in customer", Call("x1", "-1", good, "200"), QStringLiteral("散客不能进行此操作！")},
        },
        [this] { return State(); });
}

TEST_F(PointsExchangeTest, AllThePointsMayGoAndZeroOutLetsServicesAndZeroLinesPass)
{
    Db().execute(QStringLiteral("update T_F_ACCOPT set VALUE='1' where NAME='ZEROOUT'"));
    // c1 spends exactly its 500 points on the service p1. Under ZEROOUT, the g1 line of 0 still
    // passes, and g1's stock stays 10.
    Db().execute(
        Call("x1", "c1", Line("l1", "x1", "p1", "1", "500", "500") + Line("l2", "x1", "g1", "100", "0", "0"), "500"));
    EXPECT_EQ(Scalar(QStringLiteral("select JF from T_L_CLIENT where ID='c1'")), QStringLiteral("0"));
    EXPECT_EQ(Scalar(QStringLiteral("select QTY from T_L_STOCK where T_L_GOODS_ID='g1'")), QStringLiteral("10"));
}

TEST_F(PointsExchangeTest, AnExchangeIdSavedOnceAnswersTheSameCallAndRefusesOtherLines)
{
    const QString call = Call("x1", "c1", Line("l1", "x1", "g1", "100", "2", "200"), "200");
    // The same call is made twice. The second is answered without error and must change nothing.
    Db().execute(call);
    const QString saved = State();
    Db().execute(call);
    EXPECT_EQ(State(), saved);
    // Under the saved ID x1, another quantity or another member must throw and leave the saved
    // state as it was.
    for (const QString &other : {Call("x1", "c1", Line("l1", "x1", "g1", "100", "3", "300"), "300"),
                                 Call("x1", "c2", Line("l1", "x1", "g1", "100", "2", "200"), "200")}) {
        EXPECT_THROW(Db().execute(other), SqlError);
        EXPECT_EQ(State(), saved);
    }
}

}   // namespace
