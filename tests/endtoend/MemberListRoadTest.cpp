// The member list, the points clearing and the member levels from the
// menu of the real program logged in as 001, on members made with the
// command-line tool.
#include "RoadSupport.h"
#include "app/tessvik/ProgramStart.h"
#include "core/data/DBPkg.h"
#include "core/shell/forms/F_Main.h"
#include "members/forms/F_T_L_CLENTLEVEL.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/FindEditors.h"
#include "screens/forms/BaseList.h"
#include "support/FormDriver.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Returns the first column of the first row as text, or an empty string when there is no row,
// because value(0) gives a default on both levels.
QString Scalar(const TempProgramFolder &home, const QString &sql)
{
    return SqlServer(home.file("Data")).connect("PV_TESSVIK")->query(sql).rows.value(0).value(0).toString();
}

// Returns the IDs of the list's records in order. An inactive data set gives an empty list,
// because its record count is never read.
QStringList Ids(TfrmBaseList *list)
{
    QStringList ids;
    DataSet *rows = list->pData->GetDS();
    for (int r = 0; rows->Active() && r < rows->RecordCount(); ++r)
        ids << rows->ValueAt(r, rows->FindField("ID")).toString();
    return ids;
}

// Triggers every action in pmuFilter whose caption matches; when none matches, nothing changes.
void Filter(TfrmBaseList *list, const QString &caption)
{
    for (QAction *item : Find<QMenu>(list, "pmuFilter")->actions())
        if (item->text() == caption)
            item->trigger();
}

void Focus(TfrmBaseList *list, const QString &id)
{
    // SetRecNo counts from 1, so the index is shifted by one. An absent id gives indexOf -1 and
    // therefore record 0.
    list->pData->GetDS()->SetRecNo(int(Ids(list).indexOf(id)) + 1);
}

}   // namespace

TEST(MemberListRoad, ListStopClearPointsAndALevelWithAShopOverride)
{
    // Two members are inserted with the tool before start: M1 with 50 points and M2 with none,
    // both in shop -1 and with empty passwords.
    LoggedInProgram run([](const TempProgramFolder &home) {
        RunTool(home,
                "insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, JF, T_L_SHOP_ID, PASSWORD) values"
                "('M1', 'C1', N'甲', '13900000001', 50, '-1', ''), ('M2', 'C2', N'乙', '13900000002', 0, '-1', '')");
    });
    ASSERT_TRUE(run.window);
    TfrmBaseList *list = OpenListFromMenu(run.window, "会员档案列表");
    ASSERT_NE(list, nullptr);
    // Besides the two members, the list also shows the row with ID -1.
    EXPECT_EQ(Ids(list), (QStringList{"-1", "M1", "M2"}));
    auto *name = Find<QLineEdit>(list, "edtNAME");
    name->setText("甲");
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_EQ(Ids(list), QStringList{"M1"});
    // Neither member is stopped yet, so the 已停用 filter shows no rows.
    Filter(list, "已停用");
    EXPECT_TRUE(Ids(list).isEmpty());

    name->clear();
    // The name filter is cleared first, so the M1 row is present when Focus looks for it.
    QTest::keyClick(name, Qt::Key_Return);
    Focus(list, "M1");
    // Stopping asks and then confirms. The second box names the member by card code.
    EXPECT_EQ(ClickAnswering(list, "btnStop", {QMessageBox::Ok, QMessageBox::Ok}).value(1),
              "卡号为[C1]的会员停用成功！");
    Filter(list, "已停用");
    // After the stop, the 已停用 filter shows M1.
    EXPECT_EQ(Ids(list), QStringList{"M1"});
    Focus(list, "M1");
    EXPECT_EQ(ClickAnswering(list, "btnUnlock", {QMessageBox::Ok, QMessageBox::Ok}).value(1),
              "卡号为[C1]的会员启用成功！");

    {
        // The points-clearing form: find C1, select every found row, confirm both boxes after OK,
        // then close the form so the chain completes.
        ModalChain chain({[](QWidget *form) {
            SetText(form, "edtCODE", "C1");
            Click(form, "btnFind");
            Click(form, "btnSelAll");
            ClickAnswering(form, "btnOK", {QMessageBox::Ok, QMessageBox::Ok});
            form->close();
        }});
        // The menu item is found by text, and the loop stops at the first match.
        for (QAction *item : run.window->findChildren<QAction *>())
            if (item->text() == "积分清零") {
                item->trigger();
                break;
            }
        EXPECT_TRUE(chain.Done());
    }
    EXPECT_EQ(Scalar(run.home, "select JF from T_L_CLIENT where ID='M1'"), "0");
    // Clearing writes a points record of -50 for M1, the negative of the 50 points it held.
    EXPECT_EQ(Scalar(run.home, "select JF from RPT_T_L_JF where T_L_CLIENT_ID='M1'"), "-50");

    TfrmBaseList *levels = OpenListFromMenu(run.window, "会员级别");
    ASSERT_NE(levels, nullptr);
    {
        // A new level 09 is given a shop override for shop -1 at rate 0.8. btnAdd adds the
        // override row before OK saves and its box is confirmed.
        ModalChain chain({[](QWidget *form) {
            Type(form, "edtCODE", "09");
            Type(form, "edtNAME", "银卡");
            Find<ButtonEdit>(form, "edtT_L_SHOP")->SetPicked("-1", "总店");
            SetText(form, "edtDISCRATES", "0.8");
            Click(form, "btnAdd");
            ClickAnswering(form, "btnOK", {QMessageBox::Ok});
        }});
        Click(levels, "btnNew");
        EXPECT_TRUE(chain.Done());
    }
    int overrides = -1;
    {
        ModalChain chain({[&overrides](QWidget *form) {
            // pSet holds the override rows the edit form loaded for the level; the new level
            // should have one.
            overrides = static_cast<TfrmF_T_L_CLENTLEVEL *>(form)->pSet->GetDS()->RecordCount();
            form->close();
        }});
        // The new level is taken to be the last record. The count is used directly because
        // SetRecNo counts from 1.
        levels->pData->GetDS()->SetRecNo(int(Ids(levels).size()));
        Click(levels, "btnEdit");
    }
    EXPECT_EQ(overrides, 1);
    // The detail view must show the stored 0.8 rate for 总店.
    EXPECT_EQ(Scalar(run.home, "select DISCRATE from VIW_T_L_CLIENTLEVEL_DETAIL where NAME=N'总店'"), "0.8");
    EXPECT_TRUE(run.Exit());
}
