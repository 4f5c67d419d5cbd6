// The report form on a report module over T_L_CLIENT: its buttons, finds
// with quotes and with a placeholder no control fills, the row numbers, the
// receipt reprint to a PDF printer, the bill cancellation refused after a
// closed shift and done with its log row, and the report settings.
#include "ScreensDatabaseTest.h"
#include "report/LayoutFixtures.h"
#include "support/PdfText.h"
#include "support/Shots.h"

#include "core/data/DBPkg.h"
#include "core/shell/Forms.h"
#include "database/CancelRecords.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlTypes.h"
#include "platform/ui/GridView.h"
#include "platform/ui/PrintService.h"
#include "screens/forms/BaseReport.h"
#include "support/FormDriver.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The module code most tests use; SetUp's find, column and style rows spell 'RPT_CLIENT'
// literally, so this constant and those inserts must stay in step.
const QString kModule = QStringLiteral("RPT_CLIENT");

// The module's cancel routine: the bill goes.
void RegisterCancelRoutineOnce()
{
    // The catalog is global and outlives each test, so the find guard keeps the second and later
    // SetUp calls from adding PRO_DELETE_RPT_CLIENT again.
    RoutineSet &routines = RoutineCatalog::global().database(ShopDatabase::kName);
    if (routines.find(QStringLiteral("PRO_DELETE_RPT_CLIENT")))
        return;
    // It takes the operator and the reason as the database's cancel routines do.
    routines.addProcedure(QStringLiteral("PRO_DELETE_RPT_CLIENT"),
                          QList<RoutineParameter>{{QStringLiteral("@ID"), QStringLiteral("NVARCHAR(50)")}}
                              + CancelRecordParameters(),
                          [](RoutineCall &call) {
                              // The body uses only the first argument, the bill ID; the
                              // cancel-record parameters are accepted but not read here.
                              call.connection().execute(QStringLiteral("delete from T_L_CLIENT where ID=:id"),
                                                        {{QStringLiteral("id"), call.arg(0)}});
                          });
}

// Each test starts with two members in shop s1: c1 created before the shift end that the cancel
// tests insert and c2 created after it, which is what splits the refused cancellation from the one
// that goes on.
class BaseReportTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        RegisterCancelRoutineOnce();
        ScreensDatabaseTest::SetUp();
        // The doubled quote stores the name O'Brien, which the quoting find test then types back.
        Run("insert into T_L_CLIENT(ID, CODE, NAME, T_L_SHOP_ID, CREATEDATE) values"
            "('c1', 'B001', 'O''Brien', 's1', '2019-05-07 09:00:00'), ('c2', 'B002', 'Smith', 's1', '2019-05-09 "
            "09:00:00')");
        // One find row for NAME with an edit control; because the module has a find row, its query
        // waits for btnFind instead of running when the window shows, so Rows() is -1 right after
        // Open.
        Run("insert into T_DD_LISTFIND(MOD, COL, LBL, CONTROL, WIDTH, SEQ) values('RPT_CLIENT', 'NAME', N'姓名', "
            "'EDIT', 100, 10)");
        // Each column gets a dictionary row and a visible style row 150 wide; BILLCODE is the
        // alias kClients gives CODE, and its value B002 is what ends up in the cancel log text.
        for (const auto &[column, label] : {std::pair{"BILLCODE", "编号"}, {"NAME", "姓名"}, {"CREATEDATE", "日期"}}) {
            Run(QString("insert into T_DD_COL_TABLE(MOD, COL, LBL, TYPE, SEQ) values('RPT_CLIENT', '%1', N'%2', "
                        "'STR(50)', 10)")
                    .arg(column, label));
            Run(QString("insert into T_L_STYLE(MOD, COL, LBL, WIDTH, HIDE, SEQ) values('RPT_CLIENT', '%1', N'%2', 150, "
                        "0, 10)")
                    .arg(column, label));
        }
    }

    void TearDown() override
    {
        form.reset();
        InstallPrintService(nullptr);
        ScreensDatabaseTest::TearDown();
    }

    // Only rptSql has its quotes doubled, so the stored RPTSQL equals the given text, which the
    // settings test reads back; the dictionary and caches are reloaded so the next Open sees the
    // new module.
    void AddModule(const QString &module, const QString &rptSql, const QString &printMod = {})
    {
        Run("insert into T_DD_MOD_TABLE(MOD, LBL, RPTSQL, PRINTMOD) values('" + module + "', N'会员报表', '"
            + QString(rptSql).replace("'", "''") + "', '" + printMod + "')");
        LoadModDict();
        RefreshDictCaches();
    }

    TfrmBaseReport &Open(const QString &module)
    {
        // Assigning destroys any form opened earlier in the same test, so only one report form is
        // alive at a time.
        form = OpenModuleForm<TfrmBaseReport>(module);
        return *form;
    }

    bool Shown(const QString &button)
    {
        // Visibility is read from the QAction kept in the button's barAction property, not from
        // the button widget itself.
        return Find<QToolButton>(form.get(), button)->property("barAction").value<QAction *>()->isVisible();
    }

    // The module's receipt view over the members, with a default template
    // printing the member's name, and a PDF printer.
    void UseReceiptPrinter()
    {
        // The view's name is what AddModule passes as PRINTMOD and what the template's MOD names.
        MainConn->Direct().executeNative("create view VIW_PRINT_RPTCLIENT as select ID, NAME from T_L_CLIENT");
        // pdf is a raw pointer into the installed service; TearDown uninstalls the service, so the
        // pointer is valid only within one test.
        auto service = std::make_unique<PdfPrintService>(home.file("pdf"));
        pdf = service.get();
        InstallPrintService(std::move(service));
    }
    void AddReceiptTemplate()
    {
        // BDEFAULT 1 marks the template as the view's default; the blob is bound as a parameter
        // and holds one title band printing the NAME field.
        MainConn->Direct().execute(
            "insert into T_F_PRINT(ID, MOD, CODE, NAME, BDEFAULT, data) values('p1', "
            "'VIW_PRINT_RPTCLIENT', 'p1', 'p1', 1, :Bobvalue1)",
            SqlParameters{{"Bobvalue1", TemplateBytes(BandTemplate({{Band::Title, {"M:NAME"}}}, 10))}});
    }
    // Gives the texts of the PDF files in the printer's folder, so an empty list means nothing was
    // printed.
    QStringList PdfTexts() const { return PdfTextsIn(pdf->Folder()); }

    // -1 stands for an inactive data set, meaning the query has not run or failed, which keeps it
    // apart from a query that returned zero rows.
    int Rows() const { return form->pData->GetDS()->Active() ? form->pData->GetDS()->RecordCount() : -1; }

    std::unique_ptr<TfrmBaseReport> form;
    PdfPrintService *pdf = nullptr;
};

// The NAME placeholder appears twice; with an empty find text the second comparison is true, so
// both fixture rows come back, and the ID list keeps the result to those two rows.
const QString kClients = QStringLiteral("select ID, CODE as BILLCODE, NAME, T_L_SHOP_ID, CREATEDATE from T_L_CLIENT "
                                        "where (NAME={NAME} or {NAME}='') and ID in ('c1','c2')");

TEST_F(BaseReportTest, ButtonsFollowTheModuleAndTheDatabase)
{
    // kModule has a registered PRO_DELETE_RPT_CLIENT routine and no print module, so the delete
    // button shows and the reprint button does not.
    AddModule(kModule, kClients);
    AddModule("RPT_NOCANCEL", "select * from T_L_CLIENT where ID in ('c1','c2')");
    Open(kModule);
    EXPECT_EQ(form->windowTitle(), "会员报表");
    EXPECT_TRUE(Shown("btnDelete"));
    EXPECT_FALSE(Shown("btnPrintTicket"));
    EXPECT_TRUE(Shown("btnRefresh"));
    // No routine is registered for RPT_NOCANCEL, so its delete button stays hidden.
    Open("RPT_NOCANCEL");
    EXPECT_FALSE(Shown("btnDelete"));
    // Without find rows the query runs when the window shows.
    EXPECT_EQ(Rows(), 2);
}

TEST_F(BaseReportTest, FindsQuoteTheTypedTexts)
{
    AddModule(kModule, kClients);
    Open(kModule);
    // Still -1 because the module's find row holds the query until btnFind.
    EXPECT_EQ(Rows(), -1);
    // O'Brien must match its one row; the two texts built like SQL must match no name; the empty
    // text must return both rows through the placeholder's empty comparison.
    for (const auto &[text, rows] :
         {std::pair{"O'Brien", 1}, {"x' or '1'='1", 0}, {"'; delete from T_L_CLIENT; --", 0}, {"", 2}}) {
        SetText(form.get(), "edtNAME", text);
        Click(form.get(), "btnFind");
        EXPECT_EQ(Rows(), rows) << text;
    }
    // Both rows still exist, so neither typed text ran as a statement.
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID in ('c1','c2')"), 2);
}

TEST_F(BaseReportTest, APlaceholderNoControlFillsShowsTheFailureAndNoOldRows)
{
    // ISVIP has no find row and no control, so the placeholder is never filled and the query
    // cannot run.
    AddModule(kModule, kClients + " and {ISVIP}=1");
    Open(kModule);
    // The single box says the data read failed and to contact the administrator; the data set
    // stays inactive rather than keeping rows from an earlier query.
    const QStringList texts = ClickAnsweringAll(form.get(), "btnRefresh", {QMessageBox::Ok});
    EXPECT_EQ(texts, QStringList{"数据读取失败，请联系管理员！"});
    EXPECT_EQ(Rows(), -1);
}

TEST_F(BaseReportTest, ACancellationAfterAClosedShiftIsRefused)
{
    AddModule(kModule, kClients);
    // The closed shift of shop s1 ends after c1 was created and before c2 was, so only c1's
    // cancellation falls inside a closed shift.
    Run("insert into T_L_JBSUM(ID, T_L_SHOP_ID, ENDDATE) values('j1', 's1', '2019-05-08 00:00:00')");
    Open(kModule);
    Click(form.get(), "btnFind");
    // Locate makes c1 the current record, which is the row the delete button acts on.
    form->pData->GetDS()->Locate("ID", {"c1"});
    // One box refuses the cancellation because the shift is already closed, and the row is kept.
    EXPECT_EQ(ClickAnsweringAll(form.get(), "btnDelete", {QMessageBox::Ok}), QStringList{"已交班结账，不能撤销单据！"});
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID='c1'"), 1);
}

TEST_F(BaseReportTest, ACancellationGoesOnWithAnEmptyRemarkAndIsLogged)
{
    AddModule(kModule, kClients);
    Run("insert into T_L_JBSUM(ID, T_L_SHOP_ID, ENDDATE) values('j1', 's1', '2019-05-08 00:00:00')");
    // An earlier remark is left in Param to show that closing the remark dialog without OK logs an
    // empty reason rather than reusing it.
    Param.Insert("CancelRemark", "an old remark");
    Open(kModule);
    Click(form.get(), "btnFind");
    form->pData->GetDS()->Locate("ID", {"c2"});
    // OK to the question, the remark dialog closed without OK, OK to the success.
    const QStringList texts = ClickAnsweringAll(form.get(), "btnDelete",
                                                {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Ok});
    // The question, the remark dialog and the success box each took one answer.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].startsWith("确定要执行单据删除操作？"));
    EXPECT_EQ(texts[2], "单据撤销成功！");
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID='c2'"), 0);
    // One log row of type 3 names bill B002, taken from the BILLCODE column, with an empty reason
    // between the brackets.
    EXPECT_EQ(Count("select count(*) from T_L_LOG where LOGTYPE=3 and "
                    "DESCRIPTION=N'用户撤销了单据，单据编号为【B002】，原因是【】'"),
              1);
    // The form reloads after the cancellation, so only c1 is left in the grid.
    EXPECT_EQ(Rows(), 1);
}

// 消费记录 as shipped: a cashier holding 撤销单据 cancels a cash sale from it.
TEST_F(BaseReportTest, TheConsumptionRecordsCancelACashSale)
{
    // The sale k1 is made through the database's own save routine rather than a direct insert.
    Run("exec PRO_SAVECOSTAMT 'k1','-1','-1','-1','',12,'',12,0,0,0,12,0,'',0,'',0");
    // u1 holds the module privilege and CancelBill; without CancelBill the delete path would not
    // be open to this user.
    LogInAs("u1", {"RPT_T_L_COST", "CancelBill"});
    Open("RPT_T_L_COST");
    EXPECT_TRUE(Shown("btnDelete"));
    Click(form.get(), "btnFind");
    ASSERT_TRUE(form->pData->GetDS()->Locate("ID", {"k1"}));
    const QStringList texts = ClickAnsweringAll(form.get(), "btnDelete",
                                                {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Ok});
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.last(), "单据撤销成功！");
    EXPECT_EQ(Count("select count(*) from T_L_COST"), 0);
    // Besides removing the sale, the cancellation records the bill ID and the cancelling user.
    EXPECT_EQ(Count("select count(*) from T_L_CANCELBILL where BILLID='k1' and CREATEUSER='u1'"), 1);
}

// 充值记录 names its kinds as staff say them and shows each bill number whole.
TEST_F(BaseReportTest, TheTopUpRecordsNameTheirKindsAndShowWholeBillNumbers)
{
    // One charge of each kind; rows are inserted newest first, so the expected order matches both
    // insertion order and newest-first order.
    Run("insert into T_L_CHARGE(ID, BILLCODE, CHARGETYPE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, CREATEDATE) values"
        "('t1', 'CZ-20261216-0001', 'CZCZ', 'c1', 's1', 100, '2026-12-16 09:00:00'),"
        "('t2', 'JCCZ202612160001', 'JCCZ', 'c1', 's1', 50, '2026-12-16 08:00:00'),"
        "('t3', 'TCCZ202612160001', 'TCCZ', 'c2', 's1', 80, '2026-12-16 07:00:00')");
    Open("RPT_T_L_CHARGE");
    // A fixed window size makes the column widths checked below repeatable.
    form->resize(1366, 700);
    Click(form.get(), "btnFind");
    QTableView *table = Find<GridView>(form.get(), "grdData")->Table();
    // Finds a column by its header caption and gives -1 when no header matches, which the two
    // ASSERT_GE lines turn into a failure.
    const auto column = [table](const QString &caption) {
        for (int c = 0; c < table->model()->columnCount(); ++c)
            if (table->model()->headerData(c, Qt::Horizontal).toString() == caption)
                return c;
        return -1;
    };
    const int kind = column("类型");
    const int code = column("单号");
    ASSERT_GE(kind, 0);
    ASSERT_GE(code, 0);
    QStringList kinds;
    // Qt's item delegate pads cell text on each side by the focus frame margin plus one pixel, so
    // a cell needs the text advance plus twice that to show the text unelided.
    const int margin = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        kinds << table->model()->index(row, kind).data().toString();
        const QModelIndex cell = table->model()->index(row, code);
        // Every bill number must fit whole in its cell at this window width, with no elision.
        EXPECT_GE(table->visualRect(cell).width(),
                  table->fontMetrics().horizontalAdvance(cell.data().toString()) + margin)
            << cell.data().toString().toStdString();
    }
    EXPECT_EQ(kinds, (QStringList{"储值充值", "计次充值", "套餐充值"}));
    Shot(form.get(), "topup-records.png");
}

TEST_F(BaseReportTest, ACancelledQuestionCancelsNothing)
{
    AddModule(kModule, kClients);
    Open(kModule);
    Click(form.get(), "btnFind");
    // Cancel on the question ends the command; no further box is expected.
    ClickAnsweringAll(form.get(), "btnDelete", {QMessageBox::Cancel});
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID in ('c1','c2')"), 2);
}

TEST_F(BaseReportTest, RowsAreNumberedInTheIndicator)
{
    AddModule("RPT_NOCANCEL", "select * from T_L_CLIENT where ID in ('c1','c2') order by ID");
    Open("RPT_NOCANCEL");
    QHeaderView *indicator = Find<GridView>(form.get(), "grdData")->Table()->verticalHeader();
    // The row indicator is 30 pixels wide and numbers rows from 1, not 0.
    EXPECT_EQ(indicator->width(), 30);
    auto *model = indicator->model();
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), "1");
    EXPECT_EQ(model->headerData(1, Qt::Vertical).toString(), "2");
}

TEST_F(BaseReportTest, AReprintPrintsTheFocusedRowsReceipt)
{
    UseReceiptPrinter();
    AddReceiptTemplate();
    AddModule(kModule, kClients, "VIW_PRINT_RPTCLIENT");
    // The find panel takes the main window's page width.
    AppInfo.Insert("PgcWidth", 1000);
    Open(kModule);
    // The page width is needed only while the form is built, so it is cleared to keep it from
    // affecting later forms.
    AppInfo.Insert("PgcWidth", QVariant());
    EXPECT_TRUE(Shown("btnPrintTicket"));
    Click(form.get(), "btnPrintTicket");
    // Before a find there is no current row, so the reprint produces no PDF.
    EXPECT_TRUE(PdfTexts().isEmpty()) << "nothing before a find";
    Click(form.get(), "btnFind");
    form->pData->GetDS()->Locate("ID", {"c1"});
    Shot(form.get(), "report-rows.png");
    Click(form.get(), "btnPrintTicket");
    const QStringList texts = PdfTexts();
    // Exactly one receipt is printed, for the focused c1 only.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains("O'Brien")) << texts[0].toStdString();
    EXPECT_FALSE(texts[0].contains("Smith"));
}

TEST_F(BaseReportTest, AReprintWithoutDefaultTemplateOrViewPrintsNothing)
{
    UseReceiptPrinter();
    AddModule(kModule, kClients, "VIW_PRINT_RPTCLIENT");
    // RPT_NOVIEW's print module names a view that does not exist, followed by a statement; the
    // count at the end shows the table survived. kModule here has its view but no template.
    AddModule("RPT_NOVIEW", "select ID, NAME from T_L_CLIENT where ID in ('c1','c2')",
              "VIW_NO_SUCH; drop table T_L_CLIENT");
    // The PDF folder is shared by both modules, so it must be empty after each one.
    for (const QString &module : {kModule, QStringLiteral("RPT_NOVIEW")}) {
        Open(module);
        Click(form.get(), "btnFind");
        Click(form.get(), "btnPrintTicket");
        EXPECT_TRUE(PdfTexts().isEmpty()) << module.toStdString();
    }
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID in ('c1','c2')"), 2);
}

TEST_F(BaseReportTest, TheReportSettingsNeedTheirPrivilege)
{
    // u1 has no privileges in this test, because no LogInAs grants any.
    AppInfo.Insert("UserID", "u1");
    QStringList texts;
    // Every modal window that opens has its text recorded and is closed, so the settings form
    // cannot block the test.
    ModalAnswers boxes([&texts](QWidget *w) {
        texts << MessageBoxText(w);
        w->close();
    });
    ShowFormModal("TfrmF_ReportSet");
    EXPECT_EQ(texts, QStringList{"您无权限执行此操作！"});
    // After the refusal the modal result is left at 2.
    EXPECT_EQ(Param.GetInteger("ModalResult"), 2);
}

TEST_F(BaseReportTest, TheReportSettingsSaveTheQueryAndTheFindRowsTogether)
{
    AddModule(kModule, kClients);
    // Inside the dialog: load the module by code, check the stored query is shown, replace it,
    // append find rows from the new text, then save.
    ModalAnswer dialog([](QWidget *w) {
        SetText(w, "edtMOD", kModule);
        Click(w, "btnFind");
        EXPECT_EQ(Find<QPlainTextEdit>(w, "mmo1")->toPlainText(), kClients);
        Find<QPlainTextEdit>(w, "mmo1")->setPlainText("select * from T_L_CLIENT where NAME={NAME} and 'x'<>'y'");
        // The new query still uses the NAME placeholder; afterwards there are two find rows in all
        // but one for NAME, so appending does not duplicate the existing NAME row.
        Click(w, "btnAppendFind");
        EXPECT_EQ(ClickAndAnswer(w, "btnSave"), "保存成功！");
        w->close();
    });
    ShowFormModal("TfrmF_ReportSet");
    ASSERT_TRUE(dialog.answered());
    EXPECT_EQ(Scalar("select RPTSQL from T_DD_MOD_TABLE where MOD='RPT_CLIENT'"),
              "select * from T_L_CLIENT where NAME={NAME} and 'x'<>'y'");
    EXPECT_EQ(Count("select count(*) from T_DD_LISTFIND where MOD='RPT_CLIENT'"), 2);
    EXPECT_EQ(Count("select count(*) from T_DD_LISTFIND where MOD='RPT_CLIENT' and COL='NAME'"), 1);
}

}   // namespace
