// Two desks in network mode settle one check-in at the same moment: one sale,
// the other desk refused as already settled.
#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "database/TimedCostRoutines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDateTime>

#include <thread>

namespace {

class TimedSettleTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        begin = QDateTime::currentDateTime().addSecs(-90 * 60);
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
        return QStringLiteral("exec PRO_SAVECOSTJS 'r1','r1','c1','-1','-1','',%1,'%2',%1,0,0,0,%1,0,'',0,'',0")
            .arg(cost, moment.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    }

    QDateTime begin;
};

TEST_F(TimedSettleTest, TwoSessionsSettlingOneCheckInMakeOneSale)
{
    DBConnection second;
    SetNetworkParams(second);
    second.Open();
    const QDateTime moment = begin.addSecs(90 * 60);
    const QStringList calls{Settle(QStringLiteral("15"), moment), Settle(QStringLiteral("15"), moment)};
    bool ok[2] = {false, false};
    QString errors[2];
    DBConnection *connections[2] = {&net, &second};
    std::thread desks[2];
    for (int i = 0; i < 2; ++i)
        desks[i] = std::thread([&, i] {
            DBPkg desk;
            desk.SetConn(connections[i]);
            ok[i] = desk.doSQL(calls[i], errors[i]);
        });
    for (std::thread &desk : desks)
        desk.join();
    EXPECT_NE(ok[0], ok[1]) << errors[0].toStdString() << " / " << errors[1].toStdString();
    EXPECT_TRUE(errors[0].contains(TimedText::Settled) || errors[1].contains(TimedText::Settled))
        << errors[0].toStdString() << " / " << errors[1].toStdString();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST where ID='r1'")), 1);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_D_COSTCASH where BILLID='r1'")), 1);
    second.Close();
}

TEST_F(TimedSettleTest, AChangedAmountIsRefusedOverTheNetwork)
{
    DBPkg desk;
    desk.SetConn(&net);
    QString error;
    EXPECT_FALSE(desk.doSQL(Settle(QStringLiteral("12"), begin.addSecs(90 * 60)), error));
    EXPECT_TRUE(error.contains(TimedText::AmountChanged)) << error.toStdString();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COST_JS where ENDDATE is null")), 1);
}

}   // namespace
