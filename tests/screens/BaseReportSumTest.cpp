// The summary-and-detail report window on a fixture report over three
// consumptions: the two pages and their own find panels, the placeholders of
// a detail panel, shop presets, the privileges of the grid actions, the
// export's name, the grid printer, the receipt reprint and the cancellation
// of a detail row through its module's routine.
#include "ScreensDatabaseTest.h"
#include "report/LayoutFixtures.h"
#include "support/PdfText.h"
#include "support/Shots.h"

#include "core/data/DBPkg.h"
#include "database/CancelRecords.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlTypes.h"
#include "platform/ui/FindEditors.h"
#include "platform/ui/GridView.h"
#include "platform/ui/PrintService.h"
#include "screens/ReportPanel.h"
#include "screens/forms/BaseReportSum.h"
#include "support/FormDriver.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The detail module's cancel routine: the bill goes, but "k3" cannot.
void RegisterSumCancelRoutineOnce()
{
    // The catalog is global and outlives each test, so the routine is added only when the database
    // has none by this name yet, and it is registered before the base SetUp runs.
    RoutineSet &routines = RoutineCatalog::global().database(ShopDatabase::kName);
    if (routines.find(QStringLiteral("PRO_DELETE_RPT_TSUMD")))
        return;
    // It takes the operator and the reason as the database's cancel routines do.
    routines.addProcedure(QStringLiteral("PRO_DELETE_RPT_TSUMD"),
                          QList<RoutineParameter>{{QStringLiteral("@ID"), QStringLiteral("NVARCHAR(50)")}}
                              + CancelRecordParameters(),
                          [](RoutineCall &call) {
                              // Only the row "k3" is refused. Its refusal text comes back after
                              // the window's own failure message and a line break, as the
                              // refused-cancellation test expects.
                              if (call.text(QStringLiteral("@ID")) == QLatin1String("k3"))
                                  call.refuse(QStringLiteral("已结算"));
                              // The first argument is @ID, so the delete removes just the chosen
                              // detail row. Both pages then count one bill fewer.
                              call.connection().execute(QStringLiteral("delete from T_L_COST where ID=:id"),
                                                        {{QStringLiteral("id"), call.arg(0)}});
                          });
}

// Counts the three fixture bills per shop. A placeholder is replaced by its quoted value, so an
// empty shop find turns the guard into ''='' and every shop is kept, while 's2' keeps only that
// shop's row.
const QString kSummary = QStringLiteral(
    "select T_L_SHOP_ID, count(*) AS BILLS from T_L_COST where ID in ('k1','k2','k3') "
    "and ({T_L_SHOP}='' or T_L_SHOP_ID={T_L_SHOP}) group by T_L_SHOP_ID order by T_L_SHOP_ID");
// The detail rows ordered by ID. With both finds empty the guards pass and k1, k2 and k3 all come
// back. Each guard must end in ") " so AddModules can strip it.
const QString kDetail = QStringLiteral(
    "select ID, BILLCODE, T_L_SHOP_ID, CREATEDATE, REMARK from T_L_COST where ID in ('k1','k2','k3') "
    "and ({REMARK}='' or REMARK={REMARK}) and ({T_L_SHOP}='' or T_L_SHOP_ID={T_L_SHOP}) order by ID");

class BaseReportSumTest : public ScreensDatabaseTest {
protected:
    // The cancel routine is registered first, then the base set-up runs, then the shops, bills,
    // column dictionary and styles that every test shares are added.
    void SetUp() override
    {
        RegisterSumCancelRoutineOnce();
        ScreensDatabaseTest::SetUp();
        Run("insert into T_L_SHOP(ID, CODE, NAME) values('s1', '01', N'一店'), ('s2', '02', N'二店')");
        // The doubled quote stores the remark O'Brien. k1 falls on 7 May, before the shift end
        // that the cancellation test writes for shop s1, while k2 and k3 fall after it.
        Run("insert into T_L_COST(ID, BILLCODE, T_L_SHOP_ID, REMARK, CREATEDATE) values"
            "('k1', 'XF001', 's1', 'O''Brien', '2024-05-07 09:00:00'), ('k2', 'XF002', 's1', 'Smith', '2024-05-09 "
            "09:00:00'),"
            "('k3', 'XF003', 's2', 'Lee', '2024-05-09 10:00:00')");
        // Both modules get dictionary columns and visible styles, so each grid has its three or
        // two columns when the window opens.
        Columns("RPT_TSUM", {"T_L_SHOP_ID", "BILLS"});
        Columns("RPT_TSUMD", {"BILLCODE", "T_L_SHOP_ID", "REMARK"});
    }

    void TearDown() override
    {
        // The form is destroyed before the base tear-down. The print service is cleared so that a
        // PDF printer installed by one test does not serve the next.
        form.reset();
        InstallPrintService(nullptr);
        ScreensDatabaseTest::TearDown();
    }

    void Columns(const QString &module, const QStringList &columns)
    {
        for (const QString &column : columns) {
            // Every column uses its own name as its label, has type STR(50), width 120, is shown
            // and has the same SEQ of 10.
            Run(QString("insert into T_DD_COL_TABLE(MOD, COL, LBL, TYPE, SEQ) values('%1', '%2', '%2', 'STR(50)', 10)")
                    .arg(module, column));
            Run(QString("insert into T_L_STYLE(MOD, COL, LBL, WIDTH, HIDE, SEQ) values('%1', '%2', '%2', 120, 0, 10)")
                    .arg(module, column));
        }
    }

    // The two modules; with find rows their queries take the panels' values,
    // without they run as the window shows.
    void AddModules(bool withFinds, const QString &detailPrint = {})
    {
        // Without finds, every "and ({X}='' ...) " guard is cut by the pattern. For example, "and
        // ({REMARK}='' or REMARK={REMARK}) " disappears, leaving the queries free of placeholders.
        // The quotes are then doubled so the text fits inside the insert's string literal.
        const auto sql = [withFinds](QString text) {
            if (!withFinds)
                text.replace(QRegularExpression(R"(and \(\{\w+\}=''[^)]*\) )"), QString());
            return text.replace("'", "''");
        };
        // CHILD names the detail module, and the window builds its second page from that module.
        Run("insert into T_DD_MOD_TABLE(MOD, LBL, CHILD, RPTSQL) values('RPT_TSUM', N'消费汇总', 'RPT_TSUMD', '"
            + sql(kSummary) + "')");
        // An empty PRINTMOD leaves the receipt reprint hidden. The reprint test passes a view name
        // here instead.
        Run("insert into T_DD_MOD_TABLE(MOD, LBL, RPTSQL, PRINTMOD) values('RPT_TSUMD', N'消费明细', '" + sql(kDetail)
            + "', '" + detailPrint + "')");
        // The summary gets a shop picker. The detail gets a remark box and a shop picker, which
        // the window names with a trailing "D" (edtREMARKD, edtT_L_SHOPD).
        if (withFinds)
            Run("insert into T_DD_LISTFIND(MOD, COL, LBL, CONTROL, CONDITION, WIDTH, SEQ) values"
                "('RPT_TSUM', 'T_L_SHOP', N'门店', 'FKEDIT', 'T_L_SHOP', 120, 10),"
                "('RPT_TSUMD', 'REMARK', N'备注', 'EDIT', '', 100, 10),"
                "('RPT_TSUMD', 'T_L_SHOP', N'门店', 'FKEDIT', 'T_L_SHOP', 120, 20)");
        // The dictionaries are reloaded so that the module rows just inserted are seen when the
        // window opens.
        LoadModDict();
        RefreshDictCaches();
    }

    // An operator of shop s1, working there.
    void LogInAs(const QString &id, const QStringList &privileges)
    {
        // The shop id and name in AppInfo are what both shop pickers show as their preset.
        ShopDatabaseTest::LogInAs(id, privileges, "s1");
        AppInfo.Insert("T_L_SHOP_ID", "s1");
        AppInfo.Insert("T_L_SHOP_NAME", QStringLiteral("一店"));
    }

    TfrmF_BaseReportSum &Open()
    {
        // The form is held in the member so TearDown can destroy it before the database goes.
        form = OpenModuleForm<TfrmF_BaseReportSum>("RPT_TSUM");
        return *form;
    }

    // The report's rights, and a style right of the detail module nobody holds.
    void ListPrivileges()
    {
        // RPT_TSUMD_STYLE is listed but granted to no one. The style test shows that the detail
        // style is saved under the summary's RPT_TSUM_STYLE right instead.
        Run("insert into T_L_PRI(PRI, NAME, GRADE, CODE, SEQ) values('RPT_TSUM_EXPORT', N'导出', 3, '06', 1), "
            "('RPT_TSUM_PRINT', N'打印', 3, '06', 2),"
            "('RPT_TSUM_STYLE', N'样式设置', 3, '06', 3), ('RPT_TSUMD_STYLE', N'样式设置', 3, '06', 4)");
    }

    bool Shown(const QString &button)
    {
        // Reads the visibility of the QAction stored in the button's "barAction" property, not
        // that of the button itself.
        return Find<QToolButton>(form.get(), button)->property("barAction").value<QAction *>()->isVisible();
    }

    // "closed" marks a dataset never queried, which differs from an empty result ({}). The loop
    // leaves the cursor at the end, so tests locate a row again after calling this.
    QStringList Ids(DBPkg *data) const
    {
        QStringList ids;
        DataSet *rows = data->GetDS();
        if (!rows->Active())
            return {"closed"};
        for (rows->First(); !rows->Eof(); rows->Next())
            ids << rows->FieldAt(0).AsString();
        return ids;
    }

    void UsePdfPrinter()
    {
        // The PDFs go to a "pdf" folder under home. The raw pointer stays valid while the
        // installed service owns the printer, which lasts until TearDown.
        auto service = std::make_unique<PdfPrintService>(home.file("pdf"));
        pdf = service.get();
        InstallPrintService(std::move(service));
    }
    // Each print is expected to add exactly one file to the folder.
    QStringList PdfTexts() const { return PdfTextsIn(pdf->Folder()); }

    std::unique_ptr<TfrmF_BaseReportSum> form;
    PdfPrintService *pdf = nullptr;
};

TEST_F(BaseReportSumTest, TheWindowIsMadeOfTheModuleAndItsChild)
{
    AddModules(false);
    Open();
    EXPECT_EQ(form->windowTitle(), "消费汇总");
    EXPECT_EQ(form->ModNameD, "RPT_TSUMD");
    // The second tab's text includes its surrounding spaces.
    auto *pages = Find<QTabWidget>(form.get(), "pgcMain");
    EXPECT_EQ(pages->tabText(0), "汇总数据");
    EXPECT_EQ(pages->tabText(1), " 明细数据 ");
    EXPECT_EQ(pages->currentIndex(), 0);
    EXPECT_TRUE(Shown("btnDelete"));
    EXPECT_FALSE(Shown("btnPrintTicket")) << "the detail module names no print view";
    // Without find rows both queries run when the window shows.
    EXPECT_EQ(Ids(form->pData), (QStringList{"s1", "s2"}));
    EXPECT_EQ(Ids(form->pDataD), (QStringList{"k1", "k2", "k3"}));
}

TEST_F(BaseReportSumTest, EachPageFindsWithItsOwnPanel)
{
    // With find rows neither query runs at open. Each find button refreshes only its own page.
    AddModules(true);
    Open();
    EXPECT_EQ(Ids(form->pData), QStringList{"closed"});
    EXPECT_EQ(Ids(form->pDataD), QStringList{"closed"});
    Find<ButtonEdit>(form.get(), "edtT_L_SHOP")->SetPicked("s2", QStringLiteral("二店"));
    Click(form.get(), "btnFind");
    EXPECT_EQ(Ids(form->pData), QStringList{"s2"});
    EXPECT_EQ(Ids(form->pDataD), QStringList{"closed"});
    // The quote in O'Brien is doubled, so k1 matches. The text with quotes and "or" is compared as
    // a plain remark and matches nothing. The empty remark comes last, so the shop find below runs
    // without a remark filter.
    for (const auto &[remark, ids] : {std::pair{"O'Brien", QStringList{"k1"}},
                                      {"x' or '1'='1", QStringList{}},
                                      {"", QStringList{"k1", "k2", "k3"}}}) {
        SetText(form.get(), "edtREMARKD", remark);
        Click(form.get(), "btnFindD");
        EXPECT_EQ(Ids(form->pDataD), ids) << remark;
    }
    Find<ButtonEdit>(form.get(), "edtT_L_SHOPD")->SetPicked("s1", QStringLiteral("一店"));
    Click(form.get(), "btnFindD");
    EXPECT_EQ(Ids(form->pDataD), (QStringList{"k1", "k2"}));
    EXPECT_EQ(Ids(form->pData), QStringList{"s2"}) << "the summary keeps its own rows";
}

// A detail panel's controls end in "D", its placeholders do not; a date and
// time "to" counts back a day, a date alone does not, no date is ''.
TEST(ReportPanelTest, ADetailPanelsControlsFillTheirKeysLessTheD)
{
    QWidget panel;
    auto *remark = new QLineEdit(&panel);
    remark->setObjectName("edtREMARKD");
    remark->setText("O'Brien");
    // The true argument makes a date-and-time editor. 12:00 on 10 May therefore becomes
    // '2024-05-09 12:00:00', while the date-only editor keeps '2024-05-10'. The unset editor gives
    // ''.
    auto *timeEnd = new NullableDateEdit(true, &panel);
    timeEnd->setObjectName("edtCREATEDATE_ED");
    timeEnd->SetValue(QDateTime(QDate(2024, 5, 10), QTime(12, 0)));
    auto *dayEnd = new NullableDateEdit(false, &panel);
    dayEnd->setObjectName("edtBILLDATE_ED");
    dayEnd->SetValue(QDateTime(QDate(2024, 5, 10), QTime(0, 0)));
    auto *begin = new NullableDateEdit(false, &panel);
    begin->setObjectName("edtBILLDATE_BD");
    // Both {REMARK} occurrences are filled. "edtCREATEDATE_ED" loses "edt" and its trailing "D" to
    // fill {CREATEDATE_E}.
    const QString sql = "{REMARK}|{REMARK}|{CREATEDATE_E}|{BILLDATE_E}|{BILLDATE_B}";
    EXPECT_EQ(MakeReportQuery(sql, ReportFindValues(&panel, true)).sql,
              "'O''Brien'|'O''Brien'|'2024-05-09 12:00:00'|'2024-05-10'|''");
    // On a summary panel the same names keep their "D".
    EXPECT_EQ(MakeReportQuery("{REMARKD}", ReportFindValues(&panel, false)).sql, "'O''Brien'");
    // On a summary panel no control fills {REMARK} or the date keys, so the query is not Ok.
    EXPECT_FALSE(MakeReportQuery(sql, ReportFindValues(&panel, false)).Ok());
}

TEST_F(BaseReportSumTest, AnOperatorOfOneShopFindsInItsShopOnBothPages)
{
    AddModules(true);
    LogInAs("e1", {"RPT_TSUM"});
    Open();
    for (const char *name : {"edtT_L_SHOP", "edtT_L_SHOPD"}) {
        auto *box = Find<ButtonEdit>(form.get(), name);
        EXPECT_EQ(box->PickedId(), "s1") << name;
        EXPECT_EQ(box->Text()->text(), "一店") << name;
        // The database restricts shops per operator: the shop may be changed, not cleared.
        EXPECT_TRUE(box->isEnabled()) << name;
        // The field needs focus for the Delete key to reach it. The picked shop stays s1
        // afterwards.
        box->Text()->setFocus();
        QTest::keyClick(box->Text(), Qt::Key_Delete);
        EXPECT_EQ(box->PickedId(), "s1") << name;
    }
    Click(form.get(), "btnFind");
    Click(form.get(), "btnFindD");
    // Both pages are limited to shop s1: the summary has one row, and the detail has the two s1
    // bills.
    EXPECT_EQ(Ids(form->pData), QStringList{"s1"});
    EXPECT_EQ(Ids(form->pDataD), (QStringList{"k1", "k2"}));
}

TEST_F(BaseReportSumTest, GridActionsOfBothPagesNeedTheReportsPrivileges)
{
    AddModules(false);
    ListPrivileges();
    LogInAs("e1", {"RPT_TSUM"});
    Open();
    for (const char *action : {"btnExportData", "btnExportDataD", "btnSaveStyle", "btnSaveStyleD", "btnSetNowColStyleD",
                               "btnSetStyleAllD", "btnPrintPreviewD", "btnPrintAllD", "btnPrintDesignD"}) {
        SCOPED_TRACE(action);
        // Holding only RPT_TSUM, each of the nine actions on either page shows the same refusal
        // message once, and it is answered with Ok.
        EXPECT_EQ(ClickAnsweringAll(form.get(), action, {QMessageBox::Ok}), QStringList{"您无权限执行此操作！"});
    }
}

TEST_F(BaseReportSumTest, TheDetailsStyleIsSavedUnderItsModuleBehindTheReportsRight)
{
    AddModules(false);
    ListPrivileges();
    LogInAs("e1", {"RPT_TSUM", "RPT_TSUM_STYLE"});
    Open();
    // The detail styles are removed first, so any rows found afterwards were written by the save,
    // in the grid's column order.
    Run("delete from T_L_STYLE where MOD='RPT_TSUMD'");
    Click(form.get(), "btnSaveStyleD");
    EXPECT_EQ(Column("select COL from T_L_STYLE where MOD='RPT_TSUMD' order by SEQ"),
              (QStringList{"BILLCODE", "T_L_SHOP_ID", "REMARK"}));
}

TEST_F(BaseReportSumTest, TheExportProposesThePagesTitle)
{
    AddModules(false);
    Open();
    for (const auto &[action, title] :
         {std::pair{"btnExportData", "消费汇总-汇总"}, {"btnExportDataD", "消费汇总-明细"}}) {
        QString proposed;
        // The answer is set up before the click. It reads the proposed name from the file dialog's
        // name field and then closes whatever modal opens.
        ModalAnswer dialog([&proposed](QWidget *modal) {
            if (auto *files = qobject_cast<QFileDialog *>(modal))
                proposed = Find<QLineEdit>(files, "fileNameEdit")->text();
            modal->close();
        });
        Click(form.get(), action);
        // The dialog is awaited rather than assumed to be open when Click returns.
        EXPECT_TRUE(WaitFor([&] { return dialog.answered(); }));
        EXPECT_TRUE(proposed.startsWith(QString::fromUtf8(title))) << proposed.toStdString();
    }
}

TEST_F(BaseReportSumTest, TheDetailGridPrintsItsRowsUnderItsTitle)
{
    UsePdfPrinter();
    AddModules(false);
    Open();
    Click(form.get(), "btnPrintAllD");
    const QStringList texts = PdfTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains("消费汇总-明细")) << texts[0].toStdString();
    for (const char *code : {"XF001", "XF002", "XF003"})
        EXPECT_TRUE(texts[0].contains(code)) << code;
}

TEST_F(BaseReportSumTest, AReprintPrintsTheFocusedDetailRowsReceipt)
{
    UsePdfPrinter();
    MainConn->Direct().executeNative("create view VIW_PRINT_TSUM as select ID, BILLCODE from T_L_COST");
    // The default template for the view has one title band that prints BILLCODE.
    MainConn->Direct().execute(
        "insert into T_F_PRINT(ID, MOD, CODE, NAME, BDEFAULT, data) values('p1', 'VIW_PRINT_TSUM', 'p1', 'p1', 1, "
        ":Bobvalue1)",
        SqlParameters{{"Bobvalue1", TemplateBytes(BandTemplate({{Band::Title, {"M:BILLCODE"}}}, 10))}});
    AddModules(false, "VIW_PRINT_TSUM");
    Open();
    EXPECT_TRUE(Shown("btnPrintTicket"));
    // Only the focused row is reprinted. With k2 focused, XF002 appears and XF001 does not.
    form->pDataD->GetDS()->Locate("ID", {"k2"});
    Click(form.get(), "btnPrintTicket");
    const QStringList texts = PdfTexts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains("XF002")) << texts[0].toStdString();
    EXPECT_FALSE(texts[0].contains("XF001"));
}

TEST_F(BaseReportSumTest, ACancellationNeedsItsRightAndAnOpenShift)
{
    AddModules(false);
    LogInAs("e1", {"RPT_TSUM"});
    Run("insert into T_L_JBSUM(ID, T_L_SHOP_ID, ENDDATE) values('j1', 's1', '2024-05-08 00:00:00')");
    Open();
    EXPECT_EQ(ClickAnsweringAll(form.get(), "btnDelete", {QMessageBox::Ok}), QStringList{"您无权限执行此操作！"});
    // The right is granted after the window opened, so it is checked at the click.
    Run("insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), 'e1', 'CancelBill')");
    form->pDataD->GetDS()->Locate("ID", {"k1"});
    // k1 predates the shift that ended on 8 May at shop s1, so the cancellation stops before the
    // question.
    EXPECT_EQ(ClickAnsweringAll(form.get(), "btnDelete", {QMessageBox::Ok}), QStringList{"已交班结账，不能撤销单据！"});
    // Cancel at the question.
    form->pDataD->GetDS()->Locate("ID", {"k2"});
    ClickAnsweringAll(form.get(), "btnDelete", {QMessageBox::Cancel});
    // k2 lies after that shift, but answering Cancel to the question deletes nothing.
    EXPECT_EQ(Count("select count(*) from T_L_COST where ID in ('k1','k2','k3')"), 3);
}

TEST_F(BaseReportSumTest, ACancelledDetailRowLeavesBothPagesAndIsLogged)
{
    AddModules(false);
    Param.Insert("CancelRemark", "");
    Open();
    form->pDataD->GetDS()->Locate("ID", {"k2"});
    // OK to the question, the remark dialog closed without OK, OK to the success.
    const QStringList texts = ClickAnsweringAll(form.get(), "btnDelete",
                                                {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Ok});
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].startsWith("确定要执行单据删除操作？"));
    EXPECT_EQ(texts[2], "单据撤销成功！");
    EXPECT_EQ(Count("select count(*) from T_L_COST where ID='k2'"), 0);
    // The log records the bill code with an empty reason.
    EXPECT_EQ(Count("select count(*) from T_L_LOG where LOGTYPE=3 and "
                    "DESCRIPTION=N'用户撤销了单据，单据编号为【XF002】，原因是【】'"),
              1);
    // Both pages are requeried: the detail loses k2, and shop s1's summary drops from two bills to
    // one.
    EXPECT_EQ(Ids(form->pDataD), (QStringList{"k1", "k3"}));
    form->pData->GetDS()->Locate("T_L_SHOP_ID", {"s1"});
    EXPECT_EQ(form->pData->GetDS()->FieldByName("BILLS").AsInteger(), 1);
}

TEST_F(BaseReportSumTest, ARefusedCancellationChangesNothing)
{
    AddModules(false);
    Open();
    form->pDataD->GetDS()->Locate("ID", {"k3"});
    const QStringList texts = ClickAnsweringAll(form.get(), "btnDelete",
                                                {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Ok});
    ASSERT_EQ(texts.size(), 3);
    // The routine's refusal follows the window's failure message, and neither the row nor a log
    // entry changes.
    EXPECT_EQ(texts[2], "单据撤销失败，请联系管理员！\n已结算");
    EXPECT_EQ(Count("select count(*) from T_L_COST where ID='k3'"), 1);
    EXPECT_EQ(Count("select count(*) from T_L_LOG where LOGTYPE=3 and DESCRIPTION like N'用户撤销了单据%'"), 0);
    EXPECT_EQ(Ids(form->pDataD), (QStringList{"k1", "k2", "k3"}));
}

}   // namespace
