// The count-balance road through the real program on a fresh shipped
// database: a count top-up saved with the command-line tool, then, logged in
// as 001, "计次余额查询" from the menu lists the balance, "延期[&Y]" gives it
// an end date a month from today and the report shows it.
#include "RoadSupport.h"
#include "cashier/forms/BaseReport_JCLAST.h"
#include "core/data/DBPkg.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"

#include <QComboBox>
#include <QMessageBox>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Runs before login: it adds member 8001 and count goods XC with package r1 (10 uses for 100),
// then saves one top-up of that package through PRO_SAVECHARGEJC, so the report should list one
// balance of 10.
void PrepareCountBalanceRoad(const TempProgramFolder &home)
{
    RunTool(home, QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('c1', '8001', N'张三', 0, 0) "
                                 "insert into T_L_GOODS_JC(ID, CODE, NAME) values('g1', 'XC', N'洗车') "
                                 "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) "
                                 "values('r1', 'g1', N'10次卡', 100, 10)"));
    RunTool(home, QStringLiteral("exec PRO_SAVECHARGEJC 'h1','c1','-1','-1','g1','r1',100,1,10,'',100,0,0,100,0,'',0,"
                                 "'',0,'',0,0,'',0,'2026-01-31'"));
}

}   // namespace

TEST(CountBalanceRoad, ABalanceFoundInTheReportIsExtendedFromIt)
{
    LoggedInProgram run(PrepareCountBalanceRoad);
    TfrmF_Main *window = run.window;
    ASSERT_NE(window, nullptr) << "the login did not lead to the main window";

    auto *report = OpenFromMenu<TfrmBaseReport_JCLAST>(window, QStringLiteral("计次余额查询"));
    ASSERT_NE(report, nullptr);
    // The report lists nothing until it is searched.
    Click(report, QStringLiteral("btnFind"));
    DataSet *rows = report->pData->GetDS();
    ASSERT_EQ(rows->RecordCount(), 1);
    EXPECT_EQ(rows->FieldByName(QStringLiteral("T_L_CLIENT_NAME")).AsString(), QStringLiteral("张三"));
    EXPECT_EQ(rows->FieldByName(QStringLiteral("TIMES")).AsInteger(), 10);

    // The date dialog extends by one "月"; the two message boxes that follow are the confirmation
    // and the success notice, both answered with Ok.
    ModalChain chain({[](QWidget *dialog) {
                          Find<QComboBox>(dialog, QStringLiteral("cbxENDTYPE"))->setCurrentText(QStringLiteral("月"));
                          Find<QSpinBox>(dialog, QStringLiteral("edtDATEQTY"))->setValue(1);
                          Click(dialog, QStringLiteral("btnOK"));
                      },
                      Press(QMessageBox::Ok), Press(QMessageBox::Ok)});
    Click(report, QStringLiteral("btnAddDate"));
    // Waited for, because the chain may finish after Click returns.
    EXPECT_TRUE(WaitFor([&chain] { return chain.Done(); }));
    // mid(1) skips the entry of the date dialog itself.
    EXPECT_EQ(chain.Texts().mid(1),
              (QStringList{QStringLiteral("确定执行【计次余额延期】操作？"), QStringLiteral("延期成功！")}));
    const QDate monthOn = QDate::currentDate().addMonths(1);
    // The report's current row should already show today plus one month, without another search.
    EXPECT_EQ(report->pData->GetDS()->FieldByName(QStringLiteral("ENDDATE")).AsDateTime().date(), monthOn);

    ASSERT_TRUE(run.Exit());
    const auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    const auto stored = db->query(QStringLiteral("select ENDDATE from T_L_JC_LAST where T_L_CLIENT_ID='c1'")).rows;
    ASSERT_EQ(stored.size(), 1);
    // The stored end date is that day at midnight, with no time of day.
    EXPECT_EQ(stored.first().value(0).toDateTime(), QDateTime(monthOn, QTime(0, 0)));
}
