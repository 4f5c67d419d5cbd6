// The points exchange's rules on the shipped database: the goods search,
// the lines, the stock check and the saving call, whose batch the
// procedure then reads.
#include "cashier/PointsExchange.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

namespace {

class PointsExchangeRulesTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // g2's name contains % and _, to test literal matching. sv is a service with an empty
        // barcode, and "no" cannot be exchanged because its CANJF is 0. g1 has a stock of 3 and c1
        // has 500 points.
        Db().execute(
            QStringLiteral("insert into T_L_GOODS(ID, CODE, NAME, BARCODE, CANJF, DHJF, SERVICE) values"
                           "('g1', 'G1', N'水杯', '690001', 1, 100, 0), ('g2', 'G2', N'50%_off', '690002', 1, 7, 0), "
                           "('sv', 'S1', N'洗车', '', 1, 50, 1), ('no', 'N1', N'水壶', '690003', 0, 10, 0) "
                           "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('-1', 'g1', 3) "
                           "insert into T_L_CLIENT(ID, CODE, NAME, JF) values('c1', '001', 'Ann', 500)"));
        lines.SetConn(MainConn);
        QString error;
        // The query returns no rows but gives the in-memory lines the columns of T_L_COSTJFD.
        ASSERT_TRUE(lines.DBSQL(QStringLiteral("select * from T_L_COSTJFD where 1=2"), error));
        // db is the connection the stock check reads through.
        db.SetConn(MainConn);
    }
    SqlConnection &Db() { return MainConn->Direct(); }
    DataSet &Lines() { return *lines.GetDS(); }
    // Each line is rendered as "goods qtyxpoints=subtotal", and lines are joined with ", ".
    QString Text()
    {
        QStringList text;
        DataSet &rows = Lines();
        for (int row = 0; row < rows.RecordCount(); ++row)
            text << QStringLiteral("%1 %2x%3=%4")
                        .arg(rows.ValueAt(row, rows.FindField("T_L_GOODS_ID")).toString(),
                             rows.ValueAt(row, rows.FindField("QTY")).toString(),
                             rows.ValueAt(row, rows.FindField("DHJF")).toString(),
                             rows.ValueAt(row, rows.FindField("JF")).toString());
        return text.join(QStringLiteral(", "));
    }

    DBPkg lines;
    DBPkg db;
};

// "G" matches codes G1 and G2 but not S1 or N1. "%_" and "_" match only g2, so the wildcards are
// taken as literal characters. "水" does not match "no" because that goods cannot be exchanged. A
// quote finds nothing and raises no error. The empty text lists every goods that can be exchanged,
// the service included.
TEST_F(PointsExchangeRulesTest, TheSearchFindsExchangeableGoodsByAnyPartTakingTheTextLiterally)
{
    const struct {
        const char *text;
        const char *ids;
    } cases[] = {
        {"G", "g1 g2"}, {"6900", "g1 g2"}, {"水", "g1"},    {"sb", "g1"},
        {"%_", "g2"},   {"_", "g2"},       {"O'Brien", ""}, {"", "g1 g2 sv"},
    };
    for (const auto &c : cases) {
        QStringList ids;
        // The test appends its own ordering to the search SQL so that the ids come back in a fixed
        // order.
        for (const QVariantList &row : Db().query(ExchangeSearchSql(QString::fromUtf8(c.text)) + " order by ID").rows)
            ids << row.value(0).toString();
        EXPECT_EQ(ids.join(QLatin1Char(' ')).toStdString(), c.ids) << c.text;
    }
}

TEST_F(PointsExchangeRulesTest, AGoodsAgainAddsOneAndAQuantityBelowZeroIsZero)
{
    AddExchangeGoods(Lines(), "g1", 100, "l1");
    AddExchangeGoods(Lines(), "g2", 7, "l2");
    // Adding g1 again raises its quantity to 2, and the new id l3 is not used.
    AddExchangeGoods(Lines(), "g1", 100, "l3");
    EXPECT_EQ(Text(), "g1 2x100=200, g2 1x7=7");
    EXPECT_EQ(ExchangeTotal(Lines()), 207);
    // Record 2 is g2's line; the quantity of -5 is stored as 0, and the current record stays on
    // that line.
    Lines().SetRecNo(2);
    SetExchangeQty(Lines(), -5);
    Lines().Post();
    EXPECT_EQ(Text(), "g1 2x100=200, g2 0x7=0");
    EXPECT_EQ(ExchangeTotal(Lines()), 200);
    EXPECT_EQ(Lines().RecNo(), 2);
}

// A line takes no more than the save reads (nine digits), its points
// included: what would pass is refused and the line stays as it was.
TEST_F(PointsExchangeRulesTest, ALineTakesNoMoreThanNineDigits)
{
    // Two units of 400,000,000 give 800,000,000. A third unit would give 1,200,000,000, which
    // passes nine digits, so it is refused.
    ASSERT_TRUE(AddExchangeGoods(Lines(), "g1", 400000000, "l1"));
    EXPECT_TRUE(AddExchangeGoods(Lines(), "g1", 400000000, "l1"));
    EXPECT_FALSE(AddExchangeGoods(Lines(), "g1", 400000000, "l1"));
    // The refused quantity leaves the dataset out of edit mode, with the line unchanged.
    EXPECT_FALSE(SetExchangeQty(Lines(), 3));
    EXPECT_FALSE(Lines().IsEditing());
    EXPECT_EQ(Text(), "g1 2x400000000=800000000");
    EXPECT_EQ(ExchangeQtyRefusal(400000000), "该行兑换积分超出范围，数量不能大于2！");

    // With 0 points per unit, only the quantity's own nine digits limit the line: 999,999,999 is
    // accepted and 1,000,000,000 is refused.
    ASSERT_TRUE(AddExchangeGoods(Lines(), "g2", 0, "l2"));
    EXPECT_TRUE(SetExchangeQty(Lines(), 999999999));
    Lines().Post();
    EXPECT_FALSE(SetExchangeQty(Lines(), 1000000000));
    Lines().Edit();
    // Writing 1,000,000,000 straight into the field and then calling FollowTypedQty is refused,
    // and after Post the test expects g2's line to show 1.
    Lines().FieldByName("QTY").SetValue(1000000000);
    EXPECT_FALSE(FollowTypedQty(Lines()));
    Lines().Post();
    EXPECT_EQ(Text(), "g1 2x400000000=800000000, g2 1x0=0");
}

TEST_F(PointsExchangeRulesTest, TheStockCheckSkipsServicesAndZeroLinesAndNamesTheFirstShortLine)
{
    const struct {
        const char *what;
        const char *goods;
        qint64 qty;
        QString refusal;
    } cases[] = {
        {"enough stock", "g1", 3, QString()},
        {"short", "g1", 4, ExchangeFormText::StockShort},
        {"no stock row", "g2", 1, ExchangeFormText::StockShort},
        {"a service", "sv", 99, QString()},
        {"a zero line", "g2", 0, QString()},
        {"no such goods", "zz", 1, ExchangeFormText::NoGoods},
    };
    for (const auto &c : cases) {
        QString error;
        // Reloading the empty query leaves exactly one line for each case.
        lines.DBSQL(QStringLiteral("select * from T_L_COSTJFD where 1=2"), error);
        AddExchangeGoods(Lines(), QLatin1String(c.goods), 1, "l1");
        SetExchangeQty(Lines(), c.qty);
        Lines().Post();
        // The stock check reads stock in shop -1, where only g1 has a row, of 3.
        EXPECT_EQ(ExchangeStockRefusal(Lines(), "-1", db), c.refusal) << c.what;
    }
}

// The batch's quotes are doubled once in the line and once more as the
// procedure's argument; the procedure reads it back exactly.
TEST_F(PointsExchangeRulesTest, TheCallCarriesTheBatchTheProcedureAccepts)
{
    // The line id contains a quote. sv's 6 units at 50 points are 300, and 100 + 300 gives the 400
    // passed to the call.
    AddExchangeGoods(Lines(), "g1", 100, "l'1");
    AddExchangeGoods(Lines(), "sv", 50, "l2");
    SetExchangeQty(Lines(), 6);
    Lines().Post();
    const QString sql = ExchangeCallSql({"x'1", "c1", "-1", "-1", 400, "O'Brien"}, Lines());
    // The quote in l'1 is doubled once inside the insert, giving l''1, and doubled again when the
    // batch becomes a string argument, giving l''''1. The same happens to the bill id x'1 used as
    // MID.
    EXPECT_EQ(sql, "exec PRO_SAVEJFDH 'x''1','c1','-1','-1',' insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, "
                   "QTY, JF) values(''l''''1'',''x''''1'',''g1'',100,1,100) insert into T_L_COSTJFD(ID, MID, "
                   "T_L_GOODS_ID, DHJF, QTY, JF) values(''l2'',''x''''1'',''sv'',50,6,300)',400,'O''Brien'");
    // The real procedure runs the batch: the member's 500 drops to 100, and both line ids come
    // back with their quotes intact.
    Db().execute(sql);
    EXPECT_EQ(Scalar("select JF from T_L_CLIENT where ID='c1'"), "100");
    EXPECT_EQ(Column("select ID from T_L_COSTJFD where MID='x''1' order by ID"), QStringList({"l'1", "l2"}));
}

}   // namespace
