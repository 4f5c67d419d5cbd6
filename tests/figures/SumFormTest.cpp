// The business summary offscreen on a fresh shop database: the card after a
// query, the checks, the shop lock, and the export read back by openpyxl.
#include "database/FiguresRoutines.h"
#include "figures/forms/F_Sum.h"
#include "platform/sqlengine/Routines.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/PrintService.h"
#include "screens/ScreensDatabaseTest.h"
#include "support/PdfText.h"
#include "support/Shots.h"
#include "support/TempProgramFolder.h"
#include "support/Waits.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Drives TfrmF_Sum offscreen against a seeded shop database, with the form's clock fixed at kNow
// so that "today" is 2026-05-31. The tests cover the card after a query and after a change of
// period, the range checks, a procedure whose columns differ from the card's labels, the lock on
// an operator's preset shop, an export read back by a Python script, and printing to PDF files.
// Setup seeds the data and clock; teardown puts back every hook and AppInfo value a test may
// change.
const QDateTime kNow(QDate(2026, 5, 31), QTime(9, 30, 0));

class SumFormTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        TfrmF_Sum::SetClock([] { return kNow; });
        // Three cash rows: 1234.5 cash at s1 on the last second of 2026-05-31, 100 bank at s2 at
        // 08:00 that day, and 7 cash at s1 on the last second of 2026-05-30.
        Run("insert into T_L_SHOP(ID, CODE, NAME) values('s1', '101', N'甲店'), ('s2', '102', N'乙店')");
        Run("insert into T_L_EMPLOY(ID, CODE, NAME, T_L_SHOP_ID) values('u1', '901', N'张三', 's1')");
        Run("insert into T_D_COSTCASH(ID, BILLID, CALLTYPE, PAYTYPE, AMT, T_L_SHOP_ID, CREATEDATE, CREATEUSER) values"
            "('a', 'a', 'SPXF', 'CASH', 1234.5, 's1', '2026-05-31 23:59:59', 'u1'),"
            "('b', 'b', 'CZCZ', 'BANK', 100, 's2', '2026-05-31 08:00:00', '-1'),"
            "('c', 'c', 'SPXF', 'CASH', 7, 's1', '2026-05-30 23:59:59', 'u1')");
        // With the shop at "-1" the form opens for all shops, which the first test reads back from
        // lblShopName.
        AppInfo.Insert("T_L_SHOP_ID", "-1");
    }
    void TearDown() override
    {
        // The clock and export hooks are set through static setters, so they are reset here or
        // later tests would keep this test's ones.
        TfrmF_Sum::SetClock([] { return QDateTime::currentDateTime(); });
        TfrmF_Sum::SetExportTarget({}, {});
        // The shop-lock test changes UserID and the shop for each case; both go back to "-1" here.
        AppInfo.Insert("UserID", "-1");
        AppInfo.Insert("T_L_SHOP_ID", "-1");
        ScreensDatabaseTest::TearDown();
    }

    static std::unique_ptr<TfrmF_Sum> Open()
    {
        auto form = std::make_unique<TfrmF_Sum>();
        // Waiting for the window to be exposed lets the clicks and screenshots act on a laid-out
        // form.
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return form;
    }

    static QString Cell(QWidget *form, const char *column)
    {
        // Each card value sits in a label named "lbl" plus the procedure's column name, as
        // lblBANKCOST1 for BANKCOST1.
        return Find<QLabel>(form, QStringLiteral("lbl") + QLatin1String(column))->text();
    }

    static QJsonObject ReadBack(const QString &path, const QStringList &looks)
    {
        QProcess python;
        // The script gets the workbook path and then the cells whose look it should report.
        python.start(QStringLiteral("/usr/bin/python3"),
                     QStringList{QStringLiteral(TESSVIK_SOURCE_DIR "/tests/figures/read_sum_xlsx.py"), path} + looks);
        EXPECT_TRUE(python.waitForFinished(kProcessWaitMs));
        // On failure the script's standard error is shown.
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        // Output that is not a JSON object gives an empty object, so the test's later lookups fail
        // instead of crashing.
        return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    }
};

TEST_F(SumFormTest, QueryFillsTheCardForThePeriodShopAndOperator)
{
    auto form = Open();
    EXPECT_EQ(Find<QLabel>(form.get(), "lblBeginDate")->text(), QStringLiteral("2026-05-31 00:00:00"));
    EXPECT_EQ(Find<QLabel>(form.get(), "lblEndDate")->text(), QStringLiteral("2026-05-31 23:59:59"));
    EXPECT_EQ(Find<QLabel>(form.get(), "lblShopName")->text(), QStringLiteral("所有门店"));
    // Before any query the export is refused with the no-data message.
    EXPECT_EQ(ClickAnswering(form.get(), "btnExport", {QMessageBox::Ok}),
              QStringList{QStringLiteral("没有可预览数据！")});
    Click(form.get(), "btnQuery");
    // The row at 23:59:59 counts for today, the 100 from shop s2 counts because all shops are
    // chosen, and the 7 from the day before does not.
    EXPECT_EQ(Cell(form.get(), "CASH1"), QStringLiteral(" ￥1,234.50"));   // the last second of the day counts
    EXPECT_EQ(Cell(form.get(), "BANKCOST1"), QStringLiteral(" ￥100.00"));
    EXPECT_EQ(Cell(form.get(), "ALLSALEAMT"), QStringLiteral(" ￥1,234.50"));
    EXPECT_EQ(Cell(form.get(), "NewClientCount"), QStringLiteral(" 0"));
    Shot(form.get(), "sum-card.png");

    // Choosing a period updates the labels at once, before any query.
    Find<QRadioButton>(form.get(), "rbPeriod1")->setChecked(true);   // yesterday
    EXPECT_EQ(Find<QLabel>(form.get(), "lblEndDate")->text(), QStringLiteral("2026-05-30 23:59:59"));
    Click(form.get(), "btnQuery");
    EXPECT_EQ(Cell(form.get(), "CASH1"), QStringLiteral(" ￥7.00"));
    EXPECT_EQ(Cell(form.get(), "BANKCOST1"), QStringLiteral(" ￥0.00"));

    Find<QRadioButton>(form.get(), "rbPeriod5")->setChecked(true);   // a range
    // One second before the ten-year limit, so the query is refused with BadBegin.
    Find<QDateTimeEdit>(form.get(), "dtBegin")->setDateTime(QDateTime(QDate(2016, 5, 30), QTime(23, 59, 59)));
    EXPECT_EQ(ClickAnswering(form.get(), "btnQuery", {QMessageBox::Ok}), QStringList{SumText::BadBegin});
    Find<QDateTimeEdit>(form.get(), "dtBegin")->setDateTime(QDateTime(QDate(2016, 5, 31), QTime(0, 0)));
    // From 2016-05-31 00:00 to 2026-05-31 12:00 the range takes the 7 from 05-30 and the 100 at
    // 08:00, but not the 1234.5 at 23:59:59.
    Find<QDateTimeEdit>(form.get(), "dtEnd")->setDateTime(QDateTime(QDate(2026, 5, 31), QTime(12, 0)));
    Click(form.get(), "btnQuery");
    EXPECT_EQ(Cell(form.get(), "CASH1"), QStringLiteral(" ￥7.00"));
    EXPECT_EQ(Cell(form.get(), "BANKCOST1"), QStringLiteral(" ￥100.00"));
}

TEST_F(SumFormTest, AColumnTheProcedureDoesNotGiveKeepsItsCell)
{
    auto form = Open();
    // The first query gives CASH1 a value that the second query must leave alone.
    Click(form.get(), "btnQuery");
    RoutineSet &routines = RoutineCatalog::global().database(QStringLiteral("PV_TESSVIK"));
    // The procedure is replaced with one that returns BANKCOST1 and a column that has no label on
    // the card.
    routines.addProcedure(QStringLiteral("PRO_GETCALCSUM_BYALL"),
                          {{"@BEGINDATE", "NVARCHAR(50)"},
                           {"@ENDDATE", "NVARCHAR(50)"},
                           {"@T_L_SHOP_ID", "NVARCHAR(50)"},
                           {"@USERID", "NVARCHAR(50)"}},
                          [](RoutineCall &call) {
                              ResultSet result;
                              result.columns << ResultColumn{"BANKCOST1", "MONEY", ColumnType::Money}
                                             << ResultColumn{"NOCELL", "MONEY", ColumnType::Money};
                              result.rows << QVariantList{5.0, 6.0};
                              call.addResultSet(result);
                          });
    // BANKCOST1 takes the new 5, NOCELL is passed over, and CASH1 keeps 1,234.50 from the first
    // query.
    Click(form.get(), "btnQuery");
    // The figures routines are registered on the set again once the replacement has been used.
    RegisterFiguresRoutines(routines);
    EXPECT_EQ(Cell(form.get(), "BANKCOST1"), QStringLiteral(" ￥5.00"));
    EXPECT_EQ(Cell(form.get(), "CASH1"), QStringLiteral(" ￥1,234.50"));
}

TEST_F(SumFormTest, AnOperatorsPresetShopCannotBeClearedWhereShopsAreLimited)
{
    const struct {
        const char *user;
        bool hidden;
    } cases[] = {{"u1", true}, {"-1", false}};
    for (const auto &c : cases) {
        // The user and shop are set before the form opens.
        AppInfo.Insert("UserID", c.user);
        AppInfo.Insert("T_L_SHOP_ID", "s1");
        AppInfo.Insert("T_L_SHOP_NAME", QStringLiteral("甲店"));
        auto form = Open();
        auto *shop = Find<ButtonEdit>(form.get(), "edtT_L_SHOP");
        EXPECT_EQ(shop->PickedId(), QStringLiteral("s1"));
        QString hideClear;
        // The lookup opens modally; the answer records the HideClear parameter it was given, then
        // closes it.
        ModalAnswer answer([&](QWidget *lookup) {
            hideClear = Param.GetString("HideClear");
            lookup->close();
        });
        shop->Button()->click();
        EXPECT_TRUE(answer.answered());
        EXPECT_EQ(hideClear == QLatin1String("1"), c.hidden) << c.user;
    }
}

TEST_F(SumFormTest, ExportWritesTheCardWithTheLastQuerysLabels)
{
    TempProgramFolder folder;
    const QString path = folder.file("sum.xlsx");
    QString opened;
    // The first hook gives the file to save to, so no dialog is shown; the second gets the saved
    // file to open and returns false.
    TfrmF_Sum::SetExportTarget([&] { return path; },
                               [&](const QString &file) {
                                   opened = file;
                                   return false;
                               });
    auto form = Open();
    Click(form.get(), "btnQuery");
    // The export must keep the period of the last query, today, as A3 shows, and not this later
    // choice.
    Find<QRadioButton>(form.get(), "rbPeriod1")->setChecked(true);   // changed after the query
    const QStringList texts = ClickAnswering(form.get(), "btnExport", {QMessageBox::Ok});
    EXPECT_EQ(opened, path);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts.first().endsWith(path)) << texts.first().toStdString();

    // The script reports the look of only these cells; it returns the text of every cell.
    const QJsonObject book = ReadBack(path, {"A1", "A6", "B7", "A10", "B10", "E29"});
    const QJsonObject cells = book["cells"].toObject();
    EXPECT_EQ(cells["A1"].toString(), QStringLiteral("综合统计报表"));
    EXPECT_EQ(cells["A3"].toString(), QStringLiteral("统计时间段：2026-05-31 00:00:00~2026-05-31 23:59:59"));
    EXPECT_EQ(cells["B4"].toString(), QStringLiteral("所有操作员"));
    EXPECT_EQ(cells["E4"].toString(), QStringLiteral("所有门店"));
    // Card row 1 lands on sheet row 6, as SheetRangeOf places it.
    EXPECT_EQ(cells["A6"].toString(), QStringLiteral(" 会员统计相关情况:"));
    EXPECT_EQ(cells["A10"].toString(), QStringLiteral("办卡押金/售卡收入: "));
    EXPECT_EQ(cells["B19"].toString(), QStringLiteral(" ￥1,234.50"));   // goods consumption's cash
    EXPECT_EQ(cells["E29"].toString(), QStringLiteral("综合营业额=商品消费+快速消费+计时消费"));
    const QJsonArray merged = book["merged"].toArray();
    for (const char *range : {"A1:F1", "A3:F3", "B4:C4", "E4:F4", "A6:F6", "A9:B9", "E29:F29"})
        EXPECT_TRUE(merged.contains(QLatin1String(range))) << range;
    // All six columns have width 16.
    EXPECT_EQ(QJsonDocument(book["widths"].toArray()).toJson(QJsonDocument::Compact), "[16,16,16,16,16,16]");
    const QJsonObject look = book["look"].toObject();
    EXPECT_EQ(look["A1"].toObject()["size"].toDouble(), 20);
    for (const char *name : {"A1", "A6", "B7", "A10", "E29"})
        EXPECT_EQ(look[name].toObject()["font"].toString(), QStringLiteral("微软雅黑")) << name;
    EXPECT_EQ(look["A10"].toObject()["align"].toString(), QStringLiteral("right"));
    EXPECT_EQ(look["B10"].toObject()["align"].toString(), QStringLiteral("left"));
    EXPECT_EQ(QJsonDocument(look["B10"].toObject()["border"].toArray()).toJson(QJsonDocument::Compact),
              R"(["thin","thin","thin","thin"])");
}

// A fresh database prints the card with its shipped default template, from
// the preview's 全打 and directly: the period as the card shows it, amounts
// in the card's money format.
TEST_F(SumFormTest, PrintUsesTheShippedTemplateWithTheQuerysLabels)
{
    TempProgramFolder folder;
    // The PDF printer writes each print job into this folder.
    qputenv("TESSVIK_PDF_PRINTER", folder.file("pdf").toLocal8Bit());
    // InstallPrintService is called after the variable is set and again after it is unset, so the
    // service matches the environment at each point.
    InstallPrintService(nullptr);
    // The direct print below has no modal answer, so it must run without a print dialog.
    AccOpt.Insert("PrintDialog", 0);
    auto form = Open();
    Click(form.get(), "btnQuery");
    ModalAnswer preview([](QWidget *modal) {
        QTest::mouseClick(Find<QPushButton>(modal, "btnPrint"), Qt::LeftButton);
        Shot(modal, "sum-preview.png");
        Click(modal, "btnClose");
    });
    // The preview is modal: its answer prints once from it and then closes it.
    form->findChild<QAction *>("mnuPreview")->trigger();
    EXPECT_TRUE(preview.answered());
    form->findChild<QAction *>("mnuPrint")->trigger();
    const QStringList printed = PdfTextsIn(folder.file("pdf"));
    qunsetenv("TESSVIK_PDF_PRINTER");
    InstallPrintService(nullptr);
    // One file from the preview's print and one from the direct print.
    ASSERT_EQ(printed.size(), 2) << "the preview's print and the direct one";
    for (const QString &receipt : printed)
        for (const char *shown : {"综合统计报表", "所有门店", "所有操作员", "2026-05-31 00:00:00",
                                  "2026-05-31 23:59:59", "现金收入合计", "￥1,234.50", "￥100.00"})
            EXPECT_TRUE(receipt.contains(QString::fromUtf8(shown).normalized(QString::NormalizationForm_KC)))
                << shown << " in " << receipt.toStdString();
}

}   // namespace
