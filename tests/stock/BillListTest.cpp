// The bill list offscreen: the operator's shops in every query, finds taken
// literally, the lines under each bill, privileges and the cancellation.
#include "core/data/DBPkg.h"
#include "platform/ui/GridDetailLevel.h"
#include "platform/ui/GridView.h"
#include "screens/ScreensDatabaseTest.h"
#include "stock/StockBill.h"
#include "stock/forms/F_BillList.h"
#include "support/Shots.h"

#include <QAction>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Two shops, two goods and two purchase receipts: B1 (RK1, shop s1, g1×2, g2×3) and B2 (RK_2, shop
// s2, g1×1). TearDown resets the user to -1, clears the shop restriction and clears PgcWidth.
class BillListTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        Run(QStringLiteral(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s1', '101', N'甲店'), ('s2', '102', N'乙店')"));
        Run(QStringLiteral("insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', N'红茶'), ('g2', 'G2', N'绿茶')"));
        // Lookups are refreshed after the inserts, so goods names such as 红茶 resolve in the line
        // grid.
        RefreshAllLookupData();
        AppInfo.Insert("PgcWidth", 1000);
        SaveReceipt("B1", "RK1", "s1", {{"g1", "2"}, {"g2", "3"}});
        SaveReceipt("B2", "RK_2", "s2", {{"g1", "1"}});
    }
    void TearDown() override
    {
        AppInfo.Insert("UserID", "-1");
        AppInfo.Insert("ShopPri", QString());
        AppInfo.Insert("PgcWidth", QVariant());
        ScreensDatabaseTest::TearDown();
    }

    // Each line's ID is the bill ID followed by the goods ID, for example "B1g1". Its price is 100
    // fen and its quantity is parsed from text. The header carries a fixed bill date.
    void SaveReceipt(const char *id, const char *code, const char *shop,
                     const QList<std::pair<const char *, const char *>> &lines)
    {
        const StockBillKind &kind = *FindStockBillKind(QStringLiteral("T_B_P_BILL"));
        QList<BillLine> billLines;
        for (const auto &[goods, qty] : lines) {
            Currency quantity;
            Currency::Parse(QLatin1String(qty), quantity);
            billLines << BillLine{QLatin1String(id) + QLatin1String(goods), QLatin1String(goods), quantity,
                                  Currency::FromFen(100)};
        }
        Run(SaveStockBillSql(kind,
                             {QLatin1String(id), QLatin1String(code), QDate(2026, 12, 14), QDateTime::currentDateTime(),
                              QStringLiteral("-1"), QLatin1String(shop), QString(), QStringLiteral("采购入库"),
                              QString()},
                             billLines, true));
    }
    static std::unique_ptr<TfrmF_BillList> Open()
    {
        return OpenModuleForm<TfrmF_BillList>(QStringLiteral("t_b_p_bill"));
    }
    // BILLCODE is collected from each grid row in display order.
    static QStringList Codes(TfrmF_BillList *list)
    {
        QStringList codes;
        DataSet *rows = Find<GridView>(list, "grdData")->Data();
        for (int row = 0; row < rows->RecordCount(); ++row)
            codes << rows->ValueAt(row, rows->FindField("BILLCODE")).toString();
        return codes;
    }
};

}   // namespace

TEST_F(BillListTest, ListsTheOperatorsShopsInEveryQueryAndFindsTextsLiterally)
{
    auto list = Open();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("商品入库单"));
    EXPECT_EQ(Codes(list.get()), (QStringList{"RK_2", "RK1"}));
    // Restricting the operator to s1 narrows the same find to RK1.
    AppInfo.Insert("ShopPri", "('s1')");
    AppInfo.Insert("UserID", "e9");
    list->btnFindClick();
    EXPECT_EQ(Codes(list.get()), QStringList{"RK1"});
    AppInfo.Insert("ShopPri", QString());
    AppInfo.Insert("UserID", "-1");
    // An underscore matches only RK_2, and "%" and "'" match nothing, so find text is not treated
    // as a pattern. A single space brings back both bills.
    const std::pair<const char *, QStringList> finds[] = {
        {"_", {"RK_2"}}, {"%", {}}, {"'", {}}, {" ", {"RK_2", "RK1"}}};
    for (const auto &[text, codes] : finds) {
        SetText(list.get(), "edtBILLCODE", QString::fromUtf8(text));
        list->btnFindClick();
        EXPECT_EQ(Codes(list.get()), codes) << text;
    }
}

TEST_F(BillListTest, ExpandsEachBillIntoItsOwnLines)
{
    auto list = Open();
    // Detail grids are absent until expanded.
    GridDetailLevel *detail = list->DetailLevel();
    EXPECT_EQ(detail->DetailGrid(0), nullptr);
    Click(list.get(), "mnuExpand");
    // Row 1 is RK1 because the list order is RK_2 then RK1 (501), so it has two lines.
    GridView *lines = detail->DetailGrid(1);   // RK1 second in the order
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->Data()->RecordCount(), 2);
    QStringList captions;
    for (int column = 0; column < lines->ColumnCount(); ++column)
        if (lines->Column(column).visible)
            captions << lines->Column(column).caption;
    EXPECT_TRUE(captions.contains(QStringLiteral("商品名称")) && captions.contains(QStringLiteral("数量")))
        << captions.join(u',').toStdString();
    EXPECT_EQ(lines->DisplayText(0, lines->Layout().FindColumn("T_L_GOODS_ID_VIW_T_B_GOODS_NAME")),
              QStringLiteral("红茶"));
    // RK_2 at row 0 has its single line.
    EXPECT_EQ(detail->DetailGrid(0)->Data()->RecordCount(), 1);
    Shot(list.get(), "stockbill-list.png");
    Click(list.get(), "mnuCollaspe");
    // Collapsing removes the detail grids again.
    EXPECT_EQ(detail->DetailGrid(1), nullptr);
}

TEST_F(BillListTest, CommandsNeedTheirPrivilegesAndNewCanBeHidden)
{
    // User e1 has only the export privilege, so each of these commands answers with the
    // no-permission message.
    LogInAs("e1", {"T_B_P_BILL_EXPORT"}, "s1");
    auto list = Open();
    for (const char *command : {"btnNew", "btnDelete", "btnPrintPreview", "btnPrintAll"})
        EXPECT_EQ(ClickAnswering(list.get(), QLatin1String(command), {QMessageBox::Ok}),
                  QStringList{"您无权限执行此操作！"})
            << command;
    // The form is closed before the module dictionary changes. Once ISNOTINSERT is reloaded, a
    // newly opened list hides New.
    list.reset();
    Run("update T_DD_MOD_TABLE set ISNOTINSERT=1 where MOD='T_B_P_BILL'");
    LoadModDict();
    list = Open();
    EXPECT_FALSE(list->findChild<QAction *>("btnNew")->isVisible());
}

TEST_F(BillListTest, CancellingMovesTheStockBackOrTellsWhyItCannot)
{
    auto list = Open();
    DataSet *rows = Find<GridView>(list.get(), "grdData")->Data();
    ASSERT_TRUE(rows->Locate("BILLID", {"B1"}));
    // With ZEROOUT at 1 and s1 holding one g2, cancelling B1 would take away 3 and leave 1−3=−2.
    // The cancel is refused with the insufficient-stock reason.
    Run("update T_F_ACCOPT set VALUE='1' where NAME='ZEROOUT' "
        "update T_L_STOCK set QTY=1 where T_L_SHOP_ID='s1' and T_L_GOODS_ID='g2'");
    QStringList texts = ClickAnswering(list.get(), "btnDelete", {QMessageBox::Yes, QMessageBox::Ok});
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0], QStringLiteral("确定要执行单据撤销操作？"));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("单据撤销失败，请联系管理员！"))
                && texts[1].contains(QStringLiteral("撤销后库存不足")))
        << texts[1].toStdString();
    // With ZEROOUT at 0 the cancel succeeds, and B1 is located again before the second attempt.
    Run("update T_F_ACCOPT set VALUE='0' where NAME='ZEROOUT'");
    ASSERT_TRUE(rows->Locate("BILLID", {"B1"}));
    texts = ClickAnswering(list.get(), "btnDelete", {QMessageBox::Yes, QMessageBox::Ok});
    EXPECT_EQ(texts.value(1), QStringLiteral("单据撤销成功！"));
    EXPECT_EQ(Codes(list.get()), QStringList{"RK_2"});
    // Only B2's one line remains, and g1 at s1 goes back from 2 to 0.
    EXPECT_EQ(Scalar("select count(*) from T_B_P_BILLD"), QStringLiteral("1"));
    EXPECT_EQ(Scalar("select QTY from T_L_STOCK where T_L_SHOP_ID='s1' and T_L_GOODS_ID='g1'"), QStringLiteral("0"));
}
