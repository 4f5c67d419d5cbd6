// The member list offscreen on the shipped database: its buttons and filter
// menu, new and edit, stop and restart, SMS, delete, the filters and the
// advanced search, and a failed query.
#include "screens/ScreensDatabaseTest.h"

#include "AnsweringForm.h"
#include "core/data/DBPkg.h"
#include "members/MemberCriteria.h"
#include "members/forms/F_ClientList.h"
#include "platform/ui/GridView.h"
#include "support/FormSwap.h"
#include "support/Shots.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

namespace {

// M1 holds points, M2's mobile is 7 characters, M3 is stopped, and M4 has no mobile. The edit and
// SMS forms are swapped for fakes. Each fake records its name and the Param value it was handed,
// runs change, and returns a dialog answering answer.
class ClientListTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        Run("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, T_L_SHOP_ID, ISSTOP, JF) values"
            "('M1', 'C1', N'甲', '13900000001', '-1', 0, 20), ('M2', 'C2', N'乙', '1390000', '-1', 0, 0), "
            "('M3', 'C3', N'丙', '13900000003', '-1', 1, 0), ('M4', 'C4', N'丁', '', '-1', 0, 0)");
        for (const char *name : {"TfrmFakeMember", "TfrmF_SmsSend"})
            fakes.Replace(name, [this, name](QWidget *owner) -> QDialog * {
                opened << QString::fromUtf8(name);
                // The SMS form is handed SmsMobile; the member form is handed ClientSelID.
                handed << Param.GetString(name == QByteArray("TfrmF_SmsSend") ? "SmsMobile" : "ClientSelID");
                // Lets a test change the database while the fake is open, to check whether the
                // list refreshes afterwards.
                Run(change);
                return new AnsweringForm(owner, answer);
            });
    }
    void TearDown() override
    {
        form.reset();
        // Restores the user that the permission case switches to E1.
        AppInfo.Insert("UserID", "-1");
        ScreensDatabaseTest::TearDown();
    }

    TfrmF_ClientList &Open()
    {
        form = OpenModuleForm<TfrmF_ClientList>("T_L_CLIENT");
        // Edit opens the fake through EditForm; New is shown below not to use it.
        form->EditForm = "TfrmFakeMember";
        return *form;
    }

    // Collects one field over every dataset row. It is empty when the dataset is inactive, as
    // after a failed query.
    QStringList Column(const QString &field)
    {
        QStringList values;
        DataSet *rows = form->pData->GetDS();
        for (int r = 0; rows->Active() && r < rows->RecordCount(); ++r)
            values << rows->ValueAt(r, rows->FindField(field)).toString();
        return values;
    }

    // SetRecNo is 1-based, hence the +1 on the first id's row, which becomes the current record.
    // The grid selection is then replaced by all the given rows, located by their order in
    // Column("ID").
    void Select(const QStringList &ids)
    {
        const QStringList all = Column("ID");
        form->pData->GetDS()->SetRecNo(all.indexOf(ids.first()) + 1);
        QItemSelectionModel *selection = Find<GridView>(form.get(), "grdData")->Table()->selectionModel();
        selection->clearSelection();
        for (const QString &id : ids)
            selection->select(selection->model()->index(all.indexOf(id), 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    QStringList Answer(const QString &button, const QList<QMessageBox::StandardButton> &answers)
    {
        return ClickAnsweringAll(form.get(), button, answers);
    }

    // Triggers every menu item with that caption, not just the first.
    void ClickFilter(const QString &caption)
    {
        for (QAction *item : Find<QMenu>(form.get(), "pmuFilter")->actions())
            if (item->text() == caption)
                item->trigger();
    }

    FormSwap fakes;
    std::unique_ptr<TfrmF_ClientList> form;
    QStringList opened;
    QStringList handed;
    // Defaults: a query that changes nothing, and a dialog answering 1.
    QString change = "select 1";
    int answer = 1;
};

// The menu lists four filters, a separator and F1, saved by user -1. Neither the inserted
// T_L_CLIENTFILTER row nor F2, saved by E9, appears.
TEST_F(ClientListTest, TheBarAndTheFilterMenuHoldTheSharedFiltersAndOnlyTheOperatorsSearches)
{
    Run("insert into T_L_CLIENTFILTER(ID, NAME, FILTERRSQL, seq) values('9', N'坏', ' and 1=1', 5)");
    Run("insert into T_L_SUPERFIND(ID, NAME, QUERYSQL, CREATEUSER) values"
        "('F1', N'我的客户', '"
        + CriteriaToText({{"edtMOBILE", "1390000"}})
        + "', '-1'), "
          "('F2', N'别人的', '"
        + CriteriaToText({{"edtNAME", "x"}}) + "', 'E9')");
    Open();
    QStringList bar;
    // Separators appear as |. Hidden actions and actions without a button are skipped, so only
    // visible buttons are listed by text.
    for (QAction *action : Find<QToolBar>(form.get(), "barList")->actions()) {
        QWidget *widget = Find<QToolBar>(form.get(), "barList")->widgetForAction(action);
        if (action->isSeparator())
            bar << "|";
        else if (action->isVisible() && widget)
            bar << static_cast<QToolButton *>(widget)->text();
    }
    EXPECT_EQ(bar, (QStringList{"新增[&A]", "编辑[&E]", "删除[&D]", "刷新[&R]", "|", "短信[&S]", "停用[&L]", "启用[&U]",
                                "过滤[&F]", "高级搜索", "|", "导入[&I]", "导出[&D]", "样式[&S]", "打印[&P]", "|",
                                "退出[&Q]"}));
    QStringList items;
    for (QAction *item : Find<QMenu>(form.get(), "pmuFilter")->actions())
        items << (item->isSeparator() ? "|" : item->text());
    EXPECT_EQ(items, (QStringList{"已停用", "30天内到期", "7天内生日", "超过90天未消费", "|", "我的客户"}));
    EXPECT_EQ(Find<QAction>(form.get(), "mnuSMS")->text(), "发送短信[&S]");
    form->resize(1000, 600);
    Shot(form.get(), "memberlist.png");
    auto *menu = Find<QMenu>(form.get(), "pmuFilter");
    menu->popup(form->mapToGlobal(QPoint(300, 30)));
    EXPECT_TRUE(WaitFor([menu] { return menu->isVisible(); }));
    Shot(menu, "memberlist-filter-menu.png");
    menu->close();
}

// The list opens with the walk-in row -1 as well. The saved mobile search 1390000000 matches M1
// and M3 but not M2's 1390000. Refresh reruns the last filter, so the newly stopped M4 joins M3.
TEST_F(ClientListTest, FiltersSearchesAndTheFindPanelEachShowTheirMembers)
{
    Run("insert into T_L_SUPERFIND(ID, NAME, QUERYSQL, CREATEUSER) values"
        "('F1', N'我的客户', '"
        + CriteriaToText({{"edtMOBILE", "1390000000"}}) + "', '-1')");
    Open();
    EXPECT_EQ(Column("ID"), (QStringList{"-1", "M1", "M2", "M3", "M4"}));
    ClickFilter("已停用");
    EXPECT_EQ(Column("ID"), QStringList{"M3"});
    ClickFilter("我的客户");
    EXPECT_EQ(Column("ID").size(), 2);
    Run("update T_L_CLIENT set ISSTOP=1 where ID='M4'");
    ClickFilter("已停用");
    Click(form.get(), "btnRefresh");   // repeats the filter
    EXPECT_EQ(Column("ID"), (QStringList{"M3", "M4"}));

    // The advanced-search dialog is answered by filling the mobile field and clicking btnReadCard,
    // which leaves only M3.
    ModalAnswer search([](QWidget *dialog) {
        SetText(dialog, "edtMOBILE", "13900000003");
        Click(dialog, "btnReadCard");
    });
    Click(form.get(), "btnSuperFind");
    EXPECT_TRUE(search.answered());
    EXPECT_EQ(Column("ID"), QStringList{"M3"});

    SetText(form.get(), "edtNAME", "甲");
    Click(form.get(), "btnFind");
    EXPECT_EQ(Column("ID"), QStringList{"M1"});
}

// New opens TfrmBaseEdit with an empty SelID, not EditForm. Edit hands M2 to the fake. The system
// row -1 is refused with a message, and opened stays at one entry.
TEST_F(ClientListTest, NewOpensThePlainEditFormAndEditHandsTheMemberToTheModulesForm)
{
    Open();
    QString newForm;
    ModalAnswer edit([&](QWidget *dialog) {
        newForm = QString::fromUtf8(dialog->metaObject()->className()) + "/" + Param.GetString("SelID");
        dialog->close();
    });
    Click(form.get(), "btnNew");
    EXPECT_EQ(newForm, "TfrmBaseEdit/");

    change = "update T_L_CLIENT set NAME=N'新名' where ID='M2'";
    Select({"M2"});
    Click(form.get(), "btnEdit");
    EXPECT_EQ(handed, QStringList{"M2"});
    EXPECT_TRUE(Column("NAME").contains("新名"));   // refreshed after 1

    Select({"-1"});
    EXPECT_EQ(Answer("btnEdit", {QMessageBox::Ok}), QStringList{"系统数据，不允许编辑！"});
    EXPECT_EQ(opened.size(), 1);
}

// Cancel leaves ISSTOP at 0, and the outcome message is the second box. Deleting M2 after
// selecting it turns stop into the failure message. As E1, both buttons refuse at the first box.
TEST_F(ClientListTest, StopAndRestartAskThenReportOnlyWhatReachedTheMember)
{
    Open();
    Select({"M1"});
    EXPECT_EQ(Answer("btnStop", {QMessageBox::Cancel}), QStringList{"确定要停用卡号为[C1]的会员？"});
    EXPECT_EQ(Scalar("select ISSTOP from T_L_CLIENT where ID='M1'"), "0");
    EXPECT_EQ(Answer("btnStop", {QMessageBox::Ok, QMessageBox::Ok}),
              (QStringList{"确定要停用卡号为[C1]的会员？", "卡号为[C1]的会员停用成功！"}));
    EXPECT_EQ(Scalar("select ISSTOP from T_L_CLIENT where ID='M1'"), "1");
    Select({"M1"});
    EXPECT_EQ(Answer("btnUnlock", {QMessageBox::Ok, QMessageBox::Ok}),
              (QStringList{"确定要启用卡号为[C1]的会员？", "卡号为[C1]的会员启用成功！"}));
    EXPECT_EQ(Scalar("select ISSTOP from T_L_CLIENT where ID='M1'"), "0");

    Select({"M2"});
    Run("delete from T_L_CLIENT where ID='M2'");
    EXPECT_EQ(Answer("btnStop", {QMessageBox::Ok, QMessageBox::Ok}).value(1),
              "卡号为[C2]的会员停用失败，请联系管理员！");

    Run("insert into T_L_EMPLOY(ID, CODE, NAME, T_L_SHOP_ID) values('E1', 'E1', N'店员', '-1')");
    AppInfo.Insert("UserID", "E1");
    for (const char *button : {"btnStop", "btnUnlock"})
        EXPECT_EQ(Answer(button, {QMessageBox::Ok}), QStringList{"您无权限执行此操作！"}) << button;
}

// From M1, M2 and M3, only the 11-character numbers are handed over, each followed by a comma:
// "13900000001,13900000003,". M2 with M4 opens the form with an empty string. M4 alone opens
// nothing. A single row, M3, is handed over without a comma.
TEST_F(ClientListTest, SmsHandsOverTheElevenCharacterNumbersOfTheChosenRows)
{
    Open();
    Select({"M1", "M2", "M3"});
    Click(form.get(), "btnSMS");
    Select({"M2", "M4"});
    Click(form.get(), "mnuSMS");
    Select({"M4"});
    Click(form.get(), "btnSMS");   // one row without a number: nothing
    Select({"M3"});
    Click(form.get(), "btnSMS");
    EXPECT_EQ(handed, (QStringList{"13900000001,13900000003,", "", "13900000003"}));
    EXPECT_EQ(Param.GetInteger("SmsFlag"), 1);
}

// M1, holding 20 points, is refused outright. M4 needs Yes and then Ok, after which it leaves both
// the table and the grid.
TEST_F(ClientListTest, AMemberHoldingPointsStaysAndAFreshOneIsDeleted)
{
    Open();
    Select({"M1"});
    EXPECT_EQ(Answer("btnDelete", {QMessageBox::Ok}), QStringList{"数据有已被使用，不能删除！"});
    Select({"M4"});
    Answer("btnDelete", {QMessageBox::Yes, QMessageBox::Ok});
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where ID in ('M1','M4')"), 1);
    EXPECT_FALSE(Column("ID").contains("M4"));
}

TEST_F(ClientListTest, AFailedQueryShowsItsMessageAndNoRows)
{
    Open();
    // A view that the catalogue knows but that fails when it is read.
    MainConn->Direct().executeNative("DROP VIEW VIW_T_L_CLIENT; "
                                     "CREATE VIEW VIW_T_L_CLIENT AS SELECT C.*, json('x') AS BAD FROM T_L_CLIENT C");
    // Find and Refresh each show the read-failure message, and the grid holds no rows.
    EXPECT_EQ(Answer("btnFind", {QMessageBox::Ok}), QStringList{"数据读取失败，请联系管理员！"});
    EXPECT_TRUE(Column("ID").isEmpty());
    EXPECT_EQ(Answer("btnRefresh", {QMessageBox::Ok}), QStringList{"数据读取失败，请联系管理员！"});

    // Opened on the broken view, the list says so once and closes.
    form.reset();
    QString shown;
    ModalAnswer first([&](QWidget *box) {
        shown = MessageBoxText(box);
        Press(QMessageBox::Ok)(box);
    });
    // Without OpenModuleForm, the module name is set in Param before construction.
    Param.Insert("ModName", "T_L_CLIENT");
    QPointer<TfrmF_ClientList> failed = new TfrmF_ClientList;
    failed->show();
    EXPECT_TRUE(WaitFor([&] { return first.answered(); }));
    EXPECT_EQ(shown, "数据读取失败，请联系管理员！");
    // A null QPointer means the form was deleted, not merely hidden.
    EXPECT_TRUE(WaitFor([&] { return failed.isNull(); })) << "no empty list stays open";
}

}   // namespace
