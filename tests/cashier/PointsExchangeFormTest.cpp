// The points exchange window offscreen on the shipped database with the real
// goods picker: picked goods added, the total, the refusals and the save.
#include "cashier/SaleNotices.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/Pkg.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/GridView.h"
#include "platform/ui/NumericEdit.h"
#include "platform/ui/PrintService.h"
#include "support/FormDriver.h"
#include "support/PdfText.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"
#include "support/TempProgramFolder.h"

#include <QDir>

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

namespace {

// Records each notice as a line in the test's events list, instead of printing, texting or pushing
// anything. It holds a reference, so the list must outlive it; here the list is a member of the
// fixture.
class NoNotices : public SaleNotices {
public:
    explicit NoNotices(QStringList &events) : events_(events) { }
    ReportOutcome PrintReceipt(const QString &) override
    {
        events_ << QStringLiteral("print");
        // A default ReportOutcome is returned for every receipt.
        return {};
    }
    void SendSms(const QString &) override { events_ << QStringLiteral("sms"); }
    void PushCloudNotice(const QString &type, const QString &) override { events_ << QStringLiteral("notice ") + type; }

private:
    QStringList &events_;
};

class PointsExchangeFormTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // Both goods can be exchanged: g1 costs 100 points, is not a service and has a stock of 5
        // in shop -1, while g2 costs 150 points, is a service and has no stock row. The member c1
        // has 500 points.
        MainConn->Direct().execute(
            QStringLiteral("insert into T_L_GOODS(ID, CODE, NAME, BARCODE, CANJF, DHJF, SERVICE) values"
                           "('g1', 'G1', N'水杯', '690001', 1, 100, 0), ('g2', 'G2', N'毛巾', '690002', 1, 150, 1) "
                           "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('-1', 'g1', 5) "
                           "insert into T_L_CLIENT(ID, CODE, NAME, JF) values('c1', '801', N'李雷', 500)"));
        // Shop -1 matches the shop of the seeded stock row.
        AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("-1"));
        AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
        // These options are set to empty strings so that each test starts from the same account
        // options; one test later sets ZEROOUT itself.
        for (const char *key : {"TICHENG", "JFDHPass", "ZEROOUT"})
            AccOpt.Insert(QLatin1String(key), QString());
        // From here until TearDown, the form's notices go to NoNotices and land in events;
        // TearDown passes nullptr to undo this.
        InstallSaleNoticesFactory([this](QObject &) { return std::make_unique<NoNotices>(events); });
    }
    void TearDown() override
    {
        InstallSaleNoticesFactory(nullptr);
        ShopDatabaseTest::TearDown();
    }

    void Open(const std::function<void(QWidget *)> &steps)
    {
        // The form is given member c1 through Param before it opens.
        Param.Insert(QStringLiteral("JFDHClientID"), QStringLiteral("c1"));
        bool ran = false;
        // The steps run once the modal form shows. If the steps leave the form open, it is closed
        // so that ShowFormModal returns, and ran proves the steps ran at all.
        ModalAnswer answer([&](QWidget *form) {
            ran = true;
            steps(form);
            if (form->isVisible())
                form->close();
        });
        ShowFormModal(QStringLiteral("TfrmF_JFDH"));
        EXPECT_TRUE(ran);
    }

    // Types a text that finds both goods and picks both in the picker.
    static void PickBoth(QWidget *form)
    {
        // The picker answer ticks every row and confirms with Return, so both goods found by the
        // search are added.
        ModalAnswer picker([](QWidget *dialog) {
            auto *grid = Find<QTableWidget>(dialog, QStringLiteral("grdData"));
            for (int row = 0; row < grid->rowCount(); ++row)
                grid->item(row, 0)->setCheckState(Qt::Checked);
            QTest::keyClick(grid, Qt::Key_Return);
        });
        // "6900" is part of both barcodes, 690001 and 690002.
        SetText(form, QStringLiteral("edtGoods"), QStringLiteral("6900"));
        Click(form, QStringLiteral("btnQuery"));
        EXPECT_TRUE(picker.answered());
    }

    // The grid's cell of the QTY column in the row.
    static QModelIndex QtyCell(QWidget *form, int row)
    {
        // The column is found by its header text, so the lookup still works if the columns are
        // reordered.
        QAbstractItemModel *model = Find<GridView>(form, QStringLiteral("grdData"))->Table()->model();
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->headerData(column, Qt::Horizontal).toString() == QStringLiteral("数量"))
                return model->index(row, column);
        // When no column has that header, an invalid index is returned.
        return {};
    }

    QStringList events;
};

TEST_F(PointsExchangeFormTest, TwoPickedGoodsAreBothAddedAndAScanAgainAddsOne)
{
    Open([&](QWidget *form) {
        PickBoth(form);
        // Picking both adds one of each: 100 + 150 = 250.
        EXPECT_EQ(Find<QLineEdit>(form, QStringLiteral("edtDHJF"))->text(), QStringLiteral("250"));
        SetText(form, QStringLiteral("edtGoods"), QStringLiteral("690001"));
        Click(form, QStringLiteral("btnQuery"));
        // Scanning g1's barcode again raises g1's line to 2 instead of adding a new line, so the
        // total is 350, and the goods box is cleared.
        EXPECT_EQ(Find<QLineEdit>(form, QStringLiteral("edtDHJF"))->text(), QStringLiteral("350"));
        EXPECT_TRUE(Find<QLineEdit>(form, QStringLiteral("edtGoods"))->text().isEmpty());
        EXPECT_EQ(Param.GetInteger(QStringLiteral("JFFILTER")), 0);
        Shot(form, "points-exchange.png");
        // A quantity typed below 0 in the grid would give points back: it is 0.
        const QModelIndex qty = QtyCell(form, 0);
        // Row 0 is g1. Setting -3 there stores 0, so the total drops to 0 + 150 = 150.
        Find<GridView>(form, QStringLiteral("grdData"))->Table()->model()->setData(qty, -3);
        EXPECT_EQ(qty.data().toString(), QStringLiteral("0"));
        EXPECT_EQ(Find<QLineEdit>(form, QStringLiteral("edtDHJF"))->text(), QStringLiteral("150"));
    });
}

TEST_F(PointsExchangeFormTest, RefusesTooFewPointsThenSavesExactlyAllOfThem)
{
    Open([&](QWidget *form) {
        PickBoth(form);
        SetText(form, QStringLiteral("edtQty"), QStringLiteral("3"));
        // 100 + 3 × 150 = 550 is more than the member's 500, so OK is refused.
        Click(form, QStringLiteral("btnQty"));   // the current line, the last added: 3 x 150
        EXPECT_EQ(Find<QLineEdit>(form, QStringLiteral("edtDHJF"))->text(), QStringLiteral("550"));
        EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnOK"), {QMessageBox::Ok}),
                  QStringList({"会员积分不足，不能兑换！"}));
        // A quantity of 0 is refused by btnQty rather than clearing the line.
        SetText(form, QStringLiteral("edtQty"), QStringLiteral("0"));
        EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnQty"), {QMessageBox::Ok}),
                  QStringList({"请输入正确的数量！"}));
        SetText(form, QStringLiteral("edtQty"), QStringLiteral("2"));
        Click(form, QStringLiteral("btnQty"));
        // 100 + 2 × 150 = 400.
        EXPECT_EQ(Find<QLineEdit>(form, QStringLiteral("edtDHJF"))->text(), QStringLiteral("400"));
        // The 4 typed here is never applied with btnQty: the save still takes 400, and only g1,
        // which is not a service, loses stock, going from 5 to 4.
        SetText(form, QStringLiteral("edtQty"), QStringLiteral("4"));
        AccOpt.Insert(QStringLiteral("ZEROOUT"), 1);
        EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnOK"), {QMessageBox::Ok}),
                  QStringList({"恭喜，积分兑换成功！"}));
    });
    // The notices come in this order: receipt, text message, then the cloud notice of type JFDH.
    EXPECT_EQ(events, QStringList({"print", "sms", "notice JFDH"}));
    // The member's 500 points minus the 400 used leaves 100.
    EXPECT_EQ(Scalar(QStringLiteral("select JF from T_L_CLIENT where ID='c1'")), QStringLiteral("100"));
    EXPECT_EQ(Scalar(QStringLiteral("select QTY from T_L_STOCK where T_L_GOODS_ID='g1'")), QStringLiteral("4"));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_LOG where DESCRIPTION like '%801%'")), 1);
}

// 修改选中行数量 takes a whole number within its column and refuses the rest
// aloud as it is typed; a quantity whose line's points would pass the nine
// digits the save reads is refused aloud, by F4 or in the grid, and what the
// lines show is what is saved.
TEST_F(PointsExchangeFormTest, AQuantityBeyondItsBoxOrItsLinesPointsIsRefusedAloud)
{
    // One g9 costs 400,000,000 points, and the member is given 1,000,000,000 so that points never
    // limit the save.
    MainConn->Direct().execute(
        QStringLiteral("insert into T_L_GOODS(ID, CODE, NAME, BARCODE, CANJF, DHJF, SERVICE) values"
                       "('g9', 'G9', N'金条', '690099', 1, 400000000, 1) "
                       "update T_L_CLIENT set JF=1000000000 where ID='c1'"));
    // Nine digits, as the exchange's save reads its lines.
    const NumberRule box = NumberRule::Whole(1, 999999999);
    // The refusal names 2 as the limit, because 3 × 400,000,000 = 1,200,000,000 passes
    // 999,999,999.
    const QString beyond = QStringLiteral("该行兑换积分超出范围，数量不能大于2！");
    Open([&](QWidget *form) {
        SetText(form, QStringLiteral("edtGoods"), QStringLiteral("690099"));
        Click(form, QStringLiteral("btnQuery"));
        auto *qty = Find<QLineEdit>(form, QStringLiteral("edtQty"));
        // Typing stops at the decimal point and leaves 5. Too long a number and a minus sign are
        // refused as they are typed, and the text stays 5.
        EXPECT_EQ(KeyInWarnings(form, QStringLiteral("edtQty"), QStringLiteral("5.5")),
                  QStringList{NumberRefusalText(NumberRefusal::DecimalPoint, box)});
        EXPECT_EQ(qty->text(), QStringLiteral("5"));
        EXPECT_EQ(KeyInWarnings(form, QStringLiteral("edtQty"), QStringLiteral("12345678901234567")),
                  QStringList{NumberRefusalText(NumberRefusal::OutOfRange, box)});
        EXPECT_EQ(qty->text(), QStringLiteral("5"));
        EXPECT_EQ(KeyInWarnings(form, QStringLiteral("edtQty"), QStringLiteral("-3")),
                  QStringList{NumberRefusalText(NumberRefusal::Negative, box)});
        // An empty box is refused with the same message as a quantity of 0.
        SetText(form, QStringLiteral("edtQty"), QString());
        EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnQty"), {QMessageBox::Ok}),
                  QStringList({"请输入正确的数量！"}));

        // F4 applies the 3 and gets the refusal, and the line keeps its single unit of
        // 400,000,000.
        KeyIn(form, QStringLiteral("edtQty"), QStringLiteral("3"));
        ModalChain refused({Press(QMessageBox::Ok)});
        QTest::keyClick(form, Qt::Key_F4);
        EXPECT_EQ(refused.Texts(), QStringList{beyond});
        auto *total = Find<QLineEdit>(form, QStringLiteral("edtDHJF"));
        EXPECT_EQ(total->text(), QStringLiteral("400000000"));
        KeyIn(form, QStringLiteral("edtQty"), QStringLiteral("2"));
        Click(form, QStringLiteral("btnQty"));
        EXPECT_EQ(total->text(), QStringLiteral("800000000"));

        // Typed into the grid's cell, the quantity goes back to the one its points are for.
        QStringList warnings;
        {
            // The grid's refusal comes up after setData returns, so the message boxes are
            // collected here and the test waits up to 5000 ms for the first one.
            ModalAnswers answers([&warnings](QWidget *modal) {
                warnings << MessageBoxText(modal);
                modal->close();
            });
            Find<GridView>(form, QStringLiteral("grdData"))->Table()->model()->setData(QtyCell(form, 0), 3);
            EXPECT_TRUE(WaitFor([&warnings] { return !warnings.isEmpty(); }, 5000));
        }
        EXPECT_EQ(warnings, QStringList{beyond});
        // The refused 3 falls back to the 2 already on the line, and the total is unchanged.
        EXPECT_EQ(QtyCell(form, 0).data().toString(), QStringLiteral("2"));
        EXPECT_EQ(total->text(), QStringLiteral("800000000"));
        EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnOK"), {QMessageBox::Ok}),
                  QStringList({"恭喜，积分兑换成功！"}));
    });
    // The saved line matches the line shown, and the member keeps 1,000,000,000 − 800,000,000 =
    // 200,000,000. This value is compared as a double, so the way the number is formatted does not
    // matter.
    EXPECT_EQ(Scalar(QStringLiteral("select QTY from T_L_COSTJFD")), QStringLiteral("2"));
    EXPECT_EQ(Scalar(QStringLiteral("select JF from T_L_COSTJFD")), QStringLiteral("800000000"));
    EXPECT_EQ(Scalar(QStringLiteral("select JF from T_L_CLIENT where ID='c1'")).toDouble(), 200000000);
}

// A goods whose points the procedure refuses: its reason under the failure.
TEST_F(PointsExchangeFormTest, ARefusedExchangeShowsTheProceduresReason)
{
    // g3 costs -3 points, so the form accepts the line but the procedure refuses it.
    MainConn->Direct().execute(
        QStringLiteral("insert into T_L_GOODS(ID, CODE, NAME, BARCODE, CANJF, DHJF, SERVICE) values"
                       "('g3', 'G3', N'铅笔', '690009', 1, -3, 1)"));
    Open([&](QWidget *form) {
        SetText(form, QStringLiteral("edtGoods"), QStringLiteral("690009"));
        Click(form, QStringLiteral("btnQuery"));
        // The general failure is shown first, and the procedure's reason follows after a line
        // break.
        EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnOK"), {QMessageBox::Ok}),
                  QStringList({"积分兑换失败，请联系管理员！\n商品兑换积分不能小于0，不能兑换：铅笔"}));
    });
    // Nothing is saved for a refused exchange: there is no T_L_JFDH row and the points stay at
    // 500.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_JFDH")), 0);
    EXPECT_EQ(Scalar(QStringLiteral("select JF from T_L_CLIENT where ID='c1'")), QStringLiteral("500"));
}

// The real notices: the shipped receipt, header and one row per line, printed
// to a PDF.
TEST_F(PointsExchangeFormTest, TheReceiptListsTheExchangedGoodsUnderTheHeader)
{
    TempProgramFolder home;
    // Passing nullptr brings back the real notices, and the print service writes each receipt as a
    // PDF into the temporary folder.
    InstallSaleNoticesFactory(nullptr);
    InstallPrintService(std::make_unique<PdfPrintService>(home.file(QStringLiteral("pdf"))));
    // The company name is set so the test can look for it on the receipt.
    MainConn->Direct().execute(QStringLiteral("update T_F_CORP set VALUE=N'岚禾小店' where NAME='CORPNAME'"));
    for (const char *option : {"VIW_PRINT_JFDH", "VIW_PRINT_JFDHTIMES"})
        AccOpt.Insert(QLatin1String(option), 1);
    Open([&](QWidget *form) {
        PickBoth(form);
        // The 2 goes to the last line added, g2, so the total is 100 × 1 + 150 × 2 = 400.
        SetText(form, QStringLiteral("edtQty"), QStringLiteral("2"));
        Click(form, QStringLiteral("btnQty"));
        EXPECT_EQ(ClickAnswering(form, QStringLiteral("btnOK"), {QMessageBox::Ok}),
                  QStringList({"恭喜，积分兑换成功！"}));
    });
    // The print options are set back to null so that later tests in the process do not print.
    for (const char *option : {"VIW_PRINT_JFDH", "VIW_PRINT_JFDHTIMES"})
        AccOpt.Insert(QLatin1String(option), QVariant());
    InstallPrintService(nullptr);

    const QDir pdfs(home.file(QStringLiteral("pdf")));
    const QStringList printed = pdfs.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    // A single save must produce exactly one PDF.
    ASSERT_EQ(printed.size(), 1);
    const QString receipt = PdfText(pdfs.filePath(printed.first()), true);
    const QString code = Scalar(QStringLiteral("select BILLCODE from T_L_JFDH"));
    ASSERT_FALSE(code.isEmpty());
    // The header, the company name and the saved bill's code must all appear in the text.
    for (const QString &shown : {QStringLiteral("积分兑换小票"), QStringLiteral("岚禾小店"), code})
        EXPECT_TRUE(receipt.contains(shown)) << shown.toStdString() << " in " << receipt.toStdString();
    // A row per printed line: the member, each goods with its points, quantity
    // and subtotal, then 100 x 1 and 150 x 2: 400 taken of 500, 100 left.
    for (const char *row : {"会员:\\s+李雷", "卡号:\\s+801", "水杯\\s+100\\s+1\\s+100", "毛巾\\s+150\\s+2\\s+300",
                            "兑换数量:\\s+3", "使用积分:\\s+400", "剩余积分:\\s+100"})
        EXPECT_TRUE(receipt.contains(QRegularExpression(QString::fromUtf8(row))))
            << row << " in " << receipt.toStdString();
}

}   // namespace
