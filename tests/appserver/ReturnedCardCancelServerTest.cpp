// A returned card's bills cancelled through the real tessvik-server, as the
// desktop's 充值记录 sends the cancel: the return paid the card out, so a
// cancel that would move its money again is refused and changes nothing; a
// live member's top-up cancels as ever.
#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "database/BillReversalRoutines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <gtest/gtest.h>

namespace {

// The fixture seeds shop s1, two members with zero balance, cashier 101 with the top-up, return,
// cancel and count top-up rights, and a count product j1 whose detail r1 holds 10 times for 100.
class ReturnedCardCancelServerTest : public ServerProcessTest {
protected:
    void SetUp() override
    {
        ServerProcessTest::SetUp();
        MainConn->Direct().execute(QStringLiteral(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'one') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('live', '8001', 'Ann', 0, 0), "
            "('gone', '8002', 'Bo', 0, 0) "
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values('101', 'A1', 'Cashier', "
            "PWDENCRYPT('PA'), 0, 's1') "
            "insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), '101', 'TfrmF_Charge'), "
            "(newid(), '101', 'TfrmF_T_L_BACK'), (newid(), '101', 'CancelBill'), (newid(), '101', 'TfrmF_ChargeJC') "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('j1', 'XC', N'洗车') "
            "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('r1', 'j1', N'10次卡', 100, 10)"));
        AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("s1"));
        AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("101"));
    }

    // Returns balance and return flag as one text; "0 1 | " reads balance 0, card returned (BBACK
    // null shows as 0).
    QString Card(const char *member)
    {
        return RowsText(
            QStringLiteral("select AMT, isnull(BBACK,0) from T_L_CLIENT where ID='%1'").arg(QLatin1String(member)));
    }
};

}   // namespace

TEST_F(ReturnedCardCancelServerTest, AReturnedCardsTopUpIsNotCancelledAgainALiveOnesIs)
{
    // Both members are topped up 100; then 'gone' is returned, paying out 100.
    auto cashier = LogIn("A1", "PA");
    for (const char *topUp : {"exec PRO_SAVECHARGEAMT 'z1','live','s1','101',100,0,100,'',100,100,0,'',0,'',0",
                              "exec PRO_SAVECHARGEAMT 'z2','gone','s1','101',100,0,100,'',100,100,0,'',0,'',0",
                              "exec PRO_SAVERETURNCARD 'bk','gone','s1','101',100,0,''"})
        ASSERT_TRUE(cashier->Exec(QString::fromUtf8(topUp))) << topUp << ": " << cashier->error.toStdString();
    // The till rows are kept to prove the refused cancel below adds or removes none.
    const QString till = RowsText(QStringLiteral("select ID, AMT from T_D_COSTCASH order by ID"));
    EXPECT_EQ(Card("gone"), QStringLiteral("0 1 | "));

    // Cancelling the returned card's top-up fails with the card-returned text and leaves card,
    // till, charge row and cancel log as they were.
    EXPECT_FALSE(cashier->Exec(QStringLiteral("exec PRO_DELETE_RPT_T_L_CHARGE 'z2','101',N'录错了'")));
    EXPECT_TRUE(cashier->error.contains(BillReversalText::CardReturned)) << cashier->error.toStdString();
    EXPECT_EQ(Card("gone"), QStringLiteral("0 1 | "));
    EXPECT_EQ(RowsText(QStringLiteral("select ID, AMT from T_D_COSTCASH order by ID")), till);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CHARGE where ID='z2'")), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CANCELBILL")), 0);

    // The live member's cancel takes the 100 back (100 to 0) and leaves one cancel record.
    ASSERT_TRUE(cashier->Exec(QStringLiteral("exec PRO_DELETE_RPT_T_L_CHARGE 'z1','101',N'录错了'")))
        << cashier->error.toStdString();
    EXPECT_EQ(Card("live"), QStringLiteral("0 0 | "));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CANCELBILL where BILLID='z1'")), 1);
}

// Counts topped up in cash were never paid out by the return: the top-up is
// cancelled, its counts leave the card and its cash is refunded. One paid by
// card would put money back on the closed card.
TEST_F(ReturnedCardCancelServerTest, AReturnedCardsCashPaidCountTopUpIsCancelledItsCardPaidOneIsNot)
{
    auto cashier = LogIn("A1", "PA");
    for (const char *step : {"exec PRO_SAVECHARGEAMT 'z1','gone','s1','101',100,0,100,'',100,100,0,'',0,'',0",
                             "exec PRO_SAVECHARGEJC 'jcash','gone','s1','101','j1','r1',100,1,10,'',100,0,0,100,0,'',0,"
                             "'',0",
                             "exec PRO_SAVECHARGEJC 'jcard','gone','s1','101','j1','r1',100,1,10,'',100,100,0,0,0,'',0,"
                             "'',0",
                             "exec PRO_SAVERETURNCARD 'bk','gone','s1','101',0,0,''"})
        ASSERT_TRUE(cashier->Exec(QString::fromUtf8(step))) << step << ": " << cashier->error.toStdString();
    const auto counts = [this] {
        return RowsText(QStringLiteral("select TIMES from T_L_JC_LAST where T_L_CLIENT_ID='gone'"));
    };
    // Two count top-ups of 10 each give 20 times.
    ASSERT_EQ(counts(), QStringLiteral("20 | "));

    // The card-paid count top-up is refused and the count stays at 20.
    EXPECT_FALSE(cashier->Exec(QStringLiteral("exec PRO_DELETE_RPT_T_L_CHARGE 'jcard','101',N'录错了'")));
    EXPECT_TRUE(cashier->error.contains(BillReversalText::CardReturned)) << cashier->error.toStdString();
    EXPECT_EQ(counts(), QStringLiteral("20 | "));

    // The cash-paid one cancels: 20 to 10, the card stays returned with balance 0, its till row is
    // gone and one cancel record is left.
    ASSERT_TRUE(cashier->Exec(QStringLiteral("exec PRO_DELETE_RPT_T_L_CHARGE 'jcash','101',N'退次'")))
        << cashier->error.toStdString();
    EXPECT_EQ(counts(), QStringLiteral("10 | "));
    EXPECT_EQ(Card("gone"), QStringLiteral("0 1 | "));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_D_COSTCASH where BILLID='jcash'")), 0);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_CANCELBILL where BILLID='jcash'")), 1);
}
