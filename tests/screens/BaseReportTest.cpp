// The report form on a report module over T_L_CLIENT: its buttons, finds
// with quotes and with a placeholder no control fills, and the bill
// cancellation refused after a closed shift and done with its log row.
#include "ScreensDatabaseTest.h"

#include "core/data/DBPkg.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "screens/forms/BaseReport.h"
#include "support/FormDriver.h"

#include <QAction>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

const QString kModule = QStringLiteral("RPT_CLIENT");

// The module's cancel routine: the bill goes.
void RegisterCancelRoutineOnce()
{
    RoutineSet &routines = RoutineCatalog::global().database(ShopDatabase::kName);
    if (routines.find(QStringLiteral("PRO_DELETE_RPT_CLIENT")))
        return;
    routines.addProcedure(QStringLiteral("PRO_DELETE_RPT_CLIENT"), {{QStringLiteral("@ID"), QStringLiteral("NVARCHAR(50)")}},
                          [](RoutineCall &call) {
                              call.connection().execute(QStringLiteral("delete from T_L_CLIENT where ID=:id"),
                                                        {{QStringLiteral("id"), call.arg(0)}});
                          });
}

class BaseReportTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        RegisterCancelRoutineOnce();
        ScreensDatabaseTest::SetUp();
        Run("insert into T_L_CLIENT(ID, CODE, NAME, T_L_SHOP_ID, CREATEDATE) values"
            "('c1', 'B001', 'O''Brien', 's1', '2019-05-07 09:00:00'), ('c2', 'B002', 'Smith', 's1', '2019-05-09 09:00:00')");
        Run("insert into T_DD_LISTFIND(MOD, COL, LBL, CONTROL, WIDTH, SEQ) values('RPT_CLIENT', 'NAME', N'姓名', 'EDIT', 100, 10)");
    }

    void TearDown() override
    {
        form.reset();
        ScreensDatabaseTest::TearDown();
    }

    void AddModule(const QString &module, const QString &rptSql)
    {
        Run("insert into T_DD_MOD_TABLE(MOD, LBL, RPTSQL) values('" + module + "', N'会员报表', '" + QString(rptSql).replace("'", "''")
            + "')");
        LoadModDict();
        RefreshDictCaches();
    }

    TfrmBaseReport &Open(const QString &module)
    {
        form = OpenModuleForm<TfrmBaseReport>(module);
        return *form;
    }

    bool Shown(const QString &button)
    {
        return Find<QToolButton>(form.get(), button)->property("barAction").value<QAction *>()->isVisible();
    }

    int Rows() const { return form->pData->GetDS()->Active() ? form->pData->GetDS()->RecordCount() : -1; }

    std::unique_ptr<TfrmBaseReport> form;
};

const QString kClients = QStringLiteral("select ID, CODE as BILLCODE, NAME, T_L_SHOP_ID, CREATEDATE from T_L_CLIENT "
                                        "where (NAME={NAME} or {NAME}='') and ID in ('c1','c2')");

TEST_F(BaseReportTest, ButtonsFollowTheModuleAndTheDatabase)
{
    AddModule(kModule, kClients);
    AddModule("RPT_NOCANCEL", "select * from T_L_CLIENT where ID in ('c1','c2')");
    Open(kModule);
    EXPECT_EQ(form->windowTitle(), "会员报表");
    EXPECT_TRUE(Shown("btnDelete"));
    EXPECT_FALSE(Shown("btnPrintTicket"));
    EXPECT_TRUE(Shown("btnRefresh"));
    Open("RPT_NOCANCEL");
    EXPECT_FALSE(Shown("btnDelete"));
    // Without find rows the query runs when the window shows.
    EXPECT_EQ(Rows(), 2);
}

TEST_F(BaseReportTest, FindsQuoteTheTypedTexts)
{
    AddModule(kModule, kClients);
    Open(kModule);
    EXPECT_EQ(Rows(), -1);
    for (const auto &[text, rows] : {std::pair{"O'Brien", 1}, {"x' or '1'='1", 0}, {"'; delete from T_L_CLIENT; --", 0}, {"", 2}}) {
        SetText(form.get(), "edtNAME", text);
        Click(form.get(), "btnFind");
        EXPECT_EQ(Rows(), rows) << text;
    }
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID in ('c1','c2')"), 2);
}

TEST_F(BaseReportTest, APlaceholderNoControlFillsShowsTheFailureAndNoOldRows)
{
    AddModule(kModule, kClients + " and {ISVIP}=1");
    Open(kModule);
    const QStringList texts = ClickAnsweringAll(form.get(), "btnRefresh", {QMessageBox::Ok});
    EXPECT_EQ(texts, QStringList{"数据读取失败，请联系管理员！"});
    EXPECT_EQ(Rows(), -1);
}

TEST_F(BaseReportTest, ACancellationAfterAClosedShiftIsRefused)
{
    AddModule(kModule, kClients);
    Run("insert into T_L_JBSUM(ID, T_L_SHOP_ID, ENDDATE) values('j1', 's1', '2019-05-08 00:00:00')");
    Open(kModule);
    Click(form.get(), "btnFind");
    form->pData->GetDS()->Locate("ID", {"c1"});
    EXPECT_EQ(ClickAnsweringAll(form.get(), "btnDelete", {QMessageBox::Ok}), QStringList{"已交班结账，不能撤销单据！"});
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID='c1'"), 1);
}

TEST_F(BaseReportTest, ACancellationGoesOnWithAnEmptyRemarkAndIsLogged)
{
    AddModule(kModule, kClients);
    Run("insert into T_L_JBSUM(ID, T_L_SHOP_ID, ENDDATE) values('j1', 's1', '2019-05-08 00:00:00')");
    Param.Insert("CancelRemark", "an old remark");
    Open(kModule);
    Click(form.get(), "btnFind");
    form->pData->GetDS()->Locate("ID", {"c2"});
    // OK to the question, the remark dialog closed without OK, OK to the success.
    const QStringList texts = ClickAnsweringAll(form.get(), "btnDelete", {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Ok});
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].startsWith("确定要执行单据删除操作？"));
    EXPECT_EQ(texts[2], "单据撤销成功！");
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID='c2'"), 0);
    EXPECT_EQ(Count("select count(*) from T_L_LOG where LOGTYPE=3 and DESCRIPTION=N'用户撤销了单据，单据编号为【B002】，原因是【】'"), 1);
    EXPECT_EQ(Rows(), 1);
}

TEST_F(BaseReportTest, ACancelledQuestionCancelsNothing)
{
    AddModule(kModule, kClients);
    Open(kModule);
    Click(form.get(), "btnFind");
    ClickAnsweringAll(form.get(), "btnDelete", {QMessageBox::Cancel});
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID in ('c1','c2')"), 2);
}

}  // namespace
