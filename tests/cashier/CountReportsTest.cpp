// The count-balance report with its end-date extension and the package
// contents window, offscreen on the shipped database and its modules.
#include "cashier/forms/BaseReport_JCLAST.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/GridView.h"
#include "screens/ScreensDatabaseTest.h"
#include "support/Shots.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Module the balance report is opened on; OpenReport passes it to OpenModuleForm, and TearDown
// destroys the form it gives.
const QString kBalances = QStringLiteral("VIW_T_L_GOODS_JC_LAST");
// Confirmation every extension asks before it saves anything; the tests expect it as the first
// message box text whenever OK is clicked in the dialog.
const QString kQuestion = QStringLiteral("确定执行【计次余额延期】操作？");

// Each test starts from ScreensDatabaseTest's database plus the rows seeded in SetUp; the fixture
// owns the one report a test opens and frees it in TearDown.
class CountReportsTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        // Seeds two clients: c1 with a mobile, and c2 whose name holds a quote. Seeds two count
        // goods, g1 and g2, and three balances: b1 (c1, g1, 5 times, an end date), b2 (c1, g2, 3
        // times, no end date) and b3 (c2, g1, 8 times, an end date earlier than b1's). The filter
        // and extension checks below rely on exactly these rows.
        Run("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, T_L_SHOP_ID) values('c1', '001', N'张三', '13800000000', "
            "'-1') "
            "insert into T_L_CLIENT(ID, CODE, NAME, T_L_SHOP_ID) values('c2', '002', 'O''Brien', '-1') "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('g1', 'XC', N'洗车') "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('g2', 'AM', N'按摩') "
            "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES, ENDDATE) values('b1', 'c1', 'g1', 5, "
            "'2027-06-30') "
            "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES, ENDDATE) values('b2', 'c1', 'g2', 3, "
            "NULL) "
            "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES, ENDDATE) values('b3', 'c2', 'g1', 8, "
            "'2026-12-31')");
    }

    void TearDown() override
    {
        // The report goes first, while the database and globals it was opened with still exist;
        // PgcWidth is cleared so a later test does not inherit the width OpenReport set.
        report.reset();
        AppInfo.Insert("PgcWidth", QVariant());
        ScreensDatabaseTest::TearDown();
    }

    QString EndDate(const char *id)
    {
        // Gives ENDDATE as Scalar's text, which the tests compare in ISO form with milliseconds,
        // so a date alone appears with a midnight time part.
        return Scalar(QStringLiteral("select ENDDATE from T_L_JC_LAST where ID='%1'").arg(QLatin1String(id)));
    }

    // In a page of the main window as wide as the page control.
    TfrmBaseReport_JCLAST &OpenReport()
    {
        // Set before the form is created; TearDown puts an empty value back.
        AppInfo.Insert("PgcWidth", 1000);
        report = OpenModuleForm<TfrmBaseReport_JCLAST>(kBalances);
        return *report;
    }

    // Looked up anew on each call, so it is only usable after OpenReport has filled report.
    GridView *Grid() const { return Find<GridView>(report.get(), "grdData"); }

    // One column's texts, row by row, as the grid shows them.
    static QStringList Cells(GridView *grid, const QString &field)
    {
        // A field matching no column, compared case-insensitively, gives an empty list; the texts
        // are the grid's display texts, not the raw field values.
        QStringList cells;
        for (int column = 0; column < grid->ColumnCount(); ++column)
            if (grid->Column(column).fieldName.compare(field, Qt::CaseInsensitive) == 0)
                for (int row = 0; row < grid->Table()->model()->rowCount(); ++row)
                    cells << grid->DisplayText(row, column);
        return cells;
    }

    static QStringList ShownCaptions(GridView *grid)
    {
        // Only visible columns count, in column order; the ID column that Cells reads in the first
        // test is not among the shown captions, so it is hidden.
        QStringList captions;
        for (int column = 0; column < grid->ColumnCount(); ++column)
            if (grid->Column(column).visible)
                captions << grid->Column(column).caption;
        return captions;
    }

    // Opens the extension for the balance and lets operate act on it; the
    // dialog is cancelled when operate leaves it open. Gives ModalResult.
    static int OpenExtension(const QString &id, const std::function<void(QWidget *)> &operate)
    {
        // SelID names the balance to extend; it has to be in Param before the dialog is shown, and
        // the "gone'1" case shows an ID that matches no row.
        Param.Insert(QStringLiteral("SelID"), id);
        // The answer runs when the modal dialog appears; cancelling whatever operate left open
        // lets ShowFormModal return instead of waiting forever.
        ModalAnswer answer([operate](QWidget *dialog) {
            operate(dialog);
            if (dialog->isVisible())
                Click(dialog, "btnCancel");
        });
        ShowFormModal(QStringLiteral("TfrmF_AddJCDate"));
        // Fails when no dialog ever appeared, for example when the form refused to open.
        EXPECT_TRUE(answer.answered());
        // The tests expect 1 after a saved extension and 2 after the helper's own cancel.
        return Param.GetInteger("ModalResult");
    }

    static void Choose(QWidget *dialog, const char *unit, int number)
    {
        // The unit is chosen by its shown text; the dialog's new date, edtNEW, is checked right
        // after these two setters run.
        Find<QComboBox>(dialog, "cbxENDTYPE")->setCurrentText(QString::fromUtf8(unit));
        Find<QSpinBox>(dialog, "edtDATEQTY")->setValue(number);
    }

    // Null until OpenReport; reset in TearDown.
    std::unique_ptr<TfrmBaseReport_JCLAST> report;
};

TEST_F(CountReportsTest, TheBalanceReportListsFindsAndOrdersItsToolBar)
{
    TfrmBaseReport_JCLAST &form = OpenReport();
    EXPECT_EQ(form.windowTitle(), "计次余额查询");
    QStringList buttons;
    // Walks the toolbar's actions in their order and keeps each button bound to one through its
    // barAction property, so the list shows the toolbar's order and skips buttons bound to no
    // action.
    for (QAction *action : Find<QToolBar>(&form, "mngReport")->actions())
        for (QToolButton *button : form.findChildren<QToolButton *>())
            if (button->property("barAction").value<QAction *>() == action)
                buttons << button->objectName();
    EXPECT_EQ(buttons, (QStringList{"btnDelete", "btnAddDate", "btnRefresh", "btnStyle", "btnExport", "btnPrint",
                                    "btnPrintTicket", "btnExit"}));
    EXPECT_EQ(Find<QToolButton>(&form, "btnAddDate")->text(), "延期[&Y]");
    EXPECT_EQ(Find<QToolButton>(&form, "btnAddDate")->toolTip(), "延期[Y]");

    // The grid stays empty until a find; the next test relies on that.
    Click(&form, "btnFind");
    EXPECT_EQ(ShownCaptions(Grid()), (QStringList{"会员卡号", "会员姓名", "手机号码", "所属门店", "商品编号",
                                                  "计次商品", "剩余次数", "到期日期"}));
    EXPECT_EQ(Cells(Grid(), "ID"), (QStringList{"b2", "b1", "b3"}));
    Shot(&form, "count-balance-report.png");

    // A typed quote is a letter of the name; a goods picked; the end day
    // of a date range counts whole.
    SetText(&form, "edtT_L_CLIENT_NAME", "O'Brien");
    // The quote is taken as a letter of the name, so only c2's balance b3 is found.
    Click(&form, "btnFind");
    EXPECT_EQ(Cells(Grid(), "ID"), QStringList{"b3"});
    SetText(&form, "edtT_L_CLIENT_NAME", "");
    Find<ButtonEdit>(&form, "edtT_L_GOODS_JC_ID")->SetPicked("g2", "按摩");
    Click(&form, "btnFind");
    EXPECT_EQ(Cells(Grid(), "ID"), QStringList{"b2"});
    // An empty ID and text clear the goods filter before the date filter is tried alone.
    Find<ButtonEdit>(&form, "edtT_L_GOODS_JC_ID")->SetPicked({}, {});
    // The end filter is set to b3's end day with no time part; b3 still shows, so rows ending on
    // that day are counted whole. b2, with no end date, and b1, ending later, drop out.
    Find<NullableDateEdit>(&form, "edtENDDATE_E")->SetValue(QDateTime(QDate(2026, 12, 31), QTime()));
    Click(&form, "btnFind");
    EXPECT_EQ(Cells(Grid(), "ID"), QStringList{"b3"});
}

TEST_F(CountReportsTest, ExtendingFromTheReportChangesTheCurrentBalanceAndShowsIt)
{
    TfrmBaseReport_JCLAST &form = OpenReport();
    {
        // Before a find the report holds no rows: nothing opens (a dialog
        // would hold the click until the answer closed it).
        ModalAnswer none([](QWidget *modal) { modal->close(); });
        // With no row selected the click opens nothing; an opened dialog would block this call
        // until the answer closed it.
        Click(&form, "btnAddDate");
        EXPECT_FALSE(none.answered());
        // Stopped before the dialogs of the chain below open.
        none.Stop();
    }
    Click(&form, "btnFind");
    // Row 2 is b3, since the grid lists b2, b1, b3; the assertion checks that the dataset's
    // current record followed the selection.
    Grid()->Table()->selectRow(2);
    ASSERT_EQ(form.pData->GetDS()->FieldByName("ID").AsString(), "b3");
    // The chain answers three modals in order: the extension dialog, then the confirmation, then
    // the result box.
    ModalChain chain({[](QWidget *dialog) {
                          EXPECT_EQ(dialog->windowTitle(), "会员计次余额延期");
                          EXPECT_EQ(Find<QLineEdit>(dialog, "edtOLD")->text(), "2026/12/31");
                          // The permanent unit with a count of 0 leaves the new date empty.
                          Choose(dialog, "永久", 0);
                          EXPECT_EQ(Find<QDateEdit>(dialog, "edtNEW")->text().trimmed(), "");
                          Shot(dialog, "count-balance-extension.png");
                          Click(dialog, "btnOK");
                      },
                      Press(QMessageBox::Ok), Press(QMessageBox::Ok)});
    Click(&form, "btnAddDate");
    EXPECT_TRUE(WaitFor([&chain] { return chain.Done(); }));
    // The first entry belongs to the dialog itself, so only the two box texts are compared.
    EXPECT_EQ(chain.Texts().mid(1), (QStringList{kQuestion, "延期成功！"}));
    EXPECT_EQ(Count("select count(*) from T_L_JC_LAST where ID='b3' and ENDDATE is null"), 1);
    // Only the selected balance changed; b1 keeps its end date.
    EXPECT_EQ(EndDate("b1"), "2027-06-30T00:00:00.000");
    // Refreshed: the balance no longer ends.
    EXPECT_EQ(Cells(Grid(), "ENDDATE"), (QStringList{"", "2027/6/30", ""}));
}

// The chosen months are added to today, whatever the balance's old end date was.
TEST_F(CountReportsTest, AMonthUnitCountsFromTodayNotFromTheOldEnd)
{
    // QDate::addMonths clamps to the month's last day, so from the 31st, three months ahead into a
    // 30-day month gives the 30th; the dialog has to match that.
    const QDate expected = QDate::currentDate().addMonths(3);
    QStringList texts;
    EXPECT_EQ(OpenExtension("b1",
                            [&](QWidget *dialog) {
                                // No unit is preselected when the dialog opens.
                                EXPECT_EQ(Find<QComboBox>(dialog, "cbxENDTYPE")->currentIndex(), -1);
                                EXPECT_EQ(Find<QLineEdit>(dialog, "edtOLD")->text(), "2027/6/30");
                                Choose(dialog, "月", 3);
                                EXPECT_EQ(Find<QDateEdit>(dialog, "edtNEW")->date(), expected);
                                texts = ClickAnswering(dialog, "btnOK", {QMessageBox::Ok, QMessageBox::Ok});
                            }),
              1);
    EXPECT_EQ(texts, (QStringList{kQuestion, "延期成功！"}));
    // The new end is stored at midnight of the computed day.
    EXPECT_EQ(EndDate("b1"), expected.toString(Qt::ISODate) + "T00:00:00.000");
    EXPECT_EQ(EndDate("b3"), "2026-12-31T00:00:00.000");
}

// A refusal or failure leaves every balance as it was and the dialog open.
TEST_F(CountReportsTest, NothingChangesWhenTheExtensionCannotOrMayNotGoOn)
{
    // A label for failure output, the balance ID, the answers given to the message boxes in turn,
    // the texts expected from them, and an optional SQL trigger created before the case runs.
    struct Case {
        const char *what;
        QString id;
        QList<QMessageBox::StandardButton> answers;
        QStringList texts;
        const char *trigger;
    };
    // The trigger case comes last because its trigger stays in place for the rest of the loop;
    // placed earlier, it would also refuse the cases after it.
    const Case cases[] = {
        {"cancelled at the question", "b1", {QMessageBox::Cancel}, {kQuestion}, nullptr},
        {"no such balance",
         "gone'1",
         {QMessageBox::Ok, QMessageBox::Ok},
         {kQuestion, "延期失败，记录不存在！"},
         nullptr},
        {"the update fails",
         "b1",
         {QMessageBox::Ok, QMessageBox::Ok},
         {kQuestion, MSG_READFAIL},
         "create trigger TR_REFUSE before update on T_L_JC_LAST begin select raise(abort, 'refused'); end"},
    };
    for (const Case &c : cases) {
        // The trigger aborts every update of T_L_JC_LAST, so the save itself fails after the
        // question is confirmed.
        if (c.trigger)
            MainConn->Direct().executeNative(QLatin1String(c.trigger));
        QStringList texts;
        bool stayedOpen = false;
        EXPECT_EQ(OpenExtension(c.id,
                                [&](QWidget *dialog) {
                                    Choose(dialog, "天", 10);
                                    texts = ClickAnswering(dialog, "btnOK", c.answers);
                                    // Read inside the callback, before OpenExtension cancels
                                    // whatever is still open.
                                    stayedOpen = dialog->isVisible();
                                }),
                  2)
            << c.what;
        EXPECT_EQ(texts, c.texts) << c.what;
        EXPECT_TRUE(stayedOpen) << c.what;
        // RowsText joins each row's fields with spaces, so b2's missing end date leaves nothing
        // between the spaces.
        EXPECT_EQ(RowsText("select ID, ENDDATE from T_L_JC_LAST order by ID"),
                  "b1 2027-06-30T00:00:00.000 | b2  | b3 2026-12-31T00:00:00.000 | ")
            << c.what;
    }
}

// 延期 opens for every operator of the report, one holding no right of
// his own included, as the report's toolbar offers it.
TEST_F(CountReportsTest, EveryOperatorOfTheReportMayExtend)
{
    // u1 is an operator that no seeded row grants any right to.
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("u1"));
    QStringList texts;
    EXPECT_EQ(OpenExtension("b1",
                            [&](QWidget *dialog) {
                                Choose(dialog, "永久", 0);
                                texts = ClickAnswering(dialog, "btnOK", {QMessageBox::Ok, QMessageBox::Ok});
                            }),
              1);
    EXPECT_EQ(texts, (QStringList{kQuestion, "延期成功！"}));
    EXPECT_EQ(Count("select count(*) from T_L_JC_LAST where ID='b1' and ENDDATE is null"), 1);
}

TEST_F(CountReportsTest, ThePackageContentsListOneTopUpsGoodsAndKeepTheirStyle)
{
    // A package top-up and a count top-up saved as the top-up forms save them.
    Run("insert into T_L_GOODS_JC_TC(ID, CODE, NAME, PRICE) values('p1', 'TC1', N'洗护套餐', 150) "
        "insert into T_L_GOODS_JC_TC_DETAIL(ID, MID, T_L_GOODS_JC_ID, TIMES) values('p1a', 'p1', 'g1', 10) "
        "insert into T_L_GOODS_JC_TC_DETAIL(ID, MID, T_L_GOODS_JC_ID, TIMES) values('p1b', 'p1', 'g2', 4) "
        "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('r1', 'g1', N'10次卡', 100, 10)");
    // h1 is a package top-up of p1 for c1, given an end date; h2 below is a count top-up of g1
    // through r1.
    Run("exec PRO_SAVECHARGEJC_TC 'h1','c1','-1','-1','p1',150,'',150,0,0,150,0,'',0,'',0,'',0,0,'',0,'2027-01-31'");
    Run("exec PRO_SAVECHARGEJC 'h2','c1','-1','-1','g1','r1',100,1,10,'',100,0,0,100,0,'',0,'',0,'',0,0,'',0,''");
    // The bill number is assigned when the top-up is saved, so the grid is compared with what the
    // database holds.
    const QString billCode = Scalar("select BILLCODE from T_L_CHARGE where ID='h1'");
    const auto open = [](const QString &bill, const std::function<void(QWidget *)> &operate) {
        // MID names the bill whose package goods the window lists; btnExit closes the window after
        // operate so ShowFormModal returns.
        Param.Insert(QStringLiteral("MID"), bill);
        ModalAnswer answer([operate](QWidget *window) {
            operate(window);
            Click(window, "btnExit");
        });
        ShowFormModal(QStringLiteral("TfrmF_JCDetail"));
        EXPECT_TRUE(answer.answered());
    };
    open("h1", [&billCode](QWidget *window) {
        EXPECT_EQ(window->windowTitle(), "计次套餐商品明细");
        auto *grid = Find<GridView>(window, "grdData");
        EXPECT_EQ(ShownCaptions(grid),
                  (QStringList{"充值单号", "计次套餐", "商品编号", "计次商品", "次数", "到期日期"}));
        EXPECT_EQ(Cells(grid, "T_L_GOODS_JC_NAME"), (QStringList{"洗车", "按摩"}));
        EXPECT_EQ(Cells(grid, "TIMES"), (QStringList{"10", "4"}));
        EXPECT_EQ(Cells(grid, "BILLCODE"), (QStringList{billCode, billCode}));
        // Both goods rows take the package top-up's end date.
        EXPECT_EQ(Cells(grid, "ENDDATE"), (QStringList{"2027/1/31", "2027/1/31"}));
        // The vertical header numbers rows from 1, so the second row shows "2".
        EXPECT_EQ(grid->Table()->model()->headerData(1, Qt::Vertical).toString(), "2");

        // F5 keeps the widths as they are now; F6 opens the style design.
        for (int column = 0; column < grid->ColumnCount(); ++column)
            if (grid->Column(column).fieldName == "T_L_GOODS_JC_NAME")
                grid->Table()->horizontalHeader()->resizeSection(column, 222);
        // F5 stores the current widths; the 222 set just above is checked in T_L_STYLE after the
        // window has closed.
        QTest::keyClick(grid->Table(), Qt::Key_F5);
        // F6 opens the style design modally; it is closed at once so the key press returns.
        ModalAnswer design([](QWidget *dialog) { dialog->close(); });
        QTest::keyClick(grid->Table(), Qt::Key_F6);
        EXPECT_TRUE(design.answered());
    });
    EXPECT_EQ(
        Scalar("select WIDTH from T_L_STYLE where MOD='VIW_T_L_GOODS_JC_TC_DETAIL_DETAIL' and COL='T_L_GOODS_JC_NAME'"),
        "222");
    // A count top-up, or a bill number with a quote, has no package goods.
    for (const char *bill : {"h2", "h1' or '1'='1"})
        open(QLatin1String(bill),
             [](QWidget *window) { EXPECT_EQ(Find<GridView>(window, "grdData")->Data()->RecordCount(), 0); });
}

}   // namespace
