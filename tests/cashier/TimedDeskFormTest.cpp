// The timed items desk offscreen on the shipped database with the real item
// picker, card dialog and checkout, driven as an operator would.
#include "cashier/SaleNotices.h"
#include "cashier/TimedDesk.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/shell/Forms.h"
#include "platform/base/Pkg.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/GridView.h"
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"

#include <QDateTime>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

namespace {

// Drives the timed items desk form offscreen on the shipped database. The tests act as an operator
// would and check the desk's message texts, its grid and the rows left in T_L_COST, T_L_COST_JS
// and T_L_LOG. SetUp seeds a second shop, two members, two timed items and an employee, then
// checks in three open rows: r1 and r0 at shop -1, and rx at shop s2. It also replaces sale
// notices with RecordedNotices, which appends one line per print, SMS or cloud notice to the
// fixture's events list. Open shows the desk modally while a ModalAnswer runs the test's steps on
// it and then closes it. Ids and Choose read and move the grid's data set by row ID.
class RecordedNotices : public SaleNotices {
public:
    // Holds a reference to the fixture's events list, so each recorder must not outlive the
    // fixture; TearDown clears the factory that creates recorders.
    explicit RecordedNotices(QStringList &events) : events_(events) { }
    ReportOutcome PrintReceipt(const QString &id) override
    {
        events_ << QStringLiteral("print ") + id;
        return {};
    }
    void SendSms(const QString &id) override { events_ << QStringLiteral("sms ") + id; }
    void PushCloudNotice(const QString &type, const QString &id) override
    {
        events_ << QStringLiteral("notice ") + type + QLatin1Char(' ') + id;
    }

private:
    QStringList &events_;
};

class TimedDeskFormTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // Item js charges 10 for its first 60 minutes and 5 for each following 60. So r1, checked
        // in 90 minutes ago, comes to 10 + 5 = 15, which is the amount the checkout test expects.
        // Item free charges 0 for its first hour.
        Db().execute(QStringLiteral(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s2', '02', N'二店') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('c1', '801', N'李雷', 100, 0), "
            "('c2', '802', N'韩梅', 0, 0) "
            // Hourly periods after the first hour: a run a few seconds slow still prices 90 minutes at 15.
            "insert into T_L_GOODS_JS(ID, CODE, NAME, JF, LEN1, UNIT1, COST1, LEN2, UNIT2, COST2) values"
            "('js', 'J1', N'台球', 0, 60, N'分钟', 10, 60, N'分钟', 5), ('free', 'J2', N'棋牌', 0, 1, N'小时', 0, 1, "
            "N'小时', 5) "
            "insert into T_L_EMPLOY(ID, CODE, NAME) values('e1', 'E1', N'收银员')"));
        // r1 is member c1 (card 801) on item js at this desk's shop -1.
        CheckIn("r1", "c1", 90, "-1");
        // r0 is member c2 (card 802), checked in just now on the free item, so it owes 0 and its
        // checkout is refused.
        CheckIn("r0", "c2", 0, "-1", "free");
        // rx is open at shop s2, so the desk at shop -1 must not list it.
        CheckIn("rx", "c1", 90, "s2");
        AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("-1"));
        AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
        // Each of these account options is set to an empty string so that no test inherits a
        // value.
        for (const char *key : {"TICHENG", "JSCostPass", "CHANGEAMT", "COSTDECIMAL", "CANJFDX", "CanTouZhi"})
            AccOpt.Insert(QLatin1String(key), QString());
        // Every SaleNotices object the desk asks for records into this fixture's events list.
        InstallSaleNoticesFactory([this](QObject &) { return std::make_unique<RecordedNotices>(events); });
    }
    void TearDown() override
    {
        InstallSaleNoticesFactory(nullptr);
        // Puts UserID back because the cancel test switches it to employee e1.
        AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
        ShopDatabaseTest::TearDown();
    }

    SqlConnection &Db() { return MainConn->Direct(); }

    // The begin time is the current local time minus minutesAgo, written as text. With item left
    // out, the row is on item js.
    void CheckIn(const char *id, const char *member, int minutesAgo, const char *shop, const char *item = "js")
    {
        Db().execute(
            QStringLiteral("insert into T_L_COST_JS(ID, T_L_CLIENT_ID, BEGINDATE, T_L_GOODS_JS_ID, "
                           "T_L_SHOP_ID) values(:id, :member, :begin, :item, :shop)"),
            {{QStringLiteral("id"), QLatin1String(id)},
             {QStringLiteral("member"), QLatin1String(member)},
             {QStringLiteral("begin"),
              QDateTime::currentDateTime().addSecs(-minutesAgo * 60).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
             {QStringLiteral("shop"), QLatin1String(shop)},
             {QStringLiteral("item"), QLatin1String(item)}});
    }

    // Opens the desk and runs steps on it; closes it after.
    void Open(const std::function<void(QWidget *)> &steps)
    {
        bool ran = false;
        // The answer runs on the desk once it shows modally; ran proves that the desk appeared at
        // all.
        ModalAnswer answer([&](QWidget *desk) {
            ran = true;
            steps(desk);
            desk->close();
        });
        // Blocks until the answer's close ends the modal desk.
        ShowFormModal(QStringLiteral("TfrmF_JSCost"));
        EXPECT_TRUE(ran);
    }

    // 进场 with the first item for the card; the box shown after it.
    static QString CheckInAtTheDesk(QWidget *desk, const QString &card)
    {
        // Answers three windows in order. The item picker is confirmed with its first item, the
        // card dialog gets the card and OK, and the box after them is pressed OK. Texts index 2 is
        // that box's text, or an empty string when no third window came.
        ModalChain chain({[](QWidget *picker) { Click(picker, QStringLiteral("btnOK")); },
                          [card](QWidget *cardDialog) {
                              SetText(cardDialog, QStringLiteral("edtCODE"), card);
                              Click(cardDialog, QStringLiteral("btnOK"));
                          },
                          Press(QMessageBox::Ok)});
        Click(desk, QStringLiteral("btnIn"));
        // The click starts the chain; the picker, the card dialog and the box open one after
        // another inside it.
        return chain.Texts().value(2);
    }

    // Returns the grid's live data set, so any reload by the desk shows here at once.
    static DataSet *Rows(QWidget *desk) { return Find<GridView>(desk, QStringLiteral("grdData"))->Data(); }
    static QStringList Ids(QWidget *desk)
    {
        QStringList ids;
        DataSet *rows = Rows(desk);
        const int column = rows->FindField(QStringLiteral("ID"));
        for (int row = 0; row < rows->RecordCount(); ++row)
            ids << rows->ValueAt(row, column).toString();
        return ids;
    }
    static void Choose(QWidget *desk, const QString &id)
    {
        // indexOf gives -1 for an ID not listed. The assertion then returns from Choose only, not
        // from the test.
        const int row = int(Ids(desk).indexOf(id));
        ASSERT_GE(row, 0) << id.toStdString();
        // SetRecNo counts from 1 while the list index counts from 0.
        Rows(desk)->SetRecNo(row + 1);
    }

    // Filled in order by RecordedNotices.
    QStringList events;
};

TEST_F(TimedDeskFormTest, ListsOnlyThisShopAndRefusesToCheckOutAnAmountOfZero)
{
    Open([&](QWidget *desk) {
        // r1 began 90 minutes before r0, so it is listed first; rx is left out as another shop's
        // row.
        EXPECT_EQ(Ids(desk), QStringList({"r1", "r0"}));
        Choose(desk, QStringLiteral("r1"));
        // Choosing a row fills the card box with that row's member card.
        EXPECT_EQ(Find<QLineEdit>(desk, QStringLiteral("edtCODE"))->text(), QStringLiteral("801"));
        Shot(desk, "timed-desk.png");
        Choose(desk, QStringLiteral("r0"));
        EXPECT_EQ(Find<QLineEdit>(desk, QStringLiteral("edtCODE"))->text(), QStringLiteral("802"));
        // r0 owes 0 on the free item, so checkout stops at a single box.
        EXPECT_EQ(ClickAnswering(desk, QStringLiteral("btnOut"), {QMessageBox::Ok}),
                  QStringList({DeskText::CostNotPositive}));
        // The name filter 李 matches member c1 only, which leaves r1.
        SetText(desk, QStringLiteral("edtNAME1"), QStringLiteral("李"));
        Click(desk, QStringLiteral("btnQuery"));
        EXPECT_EQ(Ids(desk), QStringList({"r1"}));
    });
    // Neither the refused checkout nor the query wrote a cost row.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST")), 0);
}

// The list reloads during the checkout and a row checked in earlier now
// stands first: the row clicked is still the one settled, at its amount.
TEST_F(TimedDeskFormTest, ATimerTickDuringTheCheckoutSettlesTheClickedRow)
{
    Open([&](QWidget *desk) {
        Choose(desk, QStringLiteral("r1"));
        QString due;
        // Runs while the checkout window is open for r1, before its OK.
        ModalChain chain({[&](QWidget *checkout) {
                              // A row checked in 300 minutes earlier sorts ahead of r1 once the
                              // list reloads.
                              CheckIn("early", "c2", 300, "-1");
                              // Invoking the timer's timeout signal reloads the list as a real
                              // tick would.
                              QMetaObject::invokeMethod(Find<QTimer>(desk, QStringLiteral("tmrRefresh")), "timeout");
                              due = Find<QLineEdit>(checkout, QStringLiteral("edtCOSTAMT"))->text();
                              Click(checkout, QStringLiteral("btnOk"));
                          },
                          Press(QMessageBox::Ok)});
        Click(desk, QStringLiteral("btnOut"));
        EXPECT_EQ(chain.Texts().value(1), DeskText::Saved);
        EXPECT_EQ(due, QStringLiteral("15"));
        // r1 left the open list on settlement, and the earlier row now leads.
        EXPECT_EQ(Ids(desk), QStringList({"early", "r0"}));
    });
    EXPECT_EQ(Column(QStringLiteral("select ID from T_L_COST where AMT=15 and COSTTYPE='JSXF'")), QStringList({"r1"}));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST")), 1);
    // Each notice carries the settled row's ID, and the cloud notice carries the cost type JSXF.
    EXPECT_EQ(events, QStringList({"print r1", "sms r1", "notice JSXF r1"}));
    // Exactly one log row of type 3 names card 801.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_LOG where LOGTYPE=3 and DESCRIPTION like '%801%'")), 1);
}

TEST_F(TimedDeskFormTest, CancelNeedsTheRightAndNamesARowSettledMeanwhile)
{
    // Employee e1 is seeded without the right to cancel.
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("e1"));
    Open([&](QWidget *desk) {
        EXPECT_EQ(ClickAnswering(desk, QStringLiteral("btnDelete"), {QMessageBox::Ok}),
                  QStringList({DeskText::NoRight}));
    });
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
    Open([&](QWidget *desk) {
        Choose(desk, QStringLiteral("r1"));
        // Another desk settles it meanwhile.
        Db().execute(QStringLiteral("update T_L_COST_JS set ENDDATE=getdate() where ID='r1'"));
        // The confirm box is answered Yes. The desk then finds that r1 already has an end date and
        // reports it instead of deleting.
        EXPECT_EQ(ClickAnswering(desk, QStringLiteral("btnDelete"), {QMessageBox::Yes, QMessageBox::Ok}),
                  QStringList({DeskText::AskCancel, DeskText::SettledMeanwhile}));
        Choose(desk, QStringLiteral("r0"));
        EXPECT_EQ(ClickAnswering(desk, QStringLiteral("btnDelete"), {QMessageBox::Yes, QMessageBox::Ok}),
                  QStringList({DeskText::AskCancel, DeskText::Done}));
        // r1 no longer counts as open and r0 was deleted, so nothing is listed.
        EXPECT_TRUE(Ids(desk).isEmpty());
    });
    // r0 is gone, r1 stays as a settled row, and rx at shop s2 is untouched.
    EXPECT_EQ(Column(QStringLiteral("select ID from T_L_COST_JS order by ID")), QStringList({"r1", "rx"}));
}

TEST_F(TimedDeskFormTest, CheckInPicksTheItemThenTheMemberAndRemarksAreKept)
{
    Open([&](QWidget *desk) {
        EXPECT_EQ(CheckInAtTheDesk(desk, QStringLiteral("802")), DeskText::CheckedIn);
        // The new check-in joins r1 and r0.
        EXPECT_EQ(Ids(desk).size(), 3);
        Choose(desk, QStringLiteral("r1"));
        ModalChain remark({[](QWidget *input) {
            // The quote in the remark must reach the table intact.
            SetText(input, QStringLiteral("edtInput"), QStringLiteral("O'Neil 3号桌"));
            Click(input, QStringLiteral("btnOk"));
        }});
        Click(desk, QStringLiteral("btnRemark"));
        // Done means the chain answered its window.
        EXPECT_TRUE(remark.Done());
    });
    EXPECT_EQ(Scalar(QStringLiteral("select REMARK from T_L_COST_JS where ID='r1'")), QStringLiteral("O'Neil 3号桌"));
    // Member c2 now has two open rows: r0 and the one checked in here.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST_JS where T_L_CLIENT_ID='c2' and ENDDATE is null")),
              2);
}

// Checked in and settled at once: the row owes nothing in its first second,
// and the desk shows its first period without 查询.
TEST_F(TimedDeskFormTest, ARowJustCheckedInShowsItsDueAndChecksOutWithoutAQuery)
{
    Open([&](QWidget *desk) {
        const QStringList before = Ids(desk);
        ASSERT_EQ(CheckInAtTheDesk(desk, QStringLiteral("801")), DeskText::CheckedIn);
        QString added;
        // The row checked in here is the only ID that was not there before.
        for (const QString &id : Ids(desk))
            if (!before.contains(id))
                added = id;
        ASSERT_FALSE(added.isEmpty());
        Choose(desk, added);
        const auto due = [desk] { return Rows(desk)->FieldByName(QStringLiteral("COST")).AsCurrency(); };
        // WaitFor polls for up to 5000 until the first period of item js, 10, shows as the row's
        // due amount.
        EXPECT_TRUE(WaitFor([&] { return due().ToFen() > 0; }, 5000)) << "the new row still owes nothing";
        // RecNo is 1-based, so it is turned into the list index to check that the refresh kept the
        // cursor on the new row.
        EXPECT_EQ(Ids(desk).value(Rows(desk)->RecNo() - 1), added) << "the refresh moved the chosen row";
        // The checkout, or the warning of a row that owes nothing.
        ModalChain checkOut({[](QWidget *window) {
                                 // A window with an amount box is the checkout and is confirmed;
                                 // any other window is closed.
                                 if (window->findChild<QLineEdit *>(QStringLiteral("edtCOSTAMT")))
                                     Click(window, QStringLiteral("btnOk"));
                                 else
                                     window->close();
                             },
                             Press(QMessageBox::Ok)});
        Click(desk, QStringLiteral("btnOut"));
        // An empty text is expected for the checkout window and Saved for the box after it.
        EXPECT_EQ(checkOut.Texts(), (QStringList{"", DeskText::Saved}));
    });
    // Settled in its first period, the new row costs 10.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST where AMT=10 and COSTTYPE='JSXF'")), 1);
}

}   // namespace
