// The points clearing form offscreen on the shipped database: no tick, the
// question, one call per ticked member and the members whose call failed.
#include "screens/ScreensDatabaseTest.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "members/forms/F_ClearJF.h"
#include "platform/ui/GridView.h"
#include "screens/Binding.h"
#include "support/Shots.h"

#include <QItemSelectionModel>
#include <QMessageBox>
#include <QSpinBox>

namespace {

// Three members in shop -1 with 120, 30 and 5 points. The form is shown and exposed before each
// test, so clicks reach real widgets.
class ClearJFTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        Run("insert into T_L_CLIENT(ID, CODE, NAME, JF, T_L_SHOP_ID) values('M1', 'C1', N'甲', 120, '-1'), "
            "('M2', 'C2', N'乙', 30, '-1'), ('M3', 'C3', N'丙', 5, '-1')");
        // The login's shop, which the clearing's records name.
        AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("-1"));
        form = std::make_unique<TfrmF_ClearJF>();
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override
    {
        form.reset();
        ScreensDatabaseTest::TearDown();
    }

    // Rows are selected in the grid's selection model, then mnuSel is triggered so the form acts
    // on that selection.
    void Tick(const QList<int> &rows)
    {
        QItemSelectionModel *selection = Find<GridView>(form.get(), "grdData")->Table()->selectionModel();
        for (int row : rows)
            selection->select(selection->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Click(form.get(), "mnuSel");
    }

    std::unique_ptr<TfrmF_ClearJF> form;
};

// An empty grid, then select all followed by unselect all, both leave nothing ticked and warn
// alike. Cancelling the question sends nothing, so T_L_JF stays empty.
TEST_F(ClearJFTest, NothingTickedWarnsAndNothingIsSent)
{
    EXPECT_EQ(form->pData->GetDS()->RecordCount(), 0);   // nothing before a search
    EXPECT_EQ(ClickAnsweringAll(form.get(), "btnOK", {QMessageBox::Ok}), QStringList{"请选择待处理会员！"});
    Click(form.get(), "btnFind");
    Click(form.get(), "btnSelAll");
    Click(form.get(), "btnUnSel");
    EXPECT_EQ(ClickAnsweringAll(form.get(), "btnOK", {QMessageBox::Ok}), QStringList{"请选择待处理会员！"});
    Click(form.get(), "btnSelAll");
    EXPECT_EQ(ClickAnsweringAll(form.get(), "btnOK", {QMessageBox::Cancel}), QStringList{"确定将选中会员积分置为0？"});
    EXPECT_EQ(Count("select count(*) from T_L_JF"), 0);
}

// M2 is deleted after being ticked, so its call fails and it is named by card code C2. M1 is
// cleared to 0 with a -120 report row, M3 is left at 5, and one T_L_JF row is written.
TEST_F(ClearJFTest, EachTickedMemberIsClearedAndAVanishedOneIsNamed)
{
    Click(form.get(), "btnFind");
    ASSERT_EQ(form->pData->GetDS()->RecordCount(), 3);
    Tick({0, 1});
    Shot(form.get(), "clearjf-ticked.png");
    Run("delete from T_L_CLIENT where ID='M2'");
    EXPECT_EQ(ClickAnsweringAll(form.get(), "btnOK", {QMessageBox::Ok, QMessageBox::Ok}),
              (QStringList{"确定将选中会员积分置为0？", "以下卡号的会员积分未修改：C2"}));
    EXPECT_EQ(Scalar("select JF from T_L_CLIENT where ID='M1'"), "0");
    EXPECT_EQ(Scalar("select JF from T_L_CLIENT where ID='M3'"), "5");
    EXPECT_EQ(Scalar("select JF from RPT_T_L_JF where T_L_CLIENT_ID='M1'"), "-120");
    EXPECT_EQ(Count("select count(*) from T_L_JF"), 1);

    Tick({1});   // M3 now second
    // The spin box sets the value ticked members are put to, so M3 gets 8 rather than 0. The
    // second message is the success one.
    Find<QSpinBox>(form.get(), "edtJF")->setValue(8);
    EXPECT_EQ(ClickAnsweringAll(form.get(), "btnOK", {QMessageBox::Ok, QMessageBox::Ok}).value(1), "操作成功！");
    EXPECT_EQ(Scalar("select JF from T_L_CLIENT where ID='M3'"), "8");
}

}   // namespace
