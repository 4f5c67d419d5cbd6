// A member's road through the running program on a fresh shipped database
// with a blank card on the simulated reader: a level and the initial password
// set with tessvik-sql, the member registered, his number written onto the
// card, the member found by his mobile and by the card, edited, listed, and
// the rows the database keeps after exit.
#include "RoadSupport.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/GridView.h"
#include "platform/ui/MycxDBLookupEdit.h"

#include <QDate>
#include <QDir>
#include <QLineEdit>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

const QString kCardNo = QStringLiteral("2026000001");   // ICLENGTH digits, as the card reads back
const QString kMobile = QStringLiteral("13912345678");

// Before start, a blank card is put on the reader, level LV1 is added with discount 0.9 and a term
// of one 年, and the initial member password is set.
void PrepareMemberRoad(const TempProgramFolder &home)
{
    PutBlankCardOnReader(home);
    RunTool(home, QStringLiteral("insert into T_L_CLIENTLEVEL(ID, CODE, NAME, DISCRATE, ENDTYPE, ENDQTY) "
                                 "values('LV1', '01', N'金卡', 0.9, N'年', '1')"));
    // The stored ClientPass becomes the new member's password, which the PWDCOMPARE check below
    // verifies against 1234.
    RunTool(home, QStringLiteral("update T_F_ACCOPT set VALUE='1234' where NAME='ClientPass'"));
}

std::function<void(QWidget *)> RegisterMember()
{
    return [](QWidget *form) {
        Type(form, QStringLiteral("edtCODE"), kCardNo);
        Type(form, QStringLiteral("edtNAME"), QStringLiteral("张三"));
        Type(form, QStringLiteral("edtMOBILE"), kMobile);
        // Clicking the lookup's button opens a picker, which the next step in the chain answers
        // with btnOK.
        Find<TMycxDBLookupEdit>(form, QStringLiteral("edtT_L_CLIENTLEVEL_ID"))->Button()->click();
        Click(form, QStringLiteral("btnOK"));
    };
}

std::function<void(QWidget *)> PressButton(const QString &button)
{
    return [button](QWidget *form) { Click(form, button); };
}

std::function<void(QWidget *)> TypeAndPress(const QString &text, const QString &button)
{
    return [text, button](QWidget *form) {
        SetText(form, QStringLiteral("edtCODE"), text);
        Click(form, button);
    };
}

// Writes kCardNo to the card, keeps the text of the box that btnWrite raises in answer, and then
// closes the form.
std::function<void(QWidget *)> WriteCard(QString &answer)
{
    return [&answer](QWidget *form) {
        SetText(form, QStringLiteral("edtCardNo"), kCardNo);
        answer = ClickAndAnswer(form, QStringLiteral("btnWrite"));
        form->close();
    };
}

// Keeps what the member form shows, then edits the phone and saves when asked.
std::function<void(QWidget *)> SeeMember(QStringList &seen, bool editPhone)
{
    // Records the code, the name and the level. The level is a lookup edit, so its shown text is
    // read; the others are read as QLineEdit text.
    return [&seen, editPhone](QWidget *form) {
        for (const char *control : {"edtCODE", "edtNAME", "edtT_L_CLIENTLEVEL_ID"}) {
            if (auto *lookup = form->findChild<TMycxDBLookupEdit *>(QString::fromLatin1(control)))
                seen << lookup->currentText();
            else
                seen << Find<QLineEdit>(form, QString::fromLatin1(control))->text();
        }
        if (!editPhone) {
            form->close();
            return;
        }
        Type(form, QStringLiteral("edtPHONE"), QStringLiteral("0571-1234"));
        Click(form, QStringLiteral("btnOK"));
    };
}

}   // namespace

TEST(MemberRoad, RegisteredWrittenOntoACardFoundByMobileAndCardEditedAndListed)
{
    LoggedInProgram run(PrepareMemberRoad);
    TfrmF_Main *window = run.window;
    ASSERT_NE(window, nullptr) << "the login did not lead to the main window";

    // PickItem returns one text per step. Only the third step answers a message box, so the first
    // two entries are empty strings.
    EXPECT_EQ(PickItem(window, QStringLiteral("新会员登记"),
                       {RegisterMember(), PressButton(QStringLiteral("btnOK")), Press(QMessageBox::Ok)}),
              (QStringList{"", "", QStringLiteral("恭喜，数据保存成功")}));
    QString written;
    PickItem(window, QStringLiteral("IC写卡[I]"), {WriteCard(written)});
    EXPECT_EQ(written, QStringLiteral("写卡成功！"));

    QStringList byMobile;
    PickItem(window, QStringLiteral("查询会员信息"),
             {TypeAndPress(kMobile, QStringLiteral("btnOK")), SeeMember(byMobile, false)});
    EXPECT_EQ(byMobile, (QStringList{kCardNo, QStringLiteral("张三"), QStringLiteral("金卡")}));
    QStringList byCard;
    // btnIC reads the card written above, so the same member must come up. Editing the phone and
    // saving raises the success box.
    EXPECT_EQ(PickItem(window, QStringLiteral("查询会员信息"),
                       {PressButton(QStringLiteral("btnIC")), SeeMember(byCard, true), Press(QMessageBox::Ok)}),
              (QStringList{"", "", QStringLiteral("恭喜，数据保存成功")}));
    // Both searches must show identical code, name and level.
    EXPECT_EQ(byCard, byMobile);

    Param.Insert(QStringLiteral("ModName"), QStringLiteral("T_L_CLIENT"));
    auto *pages = Find<QTabWidget>(window, QStringLiteral("pgcMain"));
    OpenFormInTab(QStringLiteral("TfrmBaseList"), QStringLiteral("T_L_CLIENT"), window, pages);
    auto *list = pages->currentWidget()->findChild<TfrmBaseList *>();
    ASSERT_NE(list, nullptr);
    DataSet *rows = Find<GridView>(list, QStringLiteral("grdData"))->Data();
    // Waits until the data set is active and Locate finds the card code. Locate also makes that
    // row the current record that FieldByName reads.
    ASSERT_TRUE(WaitFor([rows] { return rows->Active() && rows->Locate(QStringLiteral("CODE"), {kCardNo}); }));
    EXPECT_EQ(rows->FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("张三"));
    EXPECT_EQ(rows->FieldByName(QStringLiteral("T_L_CLIENTLEVEL_NAME")).AsString(), QStringLiteral("金卡"));

    ASSERT_TRUE(run.Exit());

    const auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    // Reads the first column of the first row as an int; every query passed to it is a count.
    const auto count = [&db](const QString &sql) { return db->query(sql).rows.first().value(0).toInt(); };
    // One row must carry the mobile, the edited phone, shop -1, level LV1 and creator -1.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from T_L_CLIENT where CODE='%1' and MOBILE='%2' and PHONE='0571-1234' "
                             "and T_L_SHOP_ID='-1' and T_L_CLIENTLEVEL_ID='LV1' and CREATEUSER='-1'")
                  .arg(kCardNo, kMobile)),
        1);
    // The level's one-year term puts ENDDATE twelve months from today. The range from that day up
    // to, but not including, the next day accepts any time of day.
    const QDate endDate = QDate::currentDate().addMonths(12);
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_L_CLIENT where CODE='%1' and ENDDATE>='%2' and ENDDATE<'%3'")
                        .arg(kCardNo, endDate.toString(Qt::ISODate), endDate.addDays(1).toString(Qt::ISODate))),
              1);
    // The password must be stored as a pbkdf2-sha256 hash that PWDCOMPARE verifies against 1234.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from T_L_CLIENT where CODE='%1' and PASSWORD like 'pbkdf2-sha256$%' "
                             "and PWDCOMPARE('1234', PASSWORD)=1")
                  .arg(kCardNo)),
        1);
    // Two log rows are expected: one for the registration and one for the edit saved after the
    // card search.
    EXPECT_EQ(count(QStringLiteral("select count(*) from T_L_LOG where LOGTYPE=3 and DESCRIPTION in "
                                   "(N'用户进行了[会员档案--新增]操作，操作的数据为：[张三]', "
                                   "N'用户进行了[会员档案]操作，操作的数据为：[张三]')")),
              2);
}
