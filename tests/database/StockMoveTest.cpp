// The guarded stock move every saving procedure shares: exact quantities,
// ZEROOUT's refusal, services and unknown goods, a stale read.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/kit/StockLedger.h"
#include "database/kit/Texts.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

using namespace Procedure;

namespace {

// Runs the shared stock-move routine and the stock views against a fixture shop database with one
// goods row kept in stock and one marked as a service. Move wraps ChangeStock for shop s1 in a
// RoutineCall with no parameters and turns either outcome into text, so one table of steps can
// compare new quantities and refusals alike. SetZeroOut rewrites the ZEROOUT option before a move,
// and each step starts from the quantity the earlier steps left, so step order matters. Other
// tests cover PRO_CHECKSTOCK's repair of an unexplained balance and the rebuilding of an older
// movements view when a file is opened.
class StockMoveTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // One batch with two inserts: 'g1' keeps stock, and 'svc' has SERVICE set to 1, which
        // KeepsStock reports as false further down.
        Db().execute(QStringLiteral("insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'Tea') "
                                    "insert into T_L_GOODS(ID, CODE, NAME, SERVICE) values('svc', 'S1', 'Wash', 1)"));
    }

    SqlConnection &Db() { return MainConn->Direct(); }

    // Moves stock as a procedure would; gives the new quantity or the refusal.
    QString Move(const QString &goods, const char *qty)
    {
        RoutineCall call(Db(), parameters, {});
        Currency change;
        // A quantity text that fails to parse fails the test, but the move still runs with
        // whatever change holds.
        EXPECT_TRUE(Currency::Parse(QLatin1String(qty), change));
        try {
            return ChangeStock(call, {QStringLiteral("s1"), goods, change}).ToText();
        } catch (const SqlError &error) {
            // Strips kProcedureErrorPrefix so a refusal compares equal to the bare StockText
            // constant, such as StockText::Short.
            return error.text().mid(int(qstrlen(kProcedureErrorPrefix)));
        }
    }

    void SetZeroOut(const char *value)
    {
        // The option value is bound as :v rather than spliced into the statement text.
        Db().execute(QStringLiteral("update T_F_ACCOPT set VALUE=:v where NAME='ZEROOUT'"),
                     {{QStringLiteral("v"), QLatin1String(value)}});
    }

    // Left empty, so every RoutineCall here is built with no parameters.
    QList<RoutineParameter> parameters;
};

TEST_F(StockMoveTest, MovesExactlyAndRefusesAFallBelowZeroOnlyUnderZeroOut)
{
    struct Step {
        const char *zeroOut;
        const char *qty;
        QString expected;
    };
    // Traced on g1 from 0: it rises to 3.3, then falls to 3.2. Under ZEROOUT a fall to exactly 0
    // passes, but 0.0001 more is refused. With ZEROOUT off, -1.5 takes it to -1.5. With it back
    // on, +0.5 to -1 passes although the result is still below zero, and a further -1 is refused.
    const QList<Step> steps{
        {"0", "3.3", QStringLiteral("3.3")},   {"0", "-0.1", QStringLiteral("3.2")},
        {"1", "-3.2", QStringLiteral("0")},    {"1", "-0.0001", StockText::Short},
        {"0", "-1.5", QStringLiteral("-1.5")}, {"1", "0.5", QStringLiteral("-1")},   // a receipt is never refused
        {"1", "-1", StockText::Short},
    };
    for (const Step &step : steps) {
        SetZeroOut(step.zeroOut);
        EXPECT_EQ(Move(QStringLiteral("g1"), step.qty), step.expected) << step.qty << " under ZEROOUT " << step.zeroOut;
    }
    // The view shows -1, the last accepted quantity, so neither refused move left a trace.
    EXPECT_EQ(Scalar(QStringLiteral("select QTY from VIW_JXC_SUM where T_L_SHOP_ID='s1' and T_L_GOODS_ID='g1'")),
              QStringLiteral("-1"));
}

TEST_F(StockMoveTest, TellsServicesAndRefusesUnknownGoods)
{
    RoutineCall call(Db(), parameters, {});
    EXPECT_TRUE(KeepsStock(call, QStringLiteral("g1")));
    EXPECT_FALSE(KeepsStock(call, QStringLiteral("svc")));
    // An ID holding quotes is taken as an unknown goods ID, so the call throws.
    EXPECT_THROW(KeepsStock(call, QStringLiteral("x' or '1'='1")), SqlError);
}

TEST_F(StockMoveTest, SalesmenViewHidesPasswords)
{
    const ResultSet rows = Db().query(QStringLiteral("select * from T_L_YEWUYUAN"));
    // Keeps the loop below from passing on a view that has no columns.
    EXPECT_FALSE(rows.columns.isEmpty());
    for (const auto &column : rows.columns)
        EXPECT_NE(column.name.toUpper(), QStringLiteral("PASSWORD"));
}

TEST_F(StockMoveTest, CheckListsAndRebuildsABalanceNoMovementExplains)
{
    // A stock balance that no movement explains.
    Db().execute(QStringLiteral("insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('s1', 'g1', 2.5)"));
    // The first run reports the one difference and also sets the balance to what the movements
    // give, which is 0 here.
    const BatchResult first = Db().execute(QStringLiteral("exec PRO_CHECKSTOCK"));
    ASSERT_EQ(first.resultSets.size(), 1);
    const ResultSet &differences = first.resultSets.first();
    ASSERT_EQ(differences.rows.size(), 1);
    EXPECT_EQ(differences.value(0, QStringLiteral("T_L_GOODS_ID")).toString(), QStringLiteral("g1"));
    EXPECT_DOUBLE_EQ(differences.value(0, QStringLiteral("STOCKQTY")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(differences.value(0, QStringLiteral("MOVEQTY")).toDouble(), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select QTY from T_L_STOCK where T_L_GOODS_ID='g1'")), QStringLiteral("0"));
    // QList::value gives an empty result set when none comes back, so this holds whether the
    // second run returns an empty set or none at all.
    EXPECT_TRUE(Db().execute(QStringLiteral("exec PRO_CHECKSTOCK")).resultSets.value(0).rows.isEmpty());
}

// A file made before sale lines kept whether they moved stock has a
// movements view that asks the goods alone; the program makes it again as it
// opens the file, so the stock report follows the lines.
TEST_F(StockMoveTest, AnOlderFilesMovementsViewIsMadeAgainWhenOpened)
{
    // Puts back a view that skips services by the goods' SERVICE flag alone and ignores the line's
    // STOCKMOVED.
    Db().executeNative(QStringLiteral(
        "DROP VIEW VIW_JXC_MOVES; CREATE VIEW VIW_JXC_MOVES AS select K.T_L_SHOP_ID, D.T_L_GOODS_ID, K.CREATEDATE AS "
        "MOVEDATE, 'COST' AS KIND, -D.QTY AS QTY, K.ID AS BILLID, K.BILLCODE, 'x' AS BILLTYPE, K.CREATEDATE from "
        "T_L_COST K join T_L_COSTD D on D.MID=K.ID join T_L_GOODS G on G.ID=D.T_L_GOODS_ID where "
        "ifnull(G.SERVICE,0)<>1;"));
    // Sold while it was kept in stock, a service since.
    Db().execute(QStringLiteral("insert into T_L_COST(ID, COSTTYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT) values('k1', "
                                "'SPXF', '-1', 's1', 10) insert into T_L_COSTD(ID, MID, T_L_GOODS_ID, QTY, PRICE, AMT, "
                                "STOCKMOVED) values('k1-1', 'k1', 'svc', 1, 10, 10, 1)"));
    const QString moves = QStringLiteral("select count(*) from VIW_JXC_MOVES where BILLID='k1'");
    // The old view drops the line because svc is now a service.
    EXPECT_EQ(Count(moves), 0);
    OpenStandaloneMainConn();
    // Opening the file rebuilds the view, which now counts the line by its STOCKMOVED.
    EXPECT_EQ(Count(moves), 1);
    // A second open must keep the one movement and not add another.
    OpenStandaloneMainConn();
    EXPECT_EQ(Count(moves), 1);
}

}   // namespace
