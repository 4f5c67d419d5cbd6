// 单据撤销统计表 on the shipped database: a bill of each kind that can be
// cancelled, cancelled by the statement its screen sends, stands in its own
// tab with its code, member, amount, operator and reason.
#include "screens/ScreensDatabaseTest.h"

#include "core/data/Globals.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "screens/ReportQuery.h"
#include "services/PaymentReports.h"
#include "stock/StockBill.h"
#include "support/Shots.h"

#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

// One expected tab of the report and its single row.
struct CancelledKind {
    const char *tab;
    const char *code;   // the bill's number
    const char *member;   // the member's name shown; empty for none
    const char *amount;
};

// The order must match the report's tab order, since the test compares entry i with tab i. The
// amounts of stock bills equal their one line's price at quantity 1.
const CancelledKind kKinds[] = {
    {"快速消费", "KS1", "王五", "10"}, {"商品消费", "SP1", "王五", "20"}, {"计时消费", "JS1", "王五", "30"},
    {"计次消费", "JX1", "王五", "0"},  {"储值充值", "CZ1", "王五", "40"}, {"计次充值", "JC1", "王五", "50"},
    {"套餐充值", "TC1", "王五", "60"}, {"积分兑换", "DH1", "王五", "0"},  {"商品入库单", "RK1", "", "6"},
    {"商品出库单", "CK1", "", "8"},    {"商品调拨单", "DB1", "", "2"},    {"库存调整单", "TZ1", "", "1"},
};

class CancelRecordTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        // Shop s2 is the receiving shop of the transfer bill. Goods g1 has 100 in stock in both
        // shops.
        Run("insert into T_L_CLIENT(ID, CODE, NAME) values('c1', '8001', N'王五') "
            "insert into T_L_SHOP(ID, CODE, NAME) values('s2', '002', N'分店') "
            "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', N'茶') "
            "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('-1', 'g1', 100), ('s2', 'g1', 100)");
        // The test logs in as E7 with the right to the report. Its name is set so CREATEUSER_NAME
        // can be checked.
        LogInAs(QStringLiteral("E7"), {QStringLiteral("TfrmF_CancelRecord")});
        Run("update T_L_EMPLOY set NAME=N'小李' where ID='E7'");
    }

    // A paid bill of the kind, its payment refunded, then the report's cancel.
    void CancelPaidBill(const PaymentReport &report, const char *table, const char *kindColumn, const char *kind,
                        const char *code, const char *amount)
    {
        const QString trade = QStringLiteral("T-") + QLatin1String(code);
        // The payment row shares the bill's trade number and has IsReturn 1. The cancel statement
        // is then sent with the payment's id, p-<code>, rather than the bill's.
        Run(QStringLiteral("insert into %1(ID, BILLCODE, %2, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, TRADENO) values('%3', "
                           "'%3', '%4', 'c1', '-1', %5, '%6') "
                           "insert into %7(ID, out_trade_no, IsReturn) values('p-%3', '%6', 1)")
                .arg(QLatin1String(table), QLatin1String(kindColumn), QLatin1String(code), QLatin1String(kind),
                     QLatin1String(amount), trade, report.table));
        Run(CancelBillStatement(report.module, QStringLiteral("p-") + QLatin1String(code), QStringLiteral("E7"),
                                QStringLiteral("退款 ") + QLatin1String(code)));
    }

    // A bill the row holds, cancelled from the report that lists it.
    void CancelListedBill(const char *module, const QString &row, const char *code)
    {
        Run(row);
        Run(CancelBillStatement(QLatin1String(module), QLatin1String(code), QStringLiteral("E7"),
                                QStringLiteral("退款 ") + QLatin1String(code)));
    }

    // A saved stock bill of one line, then the list's cancel.
    void CancelStockBill(const char *table, const char *shops, const char *shopValues, const char *code,
                         const char *amount)
    {
        Run(QStringLiteral("insert into %1(BILLID, BILLCODE, %2) values('%3', '%3', %4) "
                           "insert into %1D(ID, BILLID, T_L_GOODS_ID, QTY, PRICE, BILLAMT) values('%3-1', '%3', "
                           "'g1', 1, %5, %5)")
                .arg(QLatin1String(table), QLatin1String(shops), QLatin1String(code), QLatin1String(shopValues),
                     QLatin1String(amount)));
        // Stock bills are cancelled by CancelBillSql with no reason, which is why their REMARK is
        // expected empty.
        Run(CancelBillSql(QLatin1String(table), QLatin1String(code), QStringLiteral("E7")));
    }

    static QString Cell(GridView *grid, int row, const char *column)
    {
        const int at = grid->Layout().FindColumn(QLatin1String(column));
        // A missing column yields a text that fails every comparison, naming the column in the
        // failure.
        return at < 0 ? QStringLiteral("no column ") + QLatin1String(column) : grid->DisplayText(row, at);
    }
};

}   // namespace

TEST_F(CancelRecordTest, EachCancelledBillStandsInTheTabOfItsKind)
{
    CancelPaidBill(AlipayReport(), "T_L_COST", "COSTTYPE", "KSXF", "KS1", "10");
    CancelPaidBill(WXPayReport(), "T_L_COST", "COSTTYPE", "SPXF", "SP1", "20");
    CancelPaidBill(PavlenPayReport(), "T_L_COST", "COSTTYPE", "JSXF", "JS1", "30");
    CancelPaidBill(AlipayReport(), "T_L_CHARGE", "CHARGETYPE", "CZCZ", "CZ1", "40");
    CancelPaidBill(WXPayReport(), "T_L_CHARGE", "CHARGETYPE", "JCCZ", "JC1", "50");
    CancelPaidBill(PavlenPayReport(), "T_L_CHARGE", "CHARGETYPE", "TCCZ", "TC1", "60");
    CancelListedBill("RPT_T_L_COST",
                     QStringLiteral("insert into T_L_COST(ID, BILLCODE, COSTTYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT) "
                                    "values('JX1', 'JX1', 'JCXF', 'c1', '-1', 0)"),
                     "JX1");
    CancelListedBill("RPT_T_L_JFDH",
                     QStringLiteral("insert into T_L_JFDH(ID, BILLCODE, T_L_CLIENT_ID, T_L_SHOP_ID, JF) values('DH1', "
                                    "'DH1', 'c1', '-1', 0)"),
                     "DH1");
    CancelStockBill("T_B_P_BILL", "T_L_SHOP_ID", "'-1'", "RK1", "6");
    CancelStockBill("T_B_S_BILL", "T_L_SHOP_ID", "'-1'", "CK1", "8");
    CancelStockBill("T_B_I_MOVE", "T_L_SHOP_ID_OUT, T_L_SHOP_ID_IN", "'-1', 's2'", "DB1", "2");
    CancelStockBill("T_B_I_CHANGE", "T_L_SHOP_ID", "'-1'", "TZ1", "1");
    // Each cancel removed its consumption or charge bill, so neither table has rows left.
    EXPECT_EQ(Count("select count(*) from T_L_COST") + Count("select count(*) from T_L_CHARGE"), 0);

    std::unique_ptr<QWidget> form(FormRegistry::Find(QStringLiteral("TfrmF_CancelRecord")).create(nullptr));
    form->show();
    auto *tabs = Find<QTabWidget>(form.get(), "pgcMain");
    ASSERT_EQ(tabs->count(), int(std::size(kKinds)));
    for (int i = 0; i < tabs->count(); ++i) {
        const CancelledKind &kind = kKinds[i];
        SCOPED_TRACE(kind.tab);
        EXPECT_EQ(tabs->tabText(i), QString::fromUtf8(kind.tab));
        tabs->setCurrentIndex(i);
        GridView *grid = tabs->widget(i)->findChild<GridView *>();
        ASSERT_NE(grid, nullptr);
        // Each kind was cancelled once, so every tab must list exactly one row.
        ASSERT_EQ(grid->Data()->RecordCount(), 1);
        EXPECT_EQ(Cell(grid, 0, "BILLCODE"), QLatin1String(kind.code));
        EXPECT_EQ(Cell(grid, 0, "T_L_CLIENT_NAME"), QString::fromUtf8(kind.member));
        // Compared as numbers so that "10" and a formatted "10.00" match.
        EXPECT_EQ(Cell(grid, 0, "AMT").toDouble(), QString::fromLatin1(kind.amount).toDouble());
        EXPECT_EQ(Cell(grid, 0, "CREATEUSER_NAME"), QStringLiteral("小李"));
        EXPECT_FALSE(Cell(grid, 0, "CREATEDATE").isEmpty());
        // Only the kinds with a member were cancelled with the reason "退款 <code>". The stock kinds
        // expect an empty remark.
        EXPECT_EQ(Cell(grid, 0, "REMARK"), QString::fromUtf8(kind.member).isEmpty()
                                               ? QString()
                                               : QStringLiteral("退款 ") + QLatin1String(kind.code));
    }
    Shot(form.get(), "cancel-record-kinds.png");
}

// The record is the routine's own: no statement writes it, and a cancel the
// routine refuses leaves none.
TEST_F(CancelRecordTest, ARefusedCancelLeavesNoRecord)
{
    // The payment has IsReturn 0, so the cancel statement must raise SqlError.
    Run("insert into T_L_ALIPAY(ID, out_trade_no, IsReturn, total_amount) values('p0', 'T0', 0, 1) "
        "insert into T_L_COST(ID, BILLCODE, COSTTYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, TRADENO) values('b0', 'B0', "
        "'KSXF', 'c1', '-1', 1, 'T0')");
    EXPECT_THROW(Run(CancelBillStatement(AlipayReport().module, QStringLiteral("p0"), QStringLiteral("E7"), QString())),
                 SqlError);
    // No cancel record is written, and the bill remains.
    EXPECT_EQ(Count("select count(*) from T_L_CANCELBILL"), 0);
    EXPECT_EQ(Count("select count(*) from T_L_COST"), 1);
}
