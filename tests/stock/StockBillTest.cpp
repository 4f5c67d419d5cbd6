// The stock bills' decisions without windows: the kinds, the new line's
// price, the save checks, amounts, the import's titles, and the save call
// the database reads back.
#include "stock/StockBill.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/StockBillRoutines.h"
#include "platform/dataset/FenLineAmount.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"
#include "tests/support/Money.h"

#include <gtest/gtest.h>

namespace {

// Looks up a stock bill kind by its table name, and a failed lookup names the table in the test
// output.
const StockBillKind &Kind(const char *table)
{
    const StockBillKind *kind = FindStockBillKind(QLatin1String(table));
    EXPECT_NE(kind, nullptr) << table;
    return *kind;
}

// Each row lists the expected value for every field of StockBillKind that differs between the four
// editors. An empty inShop means the kind has no second shop column, which leaves the transfer
// bill as the only kind with one.
TEST(StockBillKinds, HoldEveryDifferenceOfTheFourEditors)
{
    struct Row {
        const char *table, *number, *typeColumn, *defaultType, *shopColumn, *shopLabel, *inShop, *save, *success;
        bool sellingPrice, stock, importZero;
    };
    const Row rows[] = {
        {"T_B_P_BILL", "入库单号：", "INTYPE", "采购入库", "T_L_SHOP_ID", "入库门店：", "", "保存入库单[&S]",
         "保存入库单成功！", false, false, true},
        {"T_B_S_BILL", "出库单号：", "OUTTYPE", "采购退货", "T_L_SHOP_ID", "出库门店：", "", "保存出库单[&S]",
         "保存出库单成功！", true, true, false},
        {"T_B_I_MOVE", "调拨单号：", "MOVETYPE", "缺货调拨", "T_L_SHOP_ID_OUT", "调出门店：", "T_L_SHOP_ID_IN",
         "保存调拨单[&S]", "保存调拨单成功！", false, true, false},
        {"T_B_I_CHANGE", "调整单号：", "CHANGETYPE", "其它调整", "T_L_SHOP_ID", "调整门店：", "", "保存调整单[&S]",
         "保存调整单成功！", true, false, false},
    };
    for (const Row &row : rows) {
        const StockBillKind &kind = Kind(row.table);
        EXPECT_EQ(kind.numberLabel, QString::fromUtf8(row.number));
        EXPECT_EQ(kind.typeColumn, QLatin1String(row.typeColumn));
        EXPECT_EQ(kind.defaultType, QString::fromUtf8(row.defaultType));
        // Whatever the default type is, it must also be offered among the kind's type choices.
        EXPECT_TRUE(kind.typeItems.contains(kind.defaultType));
        EXPECT_EQ(kind.shopColumn, QLatin1String(row.shopColumn));
        EXPECT_EQ(kind.shopLabel, QString::fromUtf8(row.shopLabel));
        EXPECT_EQ(kind.inShopColumn, QLatin1String(row.inShop));
        EXPECT_EQ(kind.saveCaption, QString::fromUtf8(row.save));
        EXPECT_EQ(kind.successText, QString::fromUtf8(row.success));
        EXPECT_EQ(kind.showsSellingPrice, row.sellingPrice) << row.table;
        EXPECT_EQ(kind.checksStock, row.stock) << row.table;
        EXPECT_EQ(kind.importPriceZero, row.importZero) << row.table;
    }
    // Only the transfer kind is checked for a goods group title here.
    EXPECT_EQ(Kind("T_B_I_MOVE").goodsGroupTitle, QStringLiteral("调出门店库存"));
    // A table that is not a stock bill yields null instead of a default kind.
    EXPECT_EQ(FindStockBillKind(QStringLiteral("T_L_CLIENT")), nullptr);
}

// The three prices passed in are 2, 3 and a third that each case sets. The cases show that most
// kinds take the first price. The outgoing bill takes the second price only for its wholesale
// type. The transfer takes the third price when it is non-zero, so a third price of 0 falls back
// to 2.
TEST(StockBillKinds, PriceANewLineByKindAndTheTypeShownNow)
{
    struct Case {
        const char *table, *type, *cprice, *price;
    };
    const Case cases[] = {
        {"T_B_P_BILL", "采购入库", "4", "2"}, {"T_B_S_BILL", "采购退货", "4", "2"},
        {"T_B_S_BILL", "批发出库", "4", "3"}, {"T_B_I_MOVE", "缺货调拨", "4", "4"},
        {"T_B_I_MOVE", "缺货调拨", "0", "2"}, {"T_B_I_CHANGE", "盘盈调整", "4", "2"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NewLinePrice(Kind(c.table), QString::fromUtf8(c.type), {Money("2"), Money("3"), Money(c.cprice)}),
                  Money(c.price))
            << c.table << " " << c.type;
}

// CheckNull reports only the first refusal it meets, along with the name of the control to focus.
// The header is checked in this order: a code that is blank after trimming, then the date flag,
// then the shop or shops, and only then the line count. A transfer whose in shop differs from its
// out shop only by a trailing space counts as the same shop. When every check passes, both text
// and control are empty.
TEST(StockBillKinds, CheckTheHeaderInOrderBeforeTheLines)
{
    struct Case {
        const char *table;
        BillHeader header;
        int lines;
        const char *text, *control;
    };
    const Case cases[] = {
        {"T_B_P_BILL", {" ", false, "", ""}, 0, "单据编号不能为空！", "edtBILLCODE"},
        {"T_B_P_BILL", {"RK1", false, "s1", ""}, 1, "单据日期不能为空！", "edtBILLDATE"},
        {"T_B_S_BILL", {"CK1", true, "", ""}, 1, "门店不能为空！", "edtT_L_SHOP_ID"},
        {"T_B_I_CHANGE", {"TZ1", true, "s1", ""}, 0, "明细不能为空！", ""},
        {"T_B_I_MOVE", {"DB1", true, "", "s2"}, 1, "调出门店不能为空！", "edtT_L_SHOP_ID_OUT"},
        {"T_B_I_MOVE", {"DB1", true, "s1", ""}, 1, "调入门店不能为空！", "edtT_L_SHOP_ID_IN"},
        {"T_B_I_MOVE", {"DB1", true, "s1", "s1 "}, 0, "调入调出门店不能相同！", "edtT_L_SHOP_ID_IN"},
        {"T_B_I_MOVE", {"DB1", true, "s1", "s2"}, 0, "明细不能为空！", ""},
        {"T_B_I_MOVE", {"DB1", true, "s1", "s2"}, 1, "", ""},
    };
    for (const Case &c : cases) {
        const Refusal refusal = CheckNull(Kind(c.table), c.header, c.lines);
        EXPECT_EQ(refusal.text, QString::fromUtf8(c.text)) << c.table << " " << c.text;
        EXPECT_EQ(refusal.control, QLatin1String(c.control)) << c.table << " " << c.text;
    }
}

TEST(StockBillKinds, AmountsAreExactAndQuantitiesAddUpPerGoods)
{
    EXPECT_EQ(FenLineAmount(Money("3"), Money("0.1")).ToText(), QStringLiteral("0.3"));
    EXPECT_EQ(FenLineAmount(Money("0.5"), Money("0.05")).ToText(), QStringLiteral("0.02"));
    EXPECT_EQ(FenLineAmount(Money("0.7"), Money("0.05")).ToText(), QStringLiteral("0.04"));
    // Quantities are summed per goods id regardless of letter case, in first-seen order. The "g1"
    // line and the "G1" line merge into 3 + 2.5 = 5.5, and g2 keeps its 1.
    const QList<std::pair<QString, Currency>> totals = QuantityPerGoods(
        {{"1", "g1", Money("3"), {}}, {"2", "g2", Money("1"), {}}, {"3", "G1", Money("2.5"), {}}});
    ASSERT_EQ(totals.size(), 2);
    EXPECT_EQ(totals[0].second, Money("5.5"));
    EXPECT_EQ(totals[1].second, Money("1"));
}

// Column numbers are 1-based, and 0 means the title was not found. Titles must match exactly, so a
// leading or trailing space matches nothing. When several titles name the goods, the rightmost one
// wins even across the code, barcode and name kinds, and the same holds for a repeated quantity
// title. With no id title, the id column is 0 and the goods column falls back to NAME. A scan is
// accepted only when both the id and the quantity were found.
TEST(StockBillImport, ScansTheTitlesExactlyWithTheRightmostWinning)
{
    struct Case {
        QStringList titles;
        bool accepted;
        int id, qty, price;
        const char *goodsColumn;
    };
    const Case cases[] = {
        {{"编号", "数量", "单价"}, true, 1, 2, 3, "CODE"},
        {{"编号", "条码", "数量"}, true, 2, 3, 0, "BARCODE"},
        {{"名称", "数量", "商品名称"}, true, 3, 2, 0, "NAME"},
        {{"商品编号", "数量 "}, false, 1, 0, 0, "CODE"},
        {{"数量", "单价"}, false, 0, 1, 2, "NAME"},
        {{"编号", "数量", "数量"}, true, 1, 3, 0, "CODE"},
        {{" 编号", "数量"}, false, 0, 2, 0, "NAME"},
    };
    for (const Case &c : cases) {
        const ImportTitles titles = ScanTitles(c.titles);
        EXPECT_EQ(titles.Accepted(), c.accepted) << c.titles.join(u',').toStdString();
        EXPECT_EQ(titles.IdColumn(), c.id) << c.titles.join(u',').toStdString();
        EXPECT_EQ(titles.qty, c.qty);
        EXPECT_EQ(titles.price, c.price);
        EXPECT_EQ(titles.IdGoodsColumn(), QLatin1String(c.goodsColumn));
    }
    // Surrounding spaces are trimmed. Letters and a comma decimal separator give no value.
    EXPECT_EQ(ImportNumber(QStringLiteral(" 2.5 ")), Money("2.5"));
    EXPECT_FALSE(ImportNumber(QStringLiteral("abc")));
    EXPECT_FALSE(ImportNumber(QStringLiteral("2,5")));
    // The apostrophe in the imported id is doubled inside the SQL literal.
    EXPECT_EQ(ImportGoodsSql(ScanTitles({"编号", "数量"}), QStringLiteral("a'b")),
              QStringLiteral("select ID from T_L_GOODS where CODE='a''b'"));
}

// Gives these tests the shop database fixture's connection and its Scalar helper.
class StockBillSqlTest : public ShopDatabaseTest { };

// What the editor sends is what the procedure reads: texts with
// apostrophes, an empty price, the in shop of a transfer.
TEST_F(StockBillSqlTest, TheSaveCallIsReadBackByTheDatabase)
{
    // Seeds the single goods and two shops that the transfer below refers to.
    MainConn->Direct().execute(QStringLiteral("insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'Tea') "
                                              "insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'one'), "
                                              "('s2', 'S2', 'two')"));
    // The apostrophes in the id, the code and the remark check the quoting of the generated save
    // call all the way into the stored row.
    const BillMaster master{QStringLiteral("B'1"),
                            QStringLiteral("DB'1"),
                            QDate(2026, 12, 14),
                            QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)),
                            QStringLiteral("-1"),
                            QStringLiteral("s1"),
                            QStringLiteral("s2"),
                            QStringLiteral("缺货调拨"),
                            QStringLiteral("for Ann's shop")};
    // The first line is worth 3 × 0.1 = 0.3. The second line has no price, so the sum below must
    // still be 0.3.
    const QList<BillLine> lines{{QStringLiteral("L1"), QStringLiteral("g1"), Money("3"), Money("0.1")},
                                {QStringLiteral("L2"), QStringLiteral("g1"), Money("1"), std::nullopt}};
    MainConn->Direct().execute(SaveStockBillSql(Kind("T_B_I_MOVE"), master, lines, true));
    EXPECT_EQ(Scalar(QStringLiteral("select BILLCODE + '|' + T_L_SHOP_ID_IN + '|' + REMARK + '|' + CREATEDATE from "
                                    "T_B_I_MOVE")),
              QStringLiteral("DB'1|s2|for Ann's shop|2026-12-14 09:05:07"));
    EXPECT_EQ(Scalar(QStringLiteral("select sum(BILLAMT) from T_B_I_MOVED where PRICE is null or PRICE=0.1")),
              QStringLiteral("0.3"));
    // The in shop s2 receives both lines' quantities, 3 + 1 = 4.
    EXPECT_EQ(Scalar(QStringLiteral("select QTY from VIW_JXC_SUM where T_L_SHOP_ID='s2'")), QStringLiteral("4"));
    // Cancelling the bill must delete its lines and take the in shop's stock back to 0.
    MainConn->Direct().execute(CancelBillSql(QStringLiteral("T_B_I_MOVE"), master.billId, QStringLiteral("-1")));
    EXPECT_EQ(Scalar(QStringLiteral("select count(*) from T_B_I_MOVED")), QStringLiteral("0"));
    EXPECT_EQ(Scalar(QStringLiteral("select QTY from VIW_JXC_SUM where T_L_SHOP_ID='s2'")), QStringLiteral("0"));
}

}   // namespace
