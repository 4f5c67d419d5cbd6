// The shop's figures in the real program: a top-up and a sale saved with the
// command-line tool, the handover that shows them and stores one record, the
// login that follows, the summary of the day and the reminders.
#include "RoadSupport.h"

#include "figures/forms/F_Sum.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/ui/GridView.h"

#include <QLabel>
#include <QLineEdit>

TEST(FiguresRoad, TheHandoverShowsTheShiftsBusinessAndTheSummaryTheSameCash)
{
    // Runs before login: member c1 with a birthday 30 years before today, then a top-up and a sale
    // through the stored procedures. Only the figures the program shows from them are checked.
    LoggedInProgram run([](const TempProgramFolder &home) {
        RunTool(home, QStringLiteral(
                          "insert into T_L_CLIENT(ID, CODE, NAME, AMT, MOBILE, BIRTHDAY) values('c1', '8001', N'李雷', "
                          "100, '13800138000', dateadd(year, -30, getdate())) "
                          "exec PRO_SAVECHARGEAMT 'b1','c1','-1','-1',500,0,500,'',500,500,0,'',0,'',0 "
                          "exec PRO_SAVECOSTAMT 'k1','c1','-1','-1','',100,'',100,30,0,0,70,0,'',0,'',0"));
    });
    TfrmF_Main *window = run.window;
    ASSERT_NE(window, nullptr) << "the login did not lead to the main window";
    // Waits up to 3000 ms for the clock's second to change, so the handover runs at a later second
    // than the rows saved before login.
    const QTime saved = QTime::currentTime();
    ASSERT_TRUE(WaitFor([&] { return QTime::currentTime().second() != saved.second(); }, 3000));

    QStringList shown;
    QString relogin;
    // Answers four windows in order: the handover form, two message boxes, then the relogin form.
    ModalChain handover({[&](QWidget *form) {
                             for (const char *figure : {"edtCHARGEIN", "edtCOSTIN", "edtCARDCOST", "edtALLAMT"})
                                 shown << Find<QLineEdit>(form, QLatin1String(figure))->text();
                             SetText(form, QStringLiteral("edtOTHERIN"), QStringLiteral("10"));
                             Click(form, QStringLiteral("btnOK"));
                         },
                         Press(QMessageBox::Ok), Press(QMessageBox::Ok),
                         [&](QWidget *login) {
                             relogin = login->objectName();
                             SetText(login, QStringLiteral("edtCODE"), QStringLiteral("001"));
                             SetText(login, QStringLiteral("edtPassWord"), QStringLiteral("306142"));
                             Click(login, QStringLiteral("btnOK"));
                         }});
    window->FindMenuItemByCode(QStringLiteral("ChangeUser"))->trigger();
    EXPECT_TRUE(WaitFor([&] { return handover.Done(); }));
    // The last figure, 570, is the 500 and the 70 of the first two fields added together.
    EXPECT_EQ(shown, (QStringList{" ￥500.00", " ￥70.00", " ￥30.00", " ￥570.00"}));
    // Index 2 is the second message box, after the form's empty entry and the first box.
    EXPECT_EQ(handover.Texts().value(2), QStringLiteral("交班成功！"));
    EXPECT_EQ(relogin, QStringLiteral("frmF_ReLogin"));

    auto *summary = OpenFromMenu<TfrmF_Sum>(window, QStringLiteral("综合统计报表"));
    ASSERT_NE(summary, nullptr);
    Click(summary, QStringLiteral("btnQuery"));
    // The summary's cash total shows the same 570 as the handover.
    EXPECT_EQ(Find<QLabel>(summary, QStringLiteral("lblCashAll"))->text(), QStringLiteral(" ￥570.00"));
    EXPECT_EQ(Find<QLabel>(summary, QStringLiteral("lblCASH2"))->text(), QStringLiteral(" ￥70.00"));

    int birthdays = -1;
    // The birthday was set exactly 30 years back, so today's reminder grid is expected to list
    // this one member.
    ModalAnswer hint([&](QWidget *form) {
        birthdays = Find<GridView>(form, QStringLiteral("grdHint1"))->Data()->RecordCount();
        form->close();
    });
    window->FindMenuItemByCode(QStringLiteral("TodayHint"))->trigger();
    EXPECT_TRUE(hint.answered());
    EXPECT_EQ(birthdays, 1);

    ASSERT_TRUE(run.Exit());
    const auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    QStringList stored;
    // value(0) gives an empty list when T_L_JBSUM has no row, which makes the comparison below
    // fail.
    for (const QVariant &value :
         db->query(QStringLiteral("select ALLAMT, OTHERIN, UPLOAD, NEWLAST, CARDCOST from T_L_JBSUM")).rows.value(0))
        stored << value.toString();
    // ALLAMT is the handover's 570, and OTHERIN is the 10 typed into edtOTHERIN.
    EXPECT_EQ(stored.join(' '), QStringLiteral("570 10 570 10 30"));
}
