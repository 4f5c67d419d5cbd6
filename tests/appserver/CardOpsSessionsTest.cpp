// Two workstations' sessions of a real tessvik-server at once, each on its
// own thread: transfers both ways among three members near zero, balance
// adjustments and two replacements to one new number. Afterwards each
// balance is its start plus its saved records, none is negative, the total
// moved only by the accepted adjustments, and one replacement won.
#include "ServerFixture.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"

#include <thread>

namespace {

class CardOpsSessionsTest : public ServerProcessTest {
protected:
    void SetUp() override
    {
        ServerProcessTest::SetUp();
        MainConn->Direct().execute(
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT) values('c1', '001', 'Ann', 2), ('c2', '002', 'Bea', 2), "
            "('c3', '003', 'Cai', 2)");
    }
    // One workstation's run: transfers around the ring, an adjustment of
    // the first member by the value it read, and a replacement.
    void Workstation(int number, const QString &replaced, const QString &oldCode, bool *replacedWon)
    {
        DBConnection connection;
        SetNetworkParams(connection);
        connection.Open();
        DBPkg db;
        db.SetConn(&connection);
        QString error;
        const QStringList ring = number == 1 ? QStringList{"c1", "c2", "c3"} : QStringList{"c3", "c2", "c1"};
        for (int i = 0; i < 12; ++i) {
            db.doSQL(QStringLiteral("exec PRO_SAVEMOVEAMT 's%1-%2','%3','-1','-1',1.5,'%4',''")
                         .arg(number)
                         .arg(i)
                         .arg(ring.at(i % 3), ring.at((i + 1) % 3)),
                     error);
            if (i % 4 == 0 && db.DBSQL(QStringLiteral("select AMT from T_L_CLIENT where ID='c2'"), error)) {
                const double current = db.GetDS()->FieldByName(QStringLiteral("AMT")).AsFloat();
                db.doSQL(QStringLiteral("exec PRO_SAVECHANGEAMT 'a%1-%2','c2','-1','-1',%3,%4,1,''")
                             .arg(number)
                             .arg(i)
                             .arg(current)
                             .arg(current + 1),
                         error);
            }
        }
        *replacedWon = db.doSQL(QStringLiteral("exec PRO_SAVECHANGERECORD 'r%1','%2','-1','-1','%3','NEWCARD',0,''")
                                    .arg(number)
                                    .arg(replaced, oldCode),
                                error);
        connection.Close();
    }
};

}   // namespace

TEST_F(CardOpsSessionsTest, TwoSessionsMovingAdjustingAndReplacingKeepEveryBalanceExact)
{
    bool firstWon = false;
    bool secondWon = false;
    std::thread first([&] { Workstation(1, "c1", "001", &firstWon); });
    std::thread second([&] { Workstation(2, "c3", "003", &secondWon); });
    first.join();
    second.join();
    EXPECT_GT(Count("select count(*) from T_L_MOVEAMT"), 0);
    EXPECT_GT(Count("select count(*) from T_L_CHANGEAMT"), 0);
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where AMT<0"), 0);
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT C where ID in ('c1','c2','c3') and C.AMT<>2 - (select "
                    "isnull(sum(AMT),0) from T_L_MOVEAMT where T_L_CLIENT_ID=C.ID) + (select isnull(sum(AMT),0) from "
                    "T_L_MOVEAMT where T_L_CLIENT_ID2=C.ID) + (select isnull(sum(AMT),0) from T_L_CHANGEAMT where "
                    "T_L_CLIENT_ID=C.ID)"),
              0);
    EXPECT_EQ(Scalar("select sum(AMT) - (select isnull(sum(AMT),0) from T_L_CHANGEAMT) from T_L_CLIENT where ID in "
                     "('c1','c2','c3')"),
              "6");
    EXPECT_EQ(int(firstWon) + int(secondWon), 1);
    EXPECT_EQ(Count("select count(*) from T_L_CLIENT where CODE='NEWCARD'"), 1);
}
