// The stock bill editors offscreen on a fresh shop database: lines, prices,
// the save with its refusals and print, the import from workbooks.
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/PrintService.h"
#include "screens/ScreensDatabaseTest.h"
#include "stock/forms/F_T_B_I_MOVE.h"
#include "stock/forms/F_T_B_P_BILL.h"
#include "stock/forms/F_T_B_S_BILL.h"
#include "support/LibreOffice.h"
#include "support/PdfText.h"
#include "support/Shots.h"
#include "support/WorkbookFixture.h"

#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>

#include <gtest/gtest.h>

namespace {

// Every test starts from shops s1 and s2 and goods g1 to g3, with g1 in stock in both shops (5 in
// s1, 7 in s2). The working shop is s1, and issuing beyond stock is allowed unless a test turns
// ZEROOUT on.
class StockBillFormTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        Run(QStringLiteral(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s1', '101', N'甲店'), ('s2', '102', N'乙店')"));
        // g3 sets only a purchase price and shares its name 绿茶 with g2, so a name cannot identify
        // either of them.
        Run(QStringLiteral(
            "insert into T_L_GOODS(ID, CODE, NAME, PPRICE, SPRICE, CPRICE) values('g1', 'G1', N'红茶', 2, 3, 0) "
            "insert into T_L_GOODS(ID, CODE, NAME, PPRICE, SPRICE, CPRICE) values('g2', 'G2', N'绿茶', 5, 8, 4) "
            "insert into T_L_GOODS(ID, CODE, NAME, PPRICE) values('g3', 'G3', N'绿茶', 1) "
            "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('s1', 'g1', 5), ('s2', 'g1', 7)"));
        // The forms read goods and shops from lookup data, so it is refreshed after the inserts,
        // or the new rows would be missing.
        RefreshAllLookupData();
        AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("s1"));
        AccOpt.Insert(QStringLiteral("ZEROOUT"), 0);
    }
    void TearDown() override
    {
        // Options and the print service outlive a test, so they are reset before the database goes
        // away.
        for (const char *option : {"ZEROOUT", "VIW_PRINT_T_B_P_BILL", "VIW_PRINT_T_B_P_BILLTIMES"})
            AccOpt.Insert(QLatin1String(option), QVariant());
        InstallPrintService(nullptr);
        ScreensDatabaseTest::TearDown();
    }

    // The form is shown and waited on until exposed, so layout and offscreen shots see real
    // geometry.
    template <typename Form> std::unique_ptr<Form> Open()
    {
        auto form = std::make_unique<Form>();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }
    static DataSet *Rows(QWidget *form, const char *grid) { return Find<GridView>(form, QLatin1String(grid))->Data(); }
    // A double click on the goods grid adds a detail line for the located goods, or raises its
    // quantity when the line already exists: g1 picked twice gives one line of quantity 2.
    static void Pick(QWidget *form, const char *goods)
    {
        DataSet *list = Rows(form, "grdGoods");
        ASSERT_TRUE(list->Locate(QStringLiteral("ID"), {QLatin1String(goods)}));
        static_cast<TfrmStockBillEditor *>(form)->grdGoodsDblClick();
    }
    // One "goods quantity price amount" entry per detail line, in grid order, joined by " | ".
    static QString Lines(QWidget *form)
    {
        QStringList lines;
        DataSet *rows = Rows(form, "grdDetail");
        for (rows->First(); !rows->Eof(); rows->Next())
            lines << rows->FieldByName(QStringLiteral("T_L_GOODS_ID")).AsString() + QLatin1Char(' ')
                         + rows->FieldByName(QStringLiteral("QTY")).AsString() + QLatin1Char(' ')
                         + rows->FieldByName(QStringLiteral("PRICE")).AsString() + QLatin1Char(' ')
                         + rows->FieldByName(QStringLiteral("BILLAMT")).AsString();
        return lines.join(QStringLiteral(" | "));
    }
    static void SetMaster(QWidget *form, const QString &field, const QVariant &value)
    {
        DataSet *master = static_cast<TfrmStockBillEditor *>(form)->MasterRows();
        master->Edit();
        master->FieldByName(field).SetValue(value);
        master->Post();
    }
    static QString Master(QWidget *form, const QString &field)
    {
        return static_cast<TfrmStockBillEditor *>(form)->MasterRows()->FieldByName(field).AsString();
    }
    // Clicks save and answers up to two message boxes with Ok, returning their texts joined by
    // '|'.
    static QString SaveTexts(QWidget *form)
    {
        return ClickAnswering(form, QStringLiteral("btnSave"), {QMessageBox::Ok, QMessageBox::Ok}).join(u'|');
    }
};

}   // namespace

// Whether the line edit shows its whole text inside its frame.
static bool ShowsWholeText(const QLineEdit *box)
{
    // Rebuilds the contents rectangle the style gives a line edit, then takes off QLineEdit's
    // inner margin on both sides before comparing with the text's width.
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    const QRect contents = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
    const int sideMargin = 2;   // QLineEdit's own, on each side
    return contents.width() - 2 * sideMargin >= box->fontMetrics().horizontalAdvance(box->text());
}

// 单据日期 and 操作时间 show the whole date and moment on every bill, the
// transfer's header (one shop more) included, in the tab a main window of
// 1366 x 768 gives a bill.
TEST_F(StockBillFormTest, TheBillDateAndTheOperationTimeShowTheirWholeText)
{
    const auto check = [this](QWidget *form) {
        // The bill date is set to midnight and the creation date to a late moment, so both texts
        // take their longest form.
        form->resize(1150, 620);
        SetMaster(form, QStringLiteral("BILLDATE"), QDateTime(QDate(2026, 12, 16), QTime(0, 0)));
        SetMaster(form, QStringLiteral("CREATEDATE"), QDateTime(QDate(2026, 12, 16), QTime(23, 58, 59)));
        // Pending events are processed so the editors show the new values and their layout before
        // they are measured.
        QCoreApplication::processEvents();
        const QLineEdit *date = Find<NullableDateEdit>(form, "edtBILLDATE")->Text();
        EXPECT_EQ(date->text(), "2026-12-16");
        EXPECT_TRUE(ShowsWholeText(date)) << date->width();
        const QLineEdit *box = Find<NullableDateEdit>(form, "edtCREATEDATE")->Text();
        EXPECT_EQ(box->text(), "2026-12-16 23:58:59");
        EXPECT_TRUE(ShowsWholeText(box)) << box->width();
        Shot(form, "stock-bill-operation-time.png");
    };
    check(Open<TfrmT_B_P_BILL>().get());
    // The transfer has one shop more in its header, so it leaves less width for the two date
    // editors.
    check(Open<TfrmT_B_I_MOVE>().get());
}

TEST_F(StockBillFormTest, DoubleClicksAddLinesWithExactAmountsAndOnlyQuantityAndPriceEdit)
{
    auto form = Open<TfrmT_B_P_BILL>();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("商品入库单"));
    EXPECT_EQ(Find<QPushButton>(form.get(), "btnSave")->text(), QStringLiteral("保存入库单[&S]"));
    EXPECT_EQ(Master(form.get(), "BILLCODE").left(2), QStringLiteral("RK"));
    EXPECT_EQ(Master(form.get(), "INTYPE"), QStringLiteral("采购入库"));
    EXPECT_EQ(Rows(form.get(), "grdGoods")->RecordCount(), 3);
    Pick(form.get(), "g1");
    Pick(form.get(), "g1");
    // Receipt lines take the purchase price: g1 costs 2, so two picks give quantity 2 and amount
    // 4.
    EXPECT_EQ(Lines(form.get()).toStdString(), "g1 2 2 4");
    GridView *detail = Find<GridView>(form.get(), "grdDetail");
    QStringList editable;
    for (int column = 0; column < detail->ColumnCount(); ++column)
        if (!detail->Column(column).readOnly)
            editable << detail->Column(column).fieldName;
    // Every other detail column is read-only.
    EXPECT_EQ(editable, (QStringList{"QTY", "PRICE"}));
    DataSet *lines = Rows(form.get(), "grdDetail");
    lines->Edit();
    // 1000 units print as 0.1 and 30000 units as 3, so four decimal places make up one unit; the
    // amount follows as 3 × 0.1 = 0.3.
    lines->FieldByName("PRICE").SetValue(Currency::FromUnits(1000));
    lines->FieldByName("QTY").SetValue(Currency::FromUnits(30000));
    lines->Post();
    EXPECT_EQ(Lines(form.get()).toStdString(), "g1 3 0.1 0.3");
    Shot(form.get(), "stockbill-receipt.png");
}

TEST_F(StockBillFormTest, AnIssuePricesNewLinesByTheTypeShownAndAShopChangeReloadsTheGoods)
{
    auto form = Open<TfrmT_B_S_BILL>();
    // The default issue type prices new lines at the purchase price (g1 at 2); after switching to
    // 批发出库, g2 takes its selling price 8, while the existing g1 line keeps 2.
    EXPECT_EQ(Master(form.get(), "OUTTYPE"), QStringLiteral("采购退货"));
    Pick(form.get(), "g1");
    Find<QComboBox>(form.get(), "cbxOUTTYPE")->setCurrentText(QStringLiteral("批发出库"));
    Pick(form.get(), "g2");
    EXPECT_EQ(Lines(form.get()).toStdString(), "g1 1 2 2 | g2 1 8 8");
    DataSet *goods = Rows(form.get(), "grdGoods");
    ASSERT_TRUE(goods->Locate("ID", {"g1"}));
    // SUMQTY shows the stock of the master's shop: 5 in s1, and 7 once the master names s2.
    EXPECT_EQ(goods->FieldByName("SUMQTY").AsString(), QStringLiteral("5"));
    SetMaster(form.get(), "T_L_SHOP_ID", "s2");
    ASSERT_TRUE(goods->Locate("ID", {"g1"}));
    EXPECT_EQ(goods->FieldByName("SUMQTY").AsString(), QStringLiteral("7"));
    // Changing the shop reloads the goods list but keeps the lines already entered.
    EXPECT_EQ(Rows(form.get(), "grdDetail")->RecordCount(), 2);
}

TEST_F(StockBillFormTest, RefusesInOrderAndSavesOnceUnderAFreeNumber)
{
    // With ZEROOUT on, a line that needs more than the shop's stock stops the save.
    AccOpt.Insert("ZEROOUT", 1);
    auto form = Open<TfrmT_B_I_MOVE>();
    Pick(form.get(), "g2");   // no stock at all in s1
    EXPECT_EQ(Lines(form.get()).toStdString(), "g2 1 4 4");   // the cost price
    // The checks run in a fixed order: the receiving shop must be set, then it must differ from
    // the issuing shop s1, and only then is the stock checked. Each refusal also lands in
    // LastErrMsg.
    EXPECT_EQ(SaveTexts(form.get()), QStringLiteral("调入门店不能为空！"));
    EXPECT_EQ(LastErrMsg, QStringLiteral("调入门店不能为空！"));
    SetMaster(form.get(), "T_L_SHOP_ID_IN", "s1");
    EXPECT_EQ(SaveTexts(form.get()), QStringLiteral("调入调出门店不能相同！"));
    SetMaster(form.get(), "T_L_SHOP_ID_IN", "s2");
    EXPECT_EQ(SaveTexts(form.get()), QStringLiteral("库存不足，不允许出库！"));
    // Clearing all lines removes the g2 line that s1 cannot supply; two picks of g1 then need 2 of
    // the 5 in stock.
    static_cast<TfrmStockBillEditor *>(form.get())->mnuDelAllClick();
    Pick(form.get(), "g1");
    Pick(form.get(), "g1");
    Shot(form.get(), "stockbill-transfer.png");
    // Another workstation takes the proposed number meanwhile.
    const QString proposed = Master(form.get(), "BILLCODE");
    Run("insert into T_B_I_MOVE(BILLID, BILLCODE) values('other', '" + proposed + "')");
    const QString texts = SaveTexts(form.get());
    // A number taken meanwhile does not fail the save: the bill is stored under a free number, the
    // message names it, and the editor closes.
    EXPECT_TRUE(texts.startsWith(QStringLiteral("保存调拨单成功！单据编号已改为："))) << texts.toStdString();
    EXPECT_FALSE(form->isVisible());
    // s2 had 7 of g1 and receives 2, so it holds 9; the two picks share one detail row.
    EXPECT_EQ(Scalar("select QTY from VIW_JXC_SUM where T_L_SHOP_ID='s2' and T_L_GOODS_ID='g1'"), QStringLiteral("9"));
    EXPECT_EQ(Scalar("select count(*) from T_B_I_MOVED"), QStringLiteral("1"));
}

TEST_F(StockBillFormTest, AFailedSaveTellsWhyAndKeepsTheEditorOpen)
{
    auto form = Open<TfrmT_B_P_BILL>();
    Pick(form.get(), "g3");
    // Removing the goods after picking makes the save fail inside the database. The message gives
    // the reason, no bill is stored, and the editor stays open for another try.
    Run("delete from T_L_GOODS where ID='g3'");
    const QString texts = SaveTexts(form.get());
    EXPECT_TRUE(texts.startsWith(QStringLiteral("保存失败，原因是：")) && texts.contains(QStringLiteral("商品不存在")))
        << texts.toStdString();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Scalar("select count(*) from T_B_P_BILL"), QStringLiteral("0"));
    Run("update T_B_P_BILL set BILLCODE=BILLCODE");
    SetMaster(form.get(), "BILLCODE", "X1");
    Run("insert into T_B_P_BILL(BILLID, BILLCODE) values('other', 'X1')");
    // A number already stored by another bill is refused with its own message instead of the
    // failure text.
    EXPECT_EQ(SaveTexts(form.get()), QStringLiteral("单据编号重复，请重新输入！"));
}

TEST_F(StockBillFormTest, ASavedBillIsPrintedWithItsNumberAndGoods)
{
    const QString folder = home.file(QStringLiteral("pdf"));
    // The print service writes PDFs into the folder, so the test can read back what a saved bill
    // printed.
    auto service = std::make_unique<PdfPrintService>(folder);
    InstallPrintService(std::move(service));
    // These options turn printing after save on, with one copy, which the single PDF below bears
    // out.
    AccOpt.Insert("VIW_PRINT_T_B_P_BILL", 1);
    AccOpt.Insert("VIW_PRINT_T_B_P_BILLTIMES", 1);
    auto form = Open<TfrmT_B_P_BILL>();
    Pick(form.get(), "g1");
    const QString code = Master(form.get(), "BILLCODE");
    EXPECT_EQ(SaveTexts(form.get()), QStringLiteral("保存入库单成功！"));
    const QStringList pdfs = QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    const QString text = PdfText(QDir(folder).filePath(pdfs.first()));
    EXPECT_TRUE(text.contains(code) && text.contains(QStringLiteral("红茶"))) << text.toStdString();
}

// Workbooks as openpyxl writes them: rows that identify no single goods or
// have no quantity are skipped, rows with text for a number fail and are
// named, the lines replaced at once.
TEST_F(StockBillFormTest, ImportsTheLinesOfAWorkbook)
{
    // Per workbook, the lines an issue and a receipt should end with, and the list of failed rows
    // that follows the completion message.
    struct Case {
        const char *name;
        QJsonArray rows;
        const char *issueLines;
        const char *receiptLines;
        QString failedRows;
    };
    const QJsonArray titles{"编号", "数量", "单价"};
    // Rows count from 1 at the title row, so "abc" is row 4, "x" row 6 and "1,5" row 9. NOPE,
    // quantity 0 and the missing quantity are skipped without mention, and the missing price
    // imports as 0.
    const Case cases[] = {
        {"prices.xlsx",
         {titles, QJsonArray{"G1", 2, 1.5}, QJsonArray{"NOPE", 1, 1}, QJsonArray{"G2", "abc", 1},
          QJsonArray{"G2", 0, 1}, QJsonArray{"G1", 1, "x"}, QJsonArray{"G1", 3, QJsonValue()},
          QJsonArray{"G2", QJsonValue(), 1}, QJsonArray{"G1", "1,5", 1}},
         "g1 2 1.5 3 | g1 3 0 0",
         "g1 2 1.5 3 | g1 3 0 0",
         QStringLiteral("\n以下行未导入：\n行号：4，列：B（数量），内容：abc，原因：不是数字\n"
                        "行号：6，列：C（单价），内容：x，原因：不是数字\n"
                        "行号：9，列：B（数量），内容：1,5，原因：不是数字")},
        {"names.xlsx",
         {QJsonArray{"名称", "数量"}, QJsonArray{"绿茶", 1}, QJsonArray{"红茶", 2.5}},
         "g1 2.5  0",
         "g1 2.5 0 0",
         {}},
        {"titles.xlsx", {titles}, "", "", {}},
    };
    for (const Case &c : cases) {
        const QString file = home.file(QLatin1String(c.name));
        ASSERT_EQ(WriteXlsxWithOpenpyxl(
                      file, QJsonObject{{"sheets", QJsonArray{QJsonObject{{"name", "S"}, {"rows", c.rows}}}}}),
                  QString());
        for (bool issue : {true, false}) {
            std::unique_ptr<TfrmStockBillEditor> form;
            if (issue)
                form = Open<TfrmT_B_S_BILL>();
            else
                form = Open<TfrmT_B_P_BILL>();
            // The g2 line picked first must be gone after every import, because the import
            // replaces the lines.
            Pick(form.get(), "g2");
            // Records whether save is enabled each time the progress bar moves: save stays
            // disabled during the import and is enabled again once it ends.
            QList<bool> saveEnabled;
            QObject::connect(Find<QProgressBar>(form.get(), "proMain"), &QProgressBar::valueChanged, form.get(),
                             [&] { saveEnabled << Find<QPushButton>(form.get(), "btnSave")->isEnabled(); });
            // The first modal dialog gets the file name and is confirmed; the completion message
            // box that follows is answered Ok, and its text is the chain's second entry.
            ModalChain chain({[&](QWidget *dialog) {
                                  SetText(dialog, "edtFileName", file);
                                  Shot(dialog, "stockbill-import.png");
                                  Click(dialog, "btnOK");
                              },
                              Press(QMessageBox::Ok)});
            form->mnuImportClick();
            EXPECT_EQ(chain.Texts().value(1), QStringLiteral("导入操作完成！") + c.failedRows) << c.name;
            EXPECT_EQ(Lines(form.get()).toStdString(), issue ? c.issueLines : c.receiptLines) << c.name;
            EXPECT_FALSE(saveEnabled.contains(true)) << c.name;
            EXPECT_TRUE(Find<QPushButton>(form.get(), "btnSave")->isEnabled());
        }
    }
}

TEST_F(StockBillFormTest, AnUnreadableOrUntitledWorkbookLeavesTheLines)
{
    const QString damaged = home.file(QStringLiteral("damaged.xlsx"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes start like a zip archive but hold no workbook, so opening it fails and the message
    // names the file.
    file.write("PK\x03\x04 not a workbook");
    file.close();
    const QString untitled = home.file(QStringLiteral("untitled.xlsx"));
    // The trailing space in "数量 " makes the title row unrecognised, so the import stops with the
    // title message.
    ASSERT_EQ(
        WriteXlsxWithOpenpyxl(
            untitled, QJsonObject{{"sheets", QJsonArray{QJsonObject{{"name", "S"},
                                                                    {"rows", QJsonArray{QJsonArray{"编号", "数量 "},
                                                                                        QJsonArray{"G1", 1}}}}}}}),
        QString());
    const std::pair<QString, QString> cases[] = {
        {damaged, QStringLiteral("damaged.xlsx")},
        {untitled, QStringLiteral("标题栏信息不正确，请参考程序目录下“导入样例”文件夹中的样例！")},
    };
    for (const auto &[path, text] : cases) {
        auto form = Open<TfrmT_B_P_BILL>();
        Pick(form.get(), "g2");
        ModalChain chain({[&](QWidget *dialog) {
                              SetText(dialog, "edtFileName", path);
                              Click(dialog, "btnOK");
                          },
                          Press(QMessageBox::Ok)});
        form->mnuImportClick();
        EXPECT_TRUE(chain.Texts().value(1).contains(text)) << chain.Texts().value(1).toStdString();
        // Neither failure touches the lines: the picked g2 line stays at quantity 1, price 5.
        EXPECT_EQ(Lines(form.get()).toStdString(), "g2 1 5 5");
    }
}

TEST_F(StockBillFormTest, TheStockCheckPassesServicesAndFailsClosed)
{
    AccOpt.Insert("ZEROOUT", 1);
    // ZEROOUT is set both in the options held in memory and in the database's option table, and
    // the service goods svc has no stock at all.
    Run("update T_F_ACCOPT set VALUE='1' where NAME='ZEROOUT' "
        "insert into T_L_GOODS(ID, CODE, NAME, SERVICE) values('svc', 'S1', N'洗车', 1)");
    const auto enter = [](QWidget *form) {
        Pick(form, "g1");
        DataSet *lines = Rows(form, "grdDetail");
        lines->Edit();
        lines->FieldByName("QTY").SetValue(5);
        lines->Post();
        lines->Append();
        lines->FieldByName("ID").SetValue("svc-line");
        lines->FieldByName("BILLID").SetValue(Master(form, "BILLID"));
        lines->FieldByName("T_L_GOODS_ID").SetValue("svc");
        lines->FieldByName("QTY").SetValue(9);
        lines->Post();
    };
    auto form = Open<TfrmT_B_S_BILL>();
    enter(form.get());
    // Without the stock view the stock query fails, and the save is refused rather than let
    // through unchecked.
    MainConn->Direct().executeNative(QStringLiteral("DROP VIEW VIW_JXC_SUM"));
    EXPECT_TRUE(SaveTexts(form.get()).startsWith(QStringLiteral("库存查询失败，不允许出库！")));
    MainConn->Direct().executeNative(
        QStringLiteral("CREATE VIEW VIW_JXC_SUM AS select T_L_SHOP_ID, T_L_GOODS_ID, QTY from T_L_STOCK"));
    // Once the view is back, the service line of 9 passes although svc has no stock, and g1's 5
    // takes all of s1's 5, leaving 0.
    EXPECT_EQ(SaveTexts(form.get()), QStringLiteral("保存出库单成功！"));
    EXPECT_EQ(Scalar("select QTY from T_L_STOCK where T_L_SHOP_ID='s1' and T_L_GOODS_ID='g1'"), QStringLiteral("0"));
}

// An .xls workbook (LibreOffice converts the openpyxl one) imports the same way.
TEST_F(StockBillFormTest, ImportsAnXlsWorkbookMadeByLibreOffice)
{
    if (!LibreOfficeInstalled())
        GTEST_SKIP() << "LibreOffice is not installed";
    const QString xlsx = home.file(QStringLiteral("lines.xlsx"));
    ASSERT_EQ(WriteXlsxWithOpenpyxl(
                  xlsx, QJsonObject{{"sheets", QJsonArray{QJsonObject{
                                                   {"name", "S"},
                                                   {"rows", QJsonArray{QJsonArray{"条码", "编号", "数量", "单价"},
                                                                       QJsonArray{"", "G1", 2, 1.25},
                                                                       QJsonArray{"6902", "G2", 1, 4}}}}}}}),
              QString());
    // Only g2 gets barcode 6902; the G1 row has an empty barcode.
    Run("update T_L_GOODS set BARCODE='6902' where ID='g2'");
    // The conversion writes lines.xls next to the workbook, in the test's home folder.
    ASSERT_EQ(RunLibreOffice({"--convert-to", "xls", "--outdir", home.path(), xlsx}), QString());
    const QString xls = home.file(QStringLiteral("lines.xls"));
    ASSERT_TRUE(QFile::exists(xls));
    auto form = Open<TfrmT_B_P_BILL>();
    ModalChain chain({[&](QWidget *dialog) {
                          SetText(dialog, "edtFileName", xls);
                          Click(dialog, "btnOK");
                      },
                      Press(QMessageBox::Ok)});
    form->mnuImportClick();
    // Skipping the row without a barcode adds no failed-row list to the message.
    EXPECT_EQ(chain.Texts().value(1), QStringLiteral("导入操作完成！"));
    // The barcode identifies: the row without one is skipped.
    EXPECT_EQ(Lines(form.get()).toStdString(), "g2 1 4 4");
}
