// Two desks in network mode settle one check-in at the same moment: one sale,
// the other desk refused as already settled.
#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "database/ShopDatabase.h"
#include "database/TimedCostRoutines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDateTime>

#include <thread>

namespace {

// Each test starts from one open check-in, r1, for member c1 on timed goods js. The check-in began
// ninety minutes before SetUp ran, and both tests settle it through the running server.
class TimedSettleTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        begin = QDateTime::currentDateTime().addSecs(-90 * 60);
        // Drops the milliseconds so that the "yyyy-MM-dd hh:mm:ss" text stored as BEGINDATE names
        // exactly this moment. For example, 10:30:00.457 becomes 10:30:00.000, and
        // begin.addSecs(90 * 60) is then a whole-second end time as well.
        begin = begin.addMSecs(-begin.time().msec());
        MainConn->Direct().execute(
            QStringLiteral(
                "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('c1', '801', 'Ann', 0, 0) "
                "insert into T_L_GOODS_JS(ID, CODE, NAME, LEN1, UNIT1, COST1, LEN2, UNIT2, COST2) values('js', 'J1', "
                "'pool', 60, N'分钟', 10, 30, N'分钟', 5) "
                "insert into T_L_COST_JS(ID, T_L_CLIENT_ID, BEGINDATE, T_L_GOODS_JS_ID, T_L_SHOP_ID) values('r1', "
                "'c1', :begin, 'js', '-1')"),
            {{QStringLiteral("begin"), begin.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))}});
    }

    // One desk's check-out in cash of the row as its list showed it.
    QString Settle(const QString &cost, const QDateTime &moment)
    {
        // QString::arg with two strings fills every %1 with the cost and %2 with the check-out
        // moment. The same amount therefore goes into each of the four cost slots of the
        // PRO_SAVECOSTJS call.
        return QStringLiteral("exec PRO_SAVECOSTJS 'r1','r1','c1','-1','-1','',%1,'%2',%1,0,0,0,%1,0,'',0,'',0")
            .arg(cost, moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }

    // The check-in's start as stored, shared by SetUp and the tests so that the end moment they
    // send matches it.
    QDateTime begin;
};

TEST_F(TimedSettleTest, TwoSessionsSettlingOneCheckInMakeOneSale)
{
    // Both desks send this same text: cost 15, ending exactly ninety minutes after begin.
    const QByteArray call = Settle(QStringLiteral("15"), begin.addSecs(90 * 60)).toUtf8();
    RawAnswer answers[2];
    std::thread desks[2];
    // Two sessions of their own, each desk's request sent at once.
    for (int i = 0; i < 2; ++i)
        desks[i] = std::thread([&, i] {
            // Each thread calls RawLogin itself, so the two calls come from two sessions. Their
            // request IDs, "settle-0" and "settle-1", differ.
            answers[i] = RawPost(port, QStringLiteral("/method/Execsql_D"),
                                 ServerProtocol::PackFields({ShopDatabase::kName, call}), RawLogin(port),
                                 "settle-" + QByteArray::number(i));
        });
    // The threads write into answers, so both are joined before any answer is read.
    for (std::thread &desk : desks)
        desk.join();
    const QString errors[2] = {QString::fromUtf8(answers[0].fields.value(0)),
                               QString::fromUtf8(answers[1].fields.value(0))};
    EXPECT_EQ(answers[0].status, 200);
    EXPECT_EQ(answers[1].status, 200);
    // Exactly one of the two error texts is empty, meaning one desk sold and the other was
    // refused.
    EXPECT_NE(errors[0].isEmpty(), errors[1].isEmpty()) << errors[0].toStdString() << " / " << errors[1].toStdString();
    EXPECT_TRUE(errors[0].contains(TimedText::Settled) || errors[1].contains(TimedText::Settled))
        << errors[0].toStdString() << " / " << errors[1].toStdString();
    // One sale row and one cash row for r1: the refused desk wrote nothing of its own.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST where ID='r1'")), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_D_COSTCASH where BILLID='r1'")), 1);
}

TEST_F(TimedSettleTest, AChangedAmountIsRefusedOverTheNetwork)
{
    // The desk talks through the fixture's network connection net, so the call passes the server
    // like a till's.
    DBPkg desk;
    desk.SetConn(&net);
    QString error;
    // The same check-out as the successful one, but with 12 instead of 15.
    EXPECT_FALSE(desk.doSQL(Settle(QStringLiteral("12"), begin.addSecs(90 * 60)), error));
    EXPECT_TRUE(error.contains(TimedText::AmountChanged)) << error.toStdString();
    // The refused check-out leaves the check-in open, with no ENDDATE.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST_JS where ENDDATE is null")), 1);
}

}   // namespace
