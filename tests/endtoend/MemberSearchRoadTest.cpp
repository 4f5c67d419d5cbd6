// The advanced member search and the member password reset in the running
// program on a fresh shipped database with two members: a search by part of
// a mobile saved under a name, found again in "我的搜索器" and finding the
// one member; "重置密码[&P]" on the member form, the new password accepted
// by the member check and stored only as its hash.
#include "RoadSupport.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "core/shell/Forms.h"
#include "members/MemberCriteria.h"
#include "members/MemberPassword.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/GridView.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Mobile of member c1. The search types only its part "9123", which c2's mobile 13800000000 lacks,
// so a match on part of the mobile finds c1 alone. The member find dialog reuses it as the code
// typed before the reset.
const QString kSearchMobile = QStringLiteral("13912345678");
// Mixed case with a space. The checks below expect its lower-case form to match as well, and the
// text "New-Pass" to appear in plain form in none of the client table, the log table or
// ErrorLog.txt.
const QString kNewPassword = QStringLiteral("New-Pass 9");

// Runs on the fresh folder before the program starts and writes straight to the database: one
// level LV1 and two members in shop '-1'. c1's starting password '1234' goes in through
// PWDENCRYPT, and c2 gets an empty one.
void PrepareMemberSearchRoad(const TempProgramFolder &home)
{
    // The database PV_TESSVIK in the folder's Data directory, opened directly rather than through
    // the program.
    const auto db = SqlServer(home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    db->execute(QStringLiteral("insert into T_L_CLIENTLEVEL(ID, CODE, NAME, DISCRATE, ENDTYPE, ENDQTY) "
                               "values('LV1', '01', N'金卡', 0.9, N'年', '1')"));
    // The %1 in the members' values is filled with kSearchMobile by the arg call at the end.
    db->execute(
        QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, T_L_SHOP_ID, T_L_CLIENTLEVEL_ID, "
                       "CREATEUSER, PASSWORD) values('c1', '2026000001', N'李四', '%1', '-1', 'LV1', '-1', "
                       "PWDENCRYPT('1234')), ('c2', '2026000002', N'王五', '13800000000', '-1', 'LV1', '-1', '')")
            .arg(kSearchMobile));
}

// The IDs of the members the search text finds, as the member list asks.
QStringList MembersFound(const QString &searchText)
{
    // SearchCondition turns the saved search text into an SQL fragment that is appended after
    // "where 1=1". It is given the database's current date. An empty optional means no condition
    // was built, and that counts as a failure below.
    const std::optional<QString> condition = SearchCondition(searchText, DatabaseToday());
    QString error;
    // Any failure returns a single entry beginning "failed: " with the error, so the comparison in
    // the test prints the reason. "order by ID" keeps the list in a fixed order for comparing.
    if (!condition
        || !WorkDB->DBSQL(QStringLiteral("select ID from VIW_T_L_CLIENT where 1=1") + *condition
                              + QStringLiteral(" order by ID"),
                          error))
        return {QStringLiteral("failed: ") + error};
    QStringList ids;
    // GetDS holds the rows of the last DBSQL on WorkDB, which are read here from First until Eof.
    DataSet *rows = WorkDB->GetDS();
    for (rows->First(); !rows->Eof(); rows->Next())
        ids << rows->FieldByName(QStringLiteral("ID")).AsString();
    return ids;
}

// Opens the search as the member list does, each window it shows answered
// by a step; the search text it hands back, empty when cancelled.
QString Search(QList<std::function<void(QWidget *)>> steps)
{
    // SuperSQL is cleared before the form opens, so text left by an earlier search cannot come
    // back. The form writes its result there, and ModalResult tells OK from cancel.
    Param.Insert(QStringLiteral("SuperSQL"), QString());
    // Each modal window the search shows is answered by the next step in order. Done reports
    // whether every step ran.
    ModalChain chain(std::move(steps));
    ShowFormModal(QStringLiteral("TfrmF_SuperFind"));
    EXPECT_TRUE(chain.Done());
    // Only an OK result hands back the text; anything else gives an empty string.
    return Param.GetInteger(QStringLiteral("ModalResult")) == mrOk ? Param.GetString(QStringLiteral("SuperSQL"))
                                                                   : QString();
}

}   // namespace

TEST(MemberSearchRoad, ASavedSearchFindsTheMemberWhosePasswordIsThenReset)
{
    LoggedInProgram run(PrepareMemberSearchRoad);
    TfrmF_Main *window = run.window;
    ASSERT_NE(window, nullptr) << "the login did not lead to the main window";

    // First search: the search form is answered by typing part of the mobile and clicking OK, then
    // the save dialog that follows is given the name "手机9123". The returned text is the saved
    // search.
    const QString saved = Search({[](QWidget *form) {
                                      EXPECT_EQ(form->windowTitle(), QStringLiteral("高级搜索"));
                                      SetText(form, QStringLiteral("edtMOBILE"), QStringLiteral("9123"));
                                      Click(form, QStringLiteral("btnOK"));
                                  },
                                  [](QWidget *dialog) {
                                      EXPECT_EQ(dialog->windowTitle(), QStringLiteral("保存搜索器"));
                                      SetText(dialog, QStringLiteral("edtName"), QStringLiteral("手机9123"));
                                      Click(dialog, QStringLiteral("btnOK"));
                                  }});
    // The saved text, run as the member list runs it, finds c1 only.
    EXPECT_EQ(MembersFound(saved), QStringList{QStringLiteral("c1")});
    int listed = -1;
    // Second search: the form's second tab lists the saved searches. The rows are counted before
    // btnFind uses the selected one. listed starts at -1 so that a step which never ran shows in
    // the check.
    const QString again = Search({[&listed](QWidget *form) {
        Find<QTabWidget>(form, QStringLiteral("pgcMain"))->setCurrentIndex(1);
        DataSet *rows = Find<GridView>(form, QStringLiteral("grdData"))->Data();
        listed = rows->RecordCount();
        Click(form, QStringLiteral("btnFind"));
    }});
    // On a fresh database the one search saved above is the only one listed.
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(again, saved);

    // The find dialog is given the mobile in its code box. On the member form, the click on
    // btnResetPass runs the reset dialog, the confirmation and the success box, each answered by a
    // later step, before the form is closed.
    ModalChain reset({[](QWidget *find) {
                          SetText(find, QStringLiteral("edtCODE"), kSearchMobile);
                          Click(find, QStringLiteral("btnOK"));
                      },
                      [](QWidget *member) {
                          Click(member, QStringLiteral("btnResetPass"));
                          member->close();
                      },
                      [](QWidget *dialog) {
                          EXPECT_EQ(dialog->windowTitle(), QStringLiteral("重置会员密码"));
                          SetText(dialog, QStringLiteral("edt1"), kNewPassword);
                          SetText(dialog, QStringLiteral("edt2"), kNewPassword);
                          Click(dialog, QStringLiteral("btn2"));
                      },
                      Press(QMessageBox::Ok), Press(QMessageBox::Ok)});
    // The member query is opened through its menu action, found by its text. The loop stops at the
    // first match.
    for (QAction *item : window->findChildren<QAction *>())
        if (item->text() == QStringLiteral("查询会员信息")) {
            item->trigger();
            break;
        }
    EXPECT_TRUE(reset.Done());
    // Texts holds one entry per step; a form or dialog has no message text and gives "".
    EXPECT_EQ(reset.Texts(), (QStringList{"", "", "", QStringLiteral("确定执行重置密码操作？"),
                                          QStringLiteral("恭喜，重置密码成功！")}));
    // The lower-case form is accepted too, and the old '1234' no longer matches, so the reset
    // replaced the starting password.
    EXPECT_TRUE(MemberPasswordVerdict(QStringLiteral("c1"), kNewPassword).matched);
    EXPECT_TRUE(MemberPasswordVerdict(QStringLiteral("c1"), kNewPassword.toLower()).matched);
    EXPECT_FALSE(MemberPasswordVerdict(QStringLiteral("c1"), QStringLiteral("1234")).matched);

    // The database is read directly only after the program has exited.
    ASSERT_TRUE(run.Exit());

    const auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    // Reads the first column of the first row, so each query must return a row.
    const auto count = [&db](const QString &sql) { return db->query(sql).rows.first().value(0).toInt(); };
    // The saved search is stored once, under its name, with CREATEUSER '-1'.
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_L_SUPERFIND where NAME=N'手机9123' and CREATEUSER='-1'")),
              1);
    // The new password is stored as a value with the pbkdf2-sha256$ prefix.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from T_L_CLIENT where ID='c1' and PASSWORD like 'pbkdf2-sha256$%'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_L_CLIENT where PASSWORD like '%New-Pass%'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_L_LOG where DESCRIPTION like '%New-Pass%'")), 0);
    EXPECT_FALSE(run.home.readText(QStringLiteral("ErrorLog.txt")).contains(QStringLiteral("New-Pass")));
}
