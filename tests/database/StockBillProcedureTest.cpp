// The stock bills' saving, cancelling and goods procedures on the shipped
// database: what a bill moves, what is refused whole, repeated saves, two
// workstations at once.
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/EngineData.h"
#include "core/data/Globals.h"
#include "database/ShopDatabase.h"
#include "database/StockBillRoutines.h"
#include "database/StockRoutines.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Packet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// One bill line's goods ID, quantity and price, each pasted unquoted into the SQL text. For
// example, "2.5" becomes the number 2.5 and "'1'" would become a string.
struct LineValues {
    const char *goods;
    const char *qty;
    const char *price;
};

// Wraps text in apostrophes and doubles the ones inside, so it's becomes 'it''s'. The parameter is
// taken by value so replace edits a copy.
QString QuotedArg(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The master columns and values of each kind, less BILLID, BILLCODE and BILLDATE.
QString MasterPart(const QString &table, const QString &type)
{
    if (table == QLatin1String("T_B_I_MOVE"))
        return QStringLiteral("T_L_SHOP_ID_OUT,T_L_SHOP_ID_IN,MOVETYPE) values(%1,'s1','s2',N'") + type;
    const char *column = table == QLatin1String("T_B_P_BILL")   ? "INTYPE"
                         : table == QLatin1String("T_B_S_BILL") ? "OUTTYPE"
                                                                : "CHANGETYPE";
    // replace rather than arg: arg would fill the lowest placeholder, %1, and leave nothing for
    // the caller.
    return QStringLiteral("T_L_SHOP_ID,%2) values(%1,'s1',N'").replace(QStringLiteral("%2"), QLatin1String(column))
           + type;
}

// One master insert followed by one insert into the table's D table per line. Line IDs are
// billId-1, billId-2 and so on, and BILLAMT is always 0. Tests edit the result by its substrings,
// such as " insert" or ",1,2,0)" for a line with quantity 1 and price 2.
QString BillText(const QString &table, const QString &billId, const QString &code, const QString &type,
                 const QList<LineValues> &lines)
{
    // %1 becomes the quoted ID, the quoted code and the fixed date, as in 'B1','RK1','2026-12-14'.
    // The type itself is not escaped.
    QString text = QStringLiteral("insert into %1(BILLID,BILLCODE,BILLDATE,").arg(table)
                   + MasterPart(table, type)
                         .arg(QuotedArg(billId) + QLatin1Char(',') + QuotedArg(code) + QStringLiteral(",'2026-12-14'"))
                   + QStringLiteral("')");
    int n = 0;
    for (const LineValues &line : lines)
        text += QStringLiteral(
                    " insert into %1D(ID,BILLID,T_L_GOODS_ID,QTY,PRICE,BILLAMT) values('%2-%3','%2','%4',%5,%6,0)")
                    .arg(table, billId)
                    .arg(++n)
                    .arg(QLatin1String(line.goods), QLatin1String(line.qty), QLatin1String(line.price));
    return text;
}

// PRO_SAVESTOCKBILL takes the table, the bill ID, a flag and the whole bill text quoted once more.
// With the flag at 1 a taken code is refused; with 0 it is renumbered.
QString SaveCall(const QString &table, const QString &billId, const QString &text, int typed = 0)
{
    return QStringLiteral("exec PRO_SAVESTOCKBILL '%1',%2,%3,%4")
        .arg(table, QuotedArg(billId))
        .arg(typed)
        .arg(QuotedArg(text));
}

// PRO_CANCELSTOCKBILL on the table and the quoted bill ID.
QString CancelBatch(const QString &table, const QString &billId)
{
    return QStringLiteral("exec PRO_CANCELSTOCKBILL '%1',%2").arg(table, QuotedArg(billId));
}

class StockBillProcedureTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // Shops s1 and s2, plus goods picked for the search and stock rules. g1 has a barcode and
        // prices, g2 has '%' in its name, g3 has '_' in its code, svc is a service, and hidden has
        // SHOPPRI=1.
        Db().execute(QString::fromUtf8(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'one'), ('s2', 'S2', 'two') "
            "insert into T_L_GOODS(ID, CODE, NAME, BARCODE, PPRICE, SPRICE) values('g1', 'G1', '红茶', '6901', 2, 3) "
            "insert into T_L_GOODS(ID, CODE, NAME, BARCODE) values('g2', 'G2', 'Cup 100%', '6902') "
            "insert into T_L_GOODS(ID, CODE, NAME) values('g3', 'G_3', 'Lid') "
            "insert into T_L_GOODS(ID, CODE, NAME, SERVICE) values('svc', 'S1', 'Wash', 1) "
            "insert into T_L_GOODS(ID, CODE, NAME, SHOPPRI) values('hidden', 'H1', 'Hidden', 1)"));
    }

    SqlConnection &Db() { return MainConn->Direct(); }

    // The text of a refusal, or an empty text when the batch went through.
    QString Run(const QString &sql)
    {
        try {
            Db().execute(sql);
            return {};
        } catch (const SqlError &error) {
            // The prefix is stripped so a refusal compares equal to the bare StockBillText and
            // StockText messages.
            return error.text().remove(QLatin1String(kProcedureErrorPrefix));
        }
    }
    QString Save(const QString &table, const QString &billId, const QString &type, const QList<LineValues> &lines,
                 const QString &code = QStringLiteral("RK202612140001"))
    {
        return Run(SaveCall(table, billId, BillText(table, billId, code, type, lines)));
    }

    // g1's balance in a shop from VIW_JXC_SUM, 0 when there is no row. It is kept as text, so
    // "12.5" and "-4.5" compare exactly.
    QString Stock(const char *shop, const char *goods)
    {
        return Scalar(QStringLiteral("select isnull(sum(QTY),0) from VIW_JXC_SUM where T_L_SHOP_ID='%1' and "
                                     "T_L_GOODS_ID='%2'")
                          .arg(QLatin1String(shop), QLatin1String(goods)));
    }
    // Writes a balance row directly, not through a bill, so the recount in PRO_CHECKSTOCK does not
    // see it.
    void SetStock(const char *shop, const char *goods, const char *qty)
    {
        Db().execute(QStringLiteral("insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('%1','%2',%3)")
                         .arg(QLatin1String(shop), QLatin1String(goods), QLatin1String(qty)));
    }
    // With ZEROOUT at "1" the tests expect issues and cancellations beyond the stock to be
    // refused. With "0" the stock may go negative.
    void SetZeroOut(const char *value)
    {
        Db().execute(QStringLiteral("update T_F_ACCOPT set VALUE='%1' where NAME='ZEROOUT'").arg(QLatin1String(value)));
    }
    // Values joined by a space within a row and " | " between rows, as in "g1 3 0.1 0.3 | g2 1.5
    // 0.01 0.02".
    QString Rows(const QString &sql)
    {
        QStringList text;
        for (const QVariantList &row : Db().query(sql).rows) {
            QStringList values;
            for (const QVariant &value : row)
                values << value.toString();
            text << values.join(QLatin1Char(' '));
        }
        return text.join(QStringLiteral(" | "));
    }
    // Snapshot of the four masters, their lines and T_L_STOCK. Equal snapshots before and after a
    // refusal show nothing was written.
    QString BillsAndStock()
    {
        QString state;
        for (const char *table : {"T_B_P_BILL", "T_B_S_BILL", "T_B_I_MOVE", "T_B_I_CHANGE"})
            state += Rows(QStringLiteral("select BILLID, BILLCODE from %1 order by BILLID").arg(QLatin1String(table)))
                     + Rows(QStringLiteral("select ID, QTY from %1D order by ID").arg(QLatin1String(table)));
        return state + Rows(QStringLiteral("select T_L_SHOP_ID, T_L_GOODS_ID, QTY from T_L_STOCK order by 1, 2"));
    }
};

TEST_F(StockBillProcedureTest, EachKindMovesTheStockByItsRule)
{
    struct Case {
        const char *table, *type, *qty;
        const char *s1, *s2;   // g1's stock in s1 and s2 afterwards, from 10 in s1
    };
    // From 10 in s1: a receipt adds, a wholesale issue subtracts, a move shifts to s2, and a gain
    // adds a positive quantity while a loss subtracts one. The "other" kind adds its signed
    // quantity, so -1.5 leaves 8.5.
    const Case cases[] = {
        {"T_B_P_BILL", "采购入库", "2.5", "12.5", "0"},   {"T_B_S_BILL", "批发出库", "3", "7", "0"},
        {"T_B_I_MOVE", "缺货调拨", "4", "6", "4"},        {"T_B_I_CHANGE", "盘盈调整", "1", "11", "0"},
        {"T_B_I_CHANGE", "盘亏调整", "1", "9", "0"},      {"T_B_I_CHANGE", "其它调整", "-1.5", "8.5", "0"},
        {"T_B_I_CHANGE", "其它调整", "1.5", "11.5", "0"},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Only balances are reset, so the saved bills b1 to b7 pile up for the recount at the end.
        Db().execute(QStringLiteral("delete from T_L_STOCK"));
        SetStock("s1", "g1", "10");
        const QString billId = QStringLiteral("b%1").arg(++n);
        EXPECT_EQ(Save(QLatin1String(c.table), billId, QString::fromUtf8(c.type),
                       {{"g1", c.qty, "2"}, {"svc", "1", "5"}}, QStringLiteral("X%1").arg(n)),
                  QString())
            << c.table << " " << c.type;
        EXPECT_EQ(Stock("s1", "g1"), QLatin1String(c.s1)) << c.table << " " << c.type;
        EXPECT_EQ(Stock("s2", "g1"), QLatin1String(c.s2)) << c.table << " " << c.type;
        EXPECT_EQ(Stock("s1", "svc"), QStringLiteral("0")) << "a service keeps no stock";
    }
    // The recount from the saved lines agrees with every balance moved.
    Db().execute(QStringLiteral("delete from T_L_STOCK"));
    // Rebuilt from the seven bills alone: 2.5 − 3 − 4 + 1 − 1 − 1.5 + 1.5 = −4.5 in s1 and 4 in
    // s2. That makes two rows, hence one "|". The starting 10 came from no bill, so it does not
    // count.
    EXPECT_EQ(Rows(QStringLiteral("exec PRO_CHECKSTOCK")).count(QLatin1Char('|')) + 1, 2);
    EXPECT_EQ(Stock("s1", "g1"), QStringLiteral("-4.5"));
    EXPECT_EQ(Stock("s2", "g1"), QStringLiteral("4"));
}

TEST_F(StockBillProcedureTest, StoresTheBillWithAmountsRecomputedExactly)
{
    // Every line's BILLAMT is replaced by 999.99, so the stored amounts can only come from the
    // procedure.
    const QString text = BillText(QStringLiteral("T_B_P_BILL"), QStringLiteral("B1"), QStringLiteral("RK202612140001"),
                                  QStringLiteral("采购入库"), {{"g1", "3", "0.1"}, {"g2", "1.5", "0.01"}})
                             .replace(QStringLiteral(",0)"), QStringLiteral(",999.99)"));
    EXPECT_EQ(Run(SaveCall(QStringLiteral("T_B_P_BILL"), QStringLiteral("B1"), text)), QString());
    EXPECT_EQ(Rows(QStringLiteral("select BILLCODE, BILLDATE, T_L_SHOP_ID, INTYPE from T_B_P_BILL")).toStdString(),
              "RK202612140001 2026-12-14T00:00:00.000 s1 采购入库");
    // Amounts are recomputed and rounded per line: 3 × 0.1 = 0.3, and 1.5 × 0.01 = 0.015, which
    // becomes 0.02.
    EXPECT_EQ(
        Rows(QStringLiteral("select T_L_GOODS_ID, QTY, PRICE, BILLAMT from T_B_P_BILLD order by ID")).toStdString(),
        "g1 3 0.1 0.3 | g2 1.5 0.01 0.02");
    // The totals add the rounded line amounts, 0.3 + 0.02 = 0.32 rather than 0.315, and the
    // quantities 3 + 1.5 = 4.5.
    EXPECT_EQ(Rows(QStringLiteral("select SUMQTY, SUMAMT, T_L_SHOP_ID from VIW_T_B_P_BILL")).toStdString(),
              "4.5 0.32 s1");
    EXPECT_EQ(Count(QStringLiteral("select count(*) from VIW_PRINT_T_B_P_BILL where BILLID='B1'")), 2);
    EXPECT_EQ(Rows(QStringLiteral("select T_L_GOODS_NAME from VIW_PRINT_T_B_P_BILLD where BILLID='B1' order by ID")),
              QStringLiteral("红茶 | Cup 100%"));
}

TEST_F(StockBillProcedureTest, RefusesABadBillWholeAndLeavesEveryRow)
{
    struct Case {
        const char *table;
        QString text;
        QString refusal;
    };
    const QString receipt = QStringLiteral("T_B_P_BILL");
    const QString good = BillText(receipt, QStringLiteral("B1"), QStringLiteral("RK1"), QStringLiteral("采购入库"),
                                  {{"g1", "1", "2"}});
    // Everything before the first " insert", which is the master insert with no line.
    const QString master = good.left(good.indexOf(QStringLiteral(" insert")));
    // These cases cover extra statements after the lines, another table's lines, expressions in
    // place of literals, an unknown column, a line under another bill, a quoted quantity,
    // truncated text, bad quantities, unknown goods, oversized values, an empty shop, an unlisted
    // table and same-shop moves. S1 differs from s1 only in case and is still refused as the same
    // shop.
    const Case cases[] = {
        {"T_B_P_BILL", master, StockBillText::NoLines},
        {"T_B_P_BILL", good + QStringLiteral(" delete from T_L_STOCK"), StockBillText::BadText},
        {"T_B_P_BILL", good + QStringLiteral("; delete from T_L_STOCK"), StockBillText::BadText},
        {"T_B_P_BILL",
         good + QStringLiteral(" insert into T_L_STOCK(T_L_SHOP_ID,T_L_GOODS_ID,QTY) values('s1','g1',9)"),
         StockBillText::BadText},
        {"T_B_P_BILL", QString(good).replace(QStringLiteral("T_B_P_BILLD"), QStringLiteral("T_B_S_BILLD")),
         StockBillText::BadText},
        {"T_B_P_BILL", QString(good).replace(QStringLiteral("'2026-12-14'"), QStringLiteral("getdate()")),
         StockBillText::BadText},
        {"T_B_P_BILL", QString(good).replace(QStringLiteral(",1,2,0)"), QStringLiteral(",(select 5),2,0)")),
         StockBillText::BadText},
        {"T_B_P_BILL", QString(good).replace(QStringLiteral("INTYPE"), QStringLiteral("ISSTOP")),
         StockBillText::BadText},
        {"T_B_P_BILL", QString(good).replace(QStringLiteral("'B1-1','B1'"), QStringLiteral("'B1-1','B9'")),
         StockBillText::BadText},
        {"T_B_P_BILL", QString(good).replace(QStringLiteral(",1,2,0)"), QStringLiteral(",'1',2,0)")),
         StockBillText::BadText},
        {"T_B_P_BILL", good.left(good.size() - 3), StockBillText::BadText},
        {"T_B_P_BILL", QString(good).replace(QStringLiteral(",1,2,0)"), QStringLiteral(",0,2,0)")),
         StockBillText::QtyNotPositive},
        {"T_B_P_BILL", QString(good).replace(QStringLiteral(",1,2,0)"), QStringLiteral(",-1,2,0)")),
         StockBillText::QtyNotPositive},
        {"T_B_P_BILL", QString(good).replace(QStringLiteral("'g1'"), QStringLiteral("'nope'")), StockText::NoGoods},
        {"T_B_P_BILL", QString(good).replace(QStringLiteral(",1,2,0)"), QStringLiteral(",10000000,20000000,0)")),
         ConsumptionText::ValueTooLarge},
        {"T_B_P_BILL", QString(good).replace(QStringLiteral(",1,2,0)"), QStringLiteral(",99999999999999,0,0)")),
         ConsumptionText::ValueTooLarge},
        {"T_B_P_BILL", QString(good).replace(QStringLiteral("'s1'"), QStringLiteral("''")), StockBillText::NoShop},
        {"T_L_CLIENT", good, StockBillText::UnknownTable},
        {"T_B_I_MOVE",
         BillText(QStringLiteral("T_B_I_MOVE"), QStringLiteral("B1"), QStringLiteral("DB1"), QStringLiteral("缺货调拨"),
                  {{"g1", "1", "2"}})
             .replace(QStringLiteral("'s2'"), QStringLiteral("'S1'")),
         StockBillText::SameShops},
        {"T_B_I_CHANGE",
         BillText(QStringLiteral("T_B_I_CHANGE"), QStringLiteral("B1"), QStringLiteral("TZ1"),
                  QStringLiteral("其它调整"), {{"g1", "0", "2"}}),
         StockBillText::QtyZero},
        {"T_B_I_CHANGE",
         BillText(QStringLiteral("T_B_I_CHANGE"), QStringLiteral("B1"), QStringLiteral("TZ1"),
                  QStringLiteral("盘亏调整"), {{"g1", "-1", "2"}}),
         StockBillText::QtyNotPositive},
        // A failing line insert (a repeated line ID) leaves no master either.
        {"T_B_P_BILL", good + good.mid(good.indexOf(QStringLiteral(" insert"))), QStringLiteral("UNIQUE")},
    };
    // A stock row exists before the loop, so a refusal that touched stock would show up in the
    // snapshot.
    SetStock("s1", "g1", "5");
    const QString before = BillsAndStock();
    for (const Case &c : cases) {
        const QString refusal = Run(SaveCall(QLatin1String(c.table), QStringLiteral("B1"), c.text));
        // contains rather than equals, so the last case matches the engine's UNIQUE constraint
        // message whatever surrounds it.
        EXPECT_TRUE(refusal.contains(c.refusal, Qt::CaseInsensitive))
            << c.text.toStdString() << ": " << refusal.toStdString();
        EXPECT_EQ(BillsAndStock(), before) << c.text.toStdString();
    }
}

TEST_F(StockBillProcedureTest, ApostrophesInTextsAreStoredAsTyped)
{
    // The code RK'1 is escaped once by QuotedArg, and a REMARK with an apostrophe, a semicolon and
    // "--" is added. SaveCall then doubles every apostrophe again around the whole text.
    const QString text = BillText(QStringLiteral("T_B_P_BILL"), QStringLiteral("B1"), QStringLiteral("RK'1"),
                                  QStringLiteral("采购入库"), {{"g1", "1", "2"}})
                             .replace(QStringLiteral("INTYPE)"), QStringLiteral("INTYPE,REMARK)"))
                             .replace(QStringLiteral("入库')"),
                                      QStringLiteral("入库',N'it''s; drop table T_L_STOCK --')"));
    EXPECT_EQ(Run(SaveCall(QStringLiteral("T_B_P_BILL"), QStringLiteral("B1"), text)), QString());
    EXPECT_EQ(Rows(QStringLiteral("select BILLCODE, REMARK from T_B_P_BILL")),
              QStringLiteral("RK'1 it's; drop table T_L_STOCK --"));
}

TEST_F(StockBillProcedureTest, ZeroOutRefusesAnIssueBeyondTheStockAddingLinesOfOneGoods)
{
    struct Case {
        const char *zeroOut;
        QList<LineValues> lines;
        bool saved;
    };
    // With 5 of g1 in s1: two lines of 3 are each within the stock but 6 in total is not. Exactly
    // 5 passes, and the service line is not tested.
    const QList<Case> cases{
        {"1", {{"g2", "1", "1"}}, false},   // no stock row at all
        {"1", {{"g1", "3", "1"}, {"g1", "3", "1"}}, false},   // each line within, both above
        {"1", {{"g1", "5", "1"}, {"svc", "9", "1"}}, true},   // exactly the stock; a service is not tested
        {"0", {{"g1", "7", "1"}, {"g2", "1", "1"}}, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        Db().execute(QStringLiteral("delete from T_L_STOCK"));
        SetStock("s1", "g1", "5");
        SetZeroOut(c.zeroOut);
        ++n;
        const QString refusal = Save(QStringLiteral("T_B_S_BILL"), QStringLiteral("S%1").arg(n),
                                     QStringLiteral("批发出库"), c.lines, QStringLiteral("CK%1").arg(n));
        EXPECT_EQ(refusal.isEmpty(), c.saved) << n << ": " << refusal.toStdString();
        // A refusal starts with StockText::Short and names the goods, which is why "G" appears in
        // it.
        if (!c.saved) {
            EXPECT_TRUE(refusal.startsWith(StockText::Short) && refusal.contains(QStringLiteral("G")))
                << refusal.toStdString();
        }
    }
    // Only the last case moves g1 after the reset: 5 − 7 = −2, allowed while ZEROOUT is 0.
    EXPECT_EQ(Stock("s1", "g1"), QStringLiteral("-2"));
}

TEST_F(StockBillProcedureTest, ARepeatedSaveStoresOnceAndOtherLinesUnderItsIdAreRefused)
{
    const QString text = BillText(QStringLiteral("T_B_P_BILL"), QStringLiteral("B1"), QStringLiteral("RK1"),
                                  QStringLiteral("采购入库"), {{"g1", "2", "1"}});
    // The identical text saved twice stores one bill and moves the stock once, to 2.
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_EQ(Run(SaveCall(QStringLiteral("T_B_P_BILL"), QStringLiteral("B1"), text)), QString());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_B_P_BILL")), 1);
    EXPECT_EQ(Stock("s1", "g1"), QStringLiteral("2"));
    // The same ID with quantity 3 instead of 2 is refused as IdTaken, and the stock stays at 2.
    const QString other = QString(text).replace(QStringLiteral(",2,1,0)"), QStringLiteral(",3,1,0)"));
    EXPECT_EQ(Run(SaveCall(QStringLiteral("T_B_P_BILL"), QStringLiteral("B1"), other)), StockBillText::IdTaken);
    EXPECT_EQ(Stock("s1", "g1"), QStringLiteral("2"));
}

TEST_F(StockBillProcedureTest, ATakenNumberIsRefusedWhenTypedAndRenumberedWhenProposed)
{
    ASSERT_EQ(Save(QStringLiteral("T_B_P_BILL"), QStringLiteral("B1"), QStringLiteral("采购入库"), {{"g1", "1", "1"}},
                   QStringLiteral("RK202612140001")),
              QString());
    const QString typed = BillText(QStringLiteral("T_B_P_BILL"), QStringLiteral("B2"), QStringLiteral("rk202612140001"),
                                   QStringLiteral("采购入库"), {{"g1", "1", "1"}});
    // A typed code equal to a taken one except for letter case is refused as CodeTaken, so codes
    // compare case-insensitively.
    EXPECT_EQ(Run(SaveCall(QStringLiteral("T_B_P_BILL"), QStringLiteral("B2"), typed, 1)), StockBillText::CodeTaken);
    const QString proposed = QString(typed).replace(QStringLiteral("rk"), QStringLiteral("RK"));
    // Proposed with flag 0, the same number is moved to the next free one, RK202612140002.
    EXPECT_EQ(Run(SaveCall(QStringLiteral("T_B_P_BILL"), QStringLiteral("B2"), proposed, 0)), QString());
    EXPECT_EQ(Scalar(QStringLiteral("select BILLCODE from T_B_P_BILL where BILLID='B2'")),
              QStringLiteral("RK202612140002"));
}

TEST_F(StockBillProcedureTest, CancellingMovesTheStockBackOrRefusesUnderZeroOut)
{
    ASSERT_EQ(Save(QStringLiteral("T_B_P_BILL"), QStringLiteral("B1"), QStringLiteral("采购入库"), {{"g1", "5", "1"}},
                   QStringLiteral("RK1")),
              QString());
    ASSERT_EQ(Save(QStringLiteral("T_B_S_BILL"), QStringLiteral("S1"), QStringLiteral("批发出库"), {{"g1", "3", "1"}},
                   QStringLiteral("CK1")),
              QString());
    // A receipt line under a bill ID that does not exist. It belongs to neither B1 nor S1.
    Db().execute(
        QStringLiteral("insert into T_B_P_BILLD(ID, BILLID, T_L_GOODS_ID, QTY) values('orphan', 'gone', 'g1', 1)"));
    SetZeroOut("1");
    const QString before = BillsAndStock();
    // Stock is 5 − 3 = 2. Taking the 5 back under ZEROOUT would go below zero, so it is refused
    // and nothing changes.
    EXPECT_TRUE(
        Run(CancelBatch(QStringLiteral("T_B_P_BILL"), QStringLiteral("B1"))).startsWith(StockBillText::CancelShort));
    EXPECT_EQ(BillsAndStock(), before);
    // Cancelling the issue returns 3, giving 5. Cancelling the receipt then leaves 0.
    EXPECT_EQ(Run(CancelBatch(QStringLiteral("T_B_S_BILL"), QStringLiteral("S1"))), QString());
    EXPECT_EQ(Stock("s1", "g1"), QStringLiteral("5"));
    EXPECT_EQ(Run(CancelBatch(QStringLiteral("T_B_P_BILL"), QStringLiteral("B1"))), QString());
    EXPECT_EQ(Stock("s1", "g1"), QStringLiteral("0"));
    // The sum of 0 includes T_B_P_BILLD, so the orphan line inserted above is gone too.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_B_P_BILL"))
                  + Count(QStringLiteral("select count(*) from T_B_P_BILLD"))
                  + Count(QStringLiteral("select count(*) from T_B_S_BILLD")),
              0);
    // Cancelling a bill that no longer exists succeeds without a refusal.
    EXPECT_EQ(Run(CancelBatch(QStringLiteral("T_B_P_BILL"), QStringLiteral("B1"))), QString()) << "already gone";
}

TEST_F(StockBillProcedureTest, GoodsOfABillAreTheShopsStockGoodsMatchedLiterally)
{
    SetStock("s1", "g1", "4.5");
    Db().execute(QStringLiteral("insert into T_L_GOODS_SHOP(T_L_GOODS_ID, T_L_SHOP_ID, SHOW) values('hidden','s2',1)"));
    struct Case {
        const char *shop, *text, *codes;
    };
    // s1 sees neither the service nor hidden. s2 sees hidden through its T_L_GOODS_SHOP row, and
    // -1 sees it as well. '%' and '_' match literally, not as LIKE wildcards, and "'" finds
    // nothing without an error.
    const Case cases[] = {
        {"s1", "", "G1 G2 G_3"}, {"s2", "", "G1 G2 G_3 H1"}, {"-1", "", "G1 G2 G_3 H1"}, {"s1", "hc", "G1"},
        {"s1", "690", "G1 G2"},  {"s1", "100%", "G2"},       {"s1", "%", "G2"},          {"s1", "_", "G_3"},
        {"s1", "'", ""},         {"s1", "g", "G1 G2 G_3"},
    };
    for (const Case &c : cases) {
        const ResultSet rows = Db().query(
            QStringLiteral("exec PRO_GET_T_B_P_BILL_GOODS %1,%2")
                .arg(QuotedArg(QLatin1String(c.shop)), QuotedArg(QString::fromUtf8(c.text))));
        QStringList codes;
        for (int row = 0; row < rows.rows.size(); ++row)
            codes << rows.value(row, QStringLiteral("CODE")).toString();
        codes.sort();
        EXPECT_EQ(codes.join(QLatin1Char(' ')), QLatin1String(c.codes)) << c.shop << " '" << c.text << "'";
    }
    // G1's row ends with its prices 2 and 3, a 0 and the stock 4.5 set above.
    EXPECT_EQ(Rows(QStringLiteral("exec PRO_GET_T_B_P_BILL_GOODS 's1','G1'")).section(QLatin1Char(' '), -4),
              QStringLiteral("2 3 0 4.5"));
}

// Two workstations at once: the same proposed number gives two numbers, and
// two issues of the last units give one bill without negative stock.
TEST_F(StockBillProcedureTest, TwoConnectionsNeverShareANumberNorIssueTheLastUnitsTwice)
{
    SetStock("s1", "g1", "3");
    SetZeroOut("1");
    // A second server on the fixture's Data folder. Each thread opens its own connection from it.
    const SqlServer server(home.path() + QStringLiteral("/Data"));
    QStringList refusals[2];
    // Each workstation saves a receipt of 1 and then an issue of 3, both proposing the same
    // number. Only this workstation's own refusal list is written.
    const auto save = [&](int workstation) {
        const std::unique_ptr<SqlConnection> own = server.connect(QString::fromLatin1(ShopDatabase::kName));
        for (const char *table : {"T_B_P_BILL", "T_B_S_BILL"}) {
            const QString billId = QStringLiteral("%1-w%2").arg(QLatin1String(table)).arg(workstation);
            const QList<LineValues> lines{{"g1", table == QLatin1String("T_B_S_BILL") ? "3" : "1", "1"}};
            try {
                own->execute(SaveCall(QLatin1String(table), billId,
                                      BillText(QLatin1String(table), billId, QStringLiteral("RK202612140001"),
                                               QStringLiteral("其它"), lines)));
            } catch (const SqlError &error) {
                refusals[workstation - 1] << error.text();
            }
        }
    };
    std::thread first(save, 1);
    std::thread second(save, 2);
    first.join();
    second.join();
    EXPECT_EQ(Rows(QStringLiteral("select BILLCODE from T_B_P_BILL order by BILLCODE")),
              QStringLiteral("RK202612140001 | RK202612140002"));
    // 3 + 1 + 1 = 5 can cover one issue of 3 but not two. Whichever order the threads take,
    // exactly one issue is refused and 5 − 3 = 2 stays.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_B_S_BILL")), 1);
    EXPECT_EQ(refusals[0].size() + refusals[1].size(), 1);
    EXPECT_EQ(Stock("s1", "g1"), QStringLiteral("2"));
}

}   // namespace

// The editor loads the list into its data set: a whole first price or stock
// must not refuse a later one in fen, and empty ones read as 0.
TEST_F(StockBillProcedureTest, TheGoodsListLoadsWholeAndFenPricesAndStockExactly)
{
    SetStock("s1", "g1", "4");
    SetStock("s1", "g2", "1.5");
    Db().execute(QStringLiteral("update T_L_GOODS set PPRICE=2.5, SPRICE=3.25, CPRICE=1.1 where ID='g2' "
                                "update T_L_GOODS set PPRICE=NULL, SPRICE=NULL, CPRICE=NULL where ID='g3'"));
    // SetConn must come before DBSQL. DBSQL reports failure through its return value and the error
    // text.
    DBPkg goods;
    goods.SetConn(MainConn);
    QString error;
    ASSERT_TRUE(goods.DBSQL(QStringLiteral("exec PRO_GET_T_B_P_BILL_GOODS 's1',''"), error)) << error.toStdString();
    QStringList rows;
    DataSet *list = goods.GetDS();
    for (list->First(); !list->Eof(); list->Next()) {
        QStringList values{list->FieldByName(QStringLiteral("CODE")).AsString()};
        for (const char *price : {"PPRICE", "SPRICE", "CPRICE"})
            values << list->FieldByName(QLatin1String(price)).AsCurrency().ToText();
        values << list->FieldByName(QStringLiteral("SUMQTY")).AsString();
        rows << values.join(QLatin1Char(' '));
    }
    // G1's whole prices come first and G2's fractional ones follow. G_3's NULL prices and missing
    // stock read as 0.
    EXPECT_EQ(rows.join(QStringLiteral(" | ")).toStdString(), "G1 2 3 0 4 | G2 2.5 3.25 1.1 1.5 | G_3 0 0 0 0");
}

// A list whose first bill has whole totals opens with later ones in decimals,
// and a bill without lines totals 0.
TEST_F(StockBillProcedureTest, TheBillListsLoadWholeAndDecimalTotals)
{
    for (const char *table : {"T_B_P_BILL", "T_B_S_BILL", "T_B_I_MOVE", "T_B_I_CHANGE"}) {
        const QString kind = QLatin1String(table);
        // A move has no T_L_SHOP_ID, so its outgoing shop column takes that place.
        const QString shop = kind == QLatin1String("T_B_I_MOVE") ? QStringLiteral("T_L_SHOP_ID_OUT")
                                                                 : QStringLiteral("T_L_SHOP_ID");
        // b1 has 2 × 3 = 6, b2 has 1.5 × 5 = 7.5, and b3 has no lines.
        Db().execute(
            QStringLiteral("insert into %1(BILLID, BILLCODE, BILLDATE, %2) values('b1','1','2026-12-14','s1'), "
                           "('b2','2','2026-12-14','s1'), ('b3','3','2026-12-14','s1') "
                           "insert into %1D(ID, BILLID, T_L_GOODS_ID, QTY, PRICE, BILLAMT) values"
                           "('l1','b1','g1',2,3,6), ('l2','b2','g1',1.5,5,7.5)")
                .arg(kind, shop));
        DBPkg list;
        list.SetConn(MainConn);
        QString error;
        // Ordered by BILLCODE '1', '2', '3', so the whole totals load before the decimal ones.
        ASSERT_TRUE(list.DBSQL(QStringLiteral("select * from VIW_%1 order by BILLCODE").arg(kind), error))
            << table << ": " << error.toStdString();
        QStringList totals;
        DataSet *bills = list.GetDS();
        for (bills->First(); !bills->Eof(); bills->Next())
            totals << bills->FieldByName(QStringLiteral("SUMQTY")).AsString() + QLatin1Char('/')
                          + bills->FieldByName(QStringLiteral("SUMAMT")).AsString();
        EXPECT_EQ(totals.join(QLatin1Char(' ')).toStdString(), "2/6 1.5/7.5 0/0") << table;
    }
}

// The list streams from the procedure into the data set (and into the
// server's packet): the same bytes as the data set loaded from the result
// set the procedure hands back when nothing streams.
TEST_F(StockBillProcedureTest, TheStreamedGoodsListEqualsTheLoadedResultByteForByte)
{
    SetStock("s1", "g1", "4");
    SetStock("s1", "g2", "1.5");
    Db().execute(QStringLiteral("update T_L_GOODS set PPRICE=2.5, SPRICE=3.25, CPRICE=1.1 where ID='g2' "
                                "update T_L_GOODS set PPRICE=NULL, SPRICE=NULL, CPRICE=NULL where ID='g3'"));
    // A procedure that runs its @SQL text and hands back the result as a finished result set. This
    // gives the same query a path that does not stream.
    RoutineCatalog::global()
        .database(QString::fromLatin1(ShopDatabase::kName))
        .addProcedure(
            QStringLiteral("PRO_TEST_AS_RESULT_SET"), {{QStringLiteral("@SQL"), QStringLiteral("NVARCHAR(MAX)")}},
            [](RoutineCall &call) { call.addResultSet(call.connection().query(call.text(QStringLiteral("@SQL")))); });
    // The cases are all of s1's goods, a search in s2, and a search that matches nothing, which
    // gives an empty list.
    for (const char *call : {"exec PRO_GET_T_B_P_BILL_GOODS 's1',''", "exec PRO_GET_T_B_P_BILL_GOODS 's2','g'",
                             "exec PRO_GET_T_B_P_BILL_GOODS 's1','none'"}) {
        const QString sql = NoCountQuery(QString::fromUtf8(call));
        DataSet streamed;
        DataSet loaded;
        LoadQuery(Db(), sql, streamed);
        // The same query passed as quoted text, so the only difference is how the rows reach the
        // data set.
        LoadQuery(Db(), QStringLiteral("exec PRO_TEST_AS_RESULT_SET ") + QuotedArg(sql), loaded);
        EXPECT_EQ(streamed.RecordCount(), loaded.RecordCount()) << call;
        EXPECT_EQ(WriteDataPacket(streamed), WriteDataPacket(loaded)) << call;
        // The packet built straight from the connection must match the loaded data set's packet
        // too.
        EXPECT_EQ(QueryPacket(Db(), sql), WriteDataPacket(loaded)) << call;
    }
}
