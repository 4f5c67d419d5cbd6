// Two sessions of the real tessvik-server spending one count balance and
// topping up another at once; a count opening reaching the balance spent.
#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "database/ShopDatabase.h"
#include "members/OpeningBalances.h"
#include "platform/sqlengine/SqlConnection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST_F(AppServerTest, TwoServerSessionsTakeExactlyTheCountsABalanceHeldAndAddEveryTopUp)
{
    constexpr int kCallsEach = 20;
    // Client c1 starts with 10 washes (g1). The massage package r2 of g2 adds 5 times for 12.5 per
    // top-up.
    MainConn->Direct().execute(QStringLiteral(
        "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('c1', 'C1', 'Ann', 0, 0) "
        "insert into T_L_GOODS_JC(ID, CODE, NAME) values('g1', 'XC', 'wash'), ('g2', 'AM', 'massage') "
        "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, AMT, NUMBER) values('r2', 'g2', 'five', 12.5, 5) "
        "insert into T_L_JC_LAST(ID, T_L_CLIENT_ID, T_L_GOODS_JC_ID, TIMES) values('j1', 'c1', 'g1', 10)"));
    StopServer();   // the folder is held by one server at a time
    // Port 0 lets the server pick a free port; Start returns it, and 0 means the server did not
    // start.
    ServerProcess process(home.file("Data"), 0);
    const int serverPort = process.Start();
    ASSERT_NE(serverPort, 0);
    std::atomic<int> spent = 0;
    std::atomic<int> toppedUp = 0;
    // Each thread logs in on its own token. Call ids such as "s1-3" are unique per thread and
    // iteration, and each post carries its own key, for example "count-s1-3-a" for that spend.
    const auto session = [&](int workstation) {
        const QByteArray token = RawLogin(serverPort);
        for (int i = 0; i < kCallsEach; ++i) {
            const QString id = QStringLiteral("s%1-%2").arg(workstation).arg(i);
            const QString spend = QStringLiteral("exec PRO_SAVECOSTJC '%1a','c1','-1','-1','','g1',1,''").arg(id);
            const QString topUp = QStringLiteral("exec PRO_SAVECHARGEJC '%1b','c1','-1','-1','g2','r2',12.5,1,5,'',"
                                                 "12.5,0,0,12.5,0,'',0,'',0")
                                      .arg(id);
            for (const QString &sql : {spend, topUp}) {
                const RawAnswer answer = RawPost(serverPort, QStringLiteral("/method/Execsql_D"),
                                                 ServerProtocol::PackFields({ShopDatabase::kName, sql.toUtf8()}), token,
                                                 "count-" + id.toUtf8() + (sql == spend ? "-a" : "-b"));
                // Only HTTP 200 with an empty error field counts as done; a refused spend is not
                // counted.
                if (answer.status == 200 && answer.fields.value(0).isEmpty())
                    ++(sql == spend ? spent : toppedUp);
            }
        }
    };
    std::thread first(session, 1);
    std::thread second(session, 2);
    first.join();
    second.join();
    // 40 spends meet a balance of 10, so exactly 10 may pass. All 40 top-ups pass and leave g2 at
    // 5 × 40 = 200 times.
    EXPECT_EQ(spent, 10);
    EXPECT_EQ(toppedUp, 2 * kCallsEach);
    // g1 ends at 0, not below it, and each successful spend wrote one consumption detail row.
    EXPECT_EQ(Scalar(QStringLiteral("select TIMES from T_L_JC_LAST where ID='j1'")), QStringLiteral("0"));
    EXPECT_EQ(Scalar(QStringLiteral("select TIMES from T_L_JC_LAST where T_L_GOODS_JC_ID='g2'")),
              QString::number(5 * 2 * kCallsEach));
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COSTJCD")), 10);
}

namespace {

// Shop s1, client c1 and wash goods g1. Cashier 101 holds only TfrmF_CostJC, while opener 102 also
// holds TfrmF_Start.
class CountOpeningServerTest : public ServerProcessTest {
protected:
    void SetUp() override
    {
        ServerProcessTest::SetUp();
        MainConn->Direct().execute(QStringLiteral(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'one') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('c1', '8004', 'Ann', 0, 0) "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('g1', 'XC', N'洗车') "
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values('101', 'A1', 'Cashier', "
            "PWDENCRYPT('PA'), 0, 's1'), ('102', 'B2', 'Opener', PWDENCRYPT('PB'), 0, 's1') "
            "insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), '101', 'TfrmF_CostJC'), "
            "(newid(), '102', 'TfrmF_Start'), (newid(), '102', 'TfrmF_CostJC')"));
    }
};

}   // namespace

// 会员计次商品期初 through the real server: an operator without the
// screen's right moves nothing; one holding it opens 5 washes, which 会员计次消费
// then offers and spends; the list's delete of the opening gives nothing back.
TEST_F(CountOpeningServerTest, ACountOpeningReachesTheBalanceThatCountConsumptionSpends)
{
    const auto balance = [this] {
        // RowsText gives each row as its fields joined by spaces, followed by " | ", so "g1 5 | "
        // is a single g1 row with 5 times.
        return RowsText(QStringLiteral("select T_L_GOODS_JC_ID, TIMES from T_L_JC_LAST where T_L_CLIENT_ID='c1'"));
    };
    // AppInfo's shop and user are set to the operator each LogIn is for, just before that LogIn.
    AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("s1"));
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("101"));
    auto cashier = LogIn("A1", "PA");
    // Without TfrmF_Start the opening is refused with kNoRight, and neither the balance nor the
    // opening table is touched.
    EXPECT_FALSE(cashier->Exec(WholeOpeningBatch(OpeningKind::Count, "c1", "g1", 5)));
    EXPECT_TRUE(cashier->error.contains(ServerProtocol::kNoRight)) << cashier->error.toStdString();
    EXPECT_EQ(balance(), QString());
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_STARTJC")), 0);

    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("102"));
    auto opener = LogIn("B2", "PB");
    ASSERT_TRUE(opener->Exec(WholeOpeningBatch(OpeningKind::Count, "c1", "g1", 5))) << opener->error.toStdString();
    EXPECT_EQ(balance(), QStringLiteral("g1 5 | "));

    // The count-consumption listing now offers g1 for c1.
    ASSERT_TRUE(opener->db.DBSQL(QStringLiteral("exec PRO_GETGOODSJCTIMES 'c1','',''"), opener->error))
        << opener->error.toStdString();
    EXPECT_EQ(opener->db.GetDS()->FieldByName(QStringLiteral("T_L_GOODS_JC_NAME")).AsString(), QStringLiteral("洗车"));
    // Spending 2 of the 5 washes leaves 3.
    EXPECT_TRUE(cashier->Exec(QStringLiteral("exec PRO_SAVECOSTJC 'x1','c1','s1','101','','g1',2,''")))
        << cashier->error.toStdString();
    EXPECT_EQ(balance(), QStringLiteral("g1 3 | "));

    // Deleting the opening removes its T_L_STARTJC row but leaves the 3 washes the balance still
    // holds.
    ASSERT_TRUE(opener->Exec(OpeningDeleteSql(
        OpeningKind::Count, Scalar(QStringLiteral("select ID from T_L_STARTJC where T_L_CLIENT_ID='c1'")))))
        << opener->error.toStdString();
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_STARTJC")), 0);
    EXPECT_EQ(balance(), QStringLiteral("g1 3 | "));
}
