// Two workstations on two server sessions sell goods on one card while they
// top it up: balance, points, stock and bill numbers stay exact, a refused
// sale leaves nothing and the balance never goes below 0.
#include "ServerFixture.h"

#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/data/RecordIds.h"
#include "core/data/ServerProxy.h"
#include "database/ShopDatabase.h"
#include "platform/sqlengine/SqlConnection.h"

#include <atomic>
#include <thread>

// Two threads run 100 rounds each. In each of its first 25 rounds a thread tops up the card by 1
// before the sale, and every round tries one sale of 1. A sale that the routine refuses is simply
// not counted.
TEST_F(AppServerTest, TwoSessionsSellingAndToppingUpOneCardKeepEveryBalanceExact)
{
    constexpr int kSales = 100;
    constexpr int kTopUps = 25;
    MainConn->Direct().execute(
        "insert into T_L_CLIENTLEVEL(ID, NAME, JFCOST, JFGET) values('lv', 'gold', 1, 1) "
        "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) values('c1', '001', 'Ann', 50, 0, 'lv') "
        "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'Tea')");
    // These are atomics because both threads increment them.
    std::atomic<int> saved = 0;
    std::atomic<int> failedTopUps = 0;
    // Each workstation opens its own DBConnection and ServerProxy, so the two threads share
    // nothing but the database behind the server.
    const auto workstation = [&](int number) {
        DBConnection connection;
        SetNetworkParams(connection);
        connection.Open();
        ServerProxy proxy(connection);
        QString answer;
        for (int i = 0; i < kSales; ++i) {
            // Bill IDs such as w1-0 through w2-99 differ across both threads. Each top-up uses 't'
            // plus the bill, so no two calls collide on a key.
            const QString bill = QStringLiteral("w%1-%2").arg(number).arg(i);
            // Execsql_D answers with an empty string when the call succeeded, so any non-empty
            // answer counts as a failed top-up.
            if (i < kTopUps
                && !proxy
                        .Execsql_D(
                            ShopDatabase::kName,
                            QStringLiteral("exec PRO_SAVECHARGEAMT 't%1','c1','-1','-1',1,0,1,'',1,1,0,'',0,'',0")
                                .arg(bill),
                            answer, NewRequestId())
                        .isEmpty())
                ++failedTopUps;
            // The sale's detail row is passed as the text of an insert statement with its quotes
            // doubled. That row is one unit at price 1 with AMT 1, so each saved sale takes 1 off
            // the balance.
            const QString sale =
                QStringLiteral(
                    "exec PRO_SAVECOSTGOODSAMT '%1','c1','-1','-1','',' insert into T_L_COSTD(ID, MID, "
                    "T_L_GOODS_ID, SCRPRICE, DISCRATE, QTY, PRICE, AMT) values(''%1-1'',''%1'',''g1'',1,1,1,1,"
                    "1)',1,'',1,1,0,0,0,0,'',0,'',0")
                    .arg(bill);
            if (proxy.Execsql_D(ShopDatabase::kName, sale, answer, NewRequestId()).isEmpty())
                ++saved;
        }
    };
    std::thread first(workstation, 1);
    std::thread second(workstation, 2);
    first.join();
    second.join();
    EXPECT_EQ(failedTopUps, 0);
    EXPECT_GT(saved, 0);
    // The card starts at 50 and gains 2 × 25 = 50 from top-ups. Each saved sale takes 1, so 100
    // saved sales leave 0. With 200 sales tried, at least 100 must be refused if the balance is
    // never to go below 0.
    EXPECT_EQ(Scalar("select AMT from T_L_CLIENT where ID='c1'").toInt(), 50 + 2 * kTopUps - saved);
    EXPECT_EQ(Count("select JF from T_L_CLIENT where ID='c1'"), saved.load());
    EXPECT_EQ(Count("select count(*) from T_L_COST"), saved.load());
    EXPECT_EQ(Count("select count(*) from T_L_COSTD"), saved.load());
    EXPECT_EQ(Count("select count(distinct BILLCODE) from T_L_COST"), saved.load());
    EXPECT_EQ(Count("select count(*) from T_D_COSTCASH where CALLTYPE='SPXF'"), saved.load());
    // Stock of g1 starts with no row and drops by one unit per saved sale, so it ends at minus the
    // number of saved sales.
    EXPECT_EQ(Scalar("select QTY from T_L_STOCK where T_L_GOODS_ID='g1'").toInt(), -saved);
    // The test expects PRO_CHECKSTOCK's first result set to be empty once all sales are in.
    EXPECT_TRUE(MainConn->Direct().execute("exec PRO_CHECKSTOCK").resultSets.value(0).rows.isEmpty());
}
