// The package report on the shipped module "计次套餐销售汇总": a double click on
// a package top-up of the detail page hands its ID to the contents window,
// opened by class name (a stand-in here); an empty detail ignores it. Every
// shipped summary opens from its menu row and finds on both pages.
#include "screens/ScreensDatabaseTest.h"
#include "support/FormSwap.h"
#include "support/Shots.h"

#include "cashier/forms/BaseReportSum_TC.h"
#include "core/data/DBPkg.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"

#include <QDialog>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

class BaseReportSumTCTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        // One package, which both top-ups below point at.
        Run("insert into T_L_GOODS_JC_TC(ID, CODE, NAME) values('t1', 'TC1', N'洗护套餐')");
        // Two package top-ups of type TCCZ, c1 and c2, so the detail page of the first test shows
        // two records.
        Run("insert into T_L_CHARGE(ID, BILLCODE, CHARGETYPE, T_L_SHOP_ID, AMT, CREATEDATE) values"
            "('c1', 'TC01', 'TCCZ', '-1', 100, '2024-05-01 09:00:00'), ('c2', 'TC02', 'TCCZ', '-1', 80, '2024-05-02 "
            "09:00:00')");
        // Each top-up gets one contents row for package t1, so both charges join to the package in
        // the detail query.
        Run("insert into T_L_CHARGEJCD(ID, MID, T_L_GOODS_JC_TC_ID, TIMES) values('c1-1', 'c1', 't1', 5), ('c2-1', "
            "'c2', 't1', 5)");
        // The contents window's stand-in keeps what it was handed.
        contents.Replace(kContents, [this](QWidget *owner) -> QDialog * {
            // The MID parameter is read when the window is built, which records the ID the report
            // passed through Param.
            handed << Param.GetString("MID");
            auto *dialog = new QDialog(owner);
            // The queued reject runs once the dialog's event loop starts, so a modal open returns
            // without any input.
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            return dialog;
        });
    }

    void TearDown() override
    {
        // The form is released before the base fixture's own teardown runs.
        form.reset();
        ScreensDatabaseTest::TearDown();
    }

    void DoubleClickDetailRow(int row)
    {
        // Page index 1 holds the detail grid, and the table must be visible before visualRect
        // gives a usable cell rectangle.
        Find<QTabWidget>(form.get(), "pgcMain")->setCurrentIndex(1);
        QTableView *table = Find<GridView>(form.get(), "grdDataD")->Table();
        ASSERT_TRUE(WaitFor([table] { return table->isVisible(); }));
        const QRect cell = table->visualRect(table->model()->index(row, 1));
        // The single click makes the row current before the double click.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }

    const QString kContents = QStringLiteral("TfrmF_JCDetail");
    FormSwap contents;
    QStringList handed;
    std::unique_ptr<TfrmF_BaseReportSum_TC> form;
};

TEST_F(BaseReportSumTCTest, ADoubleClickedTopUpOpensItsContents)
{
    form = OpenModuleForm<TfrmF_BaseReportSum_TC>("RPT_JC_TC_SUM");
    EXPECT_EQ(form->windowTitle(), "计次套餐销售汇总");
    Click(form.get(), "btnFind");
    Click(form.get(), "btnFindD");
    ASSERT_EQ(form->pDataD->GetDS()->RecordCount(), 2);
    Shot(form.get(), "package-report.png");
    // Row 1 is the second of the two records and is expected to hand over c2.
    DoubleClickDetailRow(1);
    ASSERT_TRUE(WaitFor([this] { return !handed.isEmpty(); }));
    Shot(form.get(), "package-report-detail.png");
    // Exactly one entry shows that one double click opened the contents once.
    EXPECT_EQ(handed, QStringList{"c2"});
}

TEST_F(BaseReportSumTCTest, AnEmptyDetailIgnoresTheDoubleClick)
{
    // With both charges gone, the detail query returns no rows, although the contents rows remain.
    Run("delete from T_L_CHARGE where ID in ('c1','c2')");
    form = OpenModuleForm<TfrmF_BaseReportSum_TC>("RPT_JC_TC_SUM");
    Click(form.get(), "btnFindD");
    // The dataset is open but empty, which is the case the double click must ignore.
    ASSERT_TRUE(form->pDataD->GetDS()->Active());
    DoubleClickDetailRow(0);
    // Lets any queued open run before checking that nothing was handed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(handed.isEmpty());
}

TEST_F(BaseReportSumTCTest, EveryShippedSummaryOpensFromItsMenuRowAndFindsOnBothPages)
{
    // Each row packs form class and module as "class|module", in menu order.
    const QStringList rows = Column(
        "select FormClass + '|' + Mod from T_L_MENU where FormClass like 'TfrmF_BaseReportSum%' order by SEQ");
    ASSERT_EQ(rows.size(), 3);
    QStringList shown;
    // Every modal box is recorded and closed, so the loop never blocks and any shown message fails
    // the last check.
    ModalAnswers boxes([&shown](QWidget *w) {
        shown << MessageBoxText(w);
        w->close();
    });
    for (const QString &row : rows) {
        SCOPED_TRACE(row.toStdString());
        const QString module = row.section('|', 1);
        // ModName is set before the form is created for that module.
        Param.Insert("ModName", module);
        std::unique_ptr<QDialog> report(FormRegistry::Find(row.section('|', 0, 0)).create(nullptr));
        report->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(report.get()));
        for (const char *find : {"btnFind", "btnFindD"})
            Click(report.get(), find);
        for (const char *grid : {"grdData", "grdDataD"})
            EXPECT_TRUE(Find<GridView>(report.get(), grid)->Data()->Active()) << grid;
        // The empty suffix checks the privilege named by the module itself, and each must exist
        // exactly once.
        for (const char *privilege : {"", "_EXPORT", "_PRINT", "_STYLE"})
            EXPECT_EQ(Count("select count(*) from T_L_PRI where PRI='" + module + privilege + "'"), 1) << privilege;
    }
    EXPECT_TRUE(shown.isEmpty()) << shown.join(' ').toStdString();
}

}   // namespace
