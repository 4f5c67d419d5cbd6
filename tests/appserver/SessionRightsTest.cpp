// The server reads an operator's rights once and keeps his prepared
// statements across calls; a right taken away, by any road, is refused on
// the very next call, on every worker, and given back it works again.
#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "platform/sqlengine/SqlConnection.h"

#include <functional>

namespace {

// The member form's 标记为外地号码, under T_L_CLIENT_EDIT.
const QString kMarkNotLocal = QStringLiteral("update T_L_CLIENT set NOTLOCAL=1 where ID='c1'");
// More calls than the server has workers, so that each worker has read the
// rights and prepared the statement before they change.
constexpr int kCallsPerWorker = 3;

}   // namespace

class SessionRightsTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        MainConn->Direct().execute(
            "insert into T_L_CLIENT(ID, CODE, NAME) values('c1', '001', 'Ann') "
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP) values('101', 'A1', 'Nobody', "
            "PWDENCRYPT('PA'), 0), ('102', 'B2', 'Cashier', PWDENCRYPT('PB'), 0) "
            "insert into T_L_USERPRI(ID, USERID, PRI) values('r1', '102', 'T_L_CLIENT_EDIT'), "
            "('r2', '102', 'TfrmUserPri')");
    }
    // The mark on every worker; the calls that failed, with their errors.
    QStringList MarkEverywhere(Workstation &station) const
    {
        QStringList failed;
        for (int call = 0; call < Calls(); ++call)
            if (!station.Exec(kMarkNotLocal))
                failed << station.error;
        return failed;
    }
    int Calls() const { return kCallsPerWorker * Config().threads; }
};

TEST_F(SessionRightsTest, ARightTakenAwayIsRefusedOnTheVeryNextCallByEveryRoad)
{
    auto admin = LogIn("001", "306142");
    const std::function<void()> grantBack = [&] {
        ASSERT_TRUE(admin->Exec("exec PRO_SAVEUSERPRI '102','T_L_CLIENT_EDIT',''")) << admin->error.toStdString();
    };
    const struct {
        const char *road;
        std::function<void()> takeAway, giveBack;
    } roads[] = {
        {"the rights editor's save",
         [&] {
             EXPECT_TRUE(admin->Exec("exec PRO_SAVEUSERPRI '102','','T_L_CLIENT_EDIT'")) << admin->error.toStdString();
         },
         grantBack},
        {"rights pasted from an operator holding none",
         [&] { EXPECT_TRUE(admin->Exec("exec PRO_COPYUSERPRI '102','101'")) << admin->error.toStdString(); },
         grantBack},
        {"the code gone from the catalogue",
         [&] { MainConn->Direct().execute("delete from T_L_PRI where PRI='T_L_CLIENT_EDIT'"); },
         [&] {
             MainConn->Direct().execute("insert into T_L_PRI(PRI, NAME) values('T_L_CLIENT_EDIT', N'会员资料修改')");
         }},
        {"the right deleted by another connection on the file",
         [&] { MainConn->Direct().execute("delete from T_L_USERPRI where USERID='102' and PRI='T_L_CLIENT_EDIT'"); },
         grantBack},
        {"the right deleted by another program, tessvik-sql",
         [&] {
             RunInSecondProgram(home.file(QStringLiteral("Data")),
                                "delete from T_L_USERPRI where USERID='102' and PRI='T_L_CLIENT_EDIT'");
         },
         grantBack},
    };
    auto cashier = LogIn("B2", "PB");
    for (const auto &road : roads) {
        SCOPED_TRACE(road.road);
        EXPECT_EQ(MarkEverywhere(*cashier), QStringList());
        road.takeAway();
        EXPECT_FALSE(cashier->Exec(kMarkNotLocal));
        EXPECT_TRUE(cashier->error.contains(ServerProtocol::kNoRight)) << cashier->error.toStdString();
        const QStringList refused = MarkEverywhere(*cashier);
        EXPECT_EQ(refused.size(), Calls()) << refused.join('\n').toStdString();
        road.giveBack();
        EXPECT_EQ(MarkEverywhere(*cashier), QStringList());
    }
}

// The cashier's own save of his rights holds for his next call too, though
// it ran on the worker that keeps his rights.
TEST_F(SessionRightsTest, AnOperatorsOwnRightsSaveHoldsForHisNextCall)
{
    auto cashier = LogIn("B2", "PB");
    EXPECT_EQ(MarkEverywhere(*cashier), QStringList());
    ASSERT_TRUE(cashier->Exec("exec PRO_SAVEUSERPRI '102','','T_L_CLIENT_EDIT'")) << cashier->error.toStdString();
    EXPECT_FALSE(cashier->Exec(kMarkNotLocal));
    EXPECT_TRUE(cashier->error.contains(ServerProtocol::kNoRight)) << cashier->error.toStdString();
}

// A database made before the rights' version gains it when the server
// opens it, and a right taken away by another program is refused again on
// the very next call.
TEST_F(SessionRightsTest, AnOlderFileGainsTheRightsVersionWhenTheServerOpensIt)
{
    StopServer();
    QString drop;
    for (const char *table : {"T_L_USERPRI", "T_L_PRI", "T_L_EMPLOY"})
        for (const char *write : {"INSERT", "UPDATE", "DELETE"})
            drop += QStringLiteral("DROP TRIGGER %1_RIGHTS_%2;").arg(QLatin1String(table), QLatin1String(write));
    MainConn->Direct().executeNative(drop + QStringLiteral("DROP TABLE T_S_RIGHTSVERSION;"));
    StartServer(Config());
    auto cashier = LogIn("B2", "PB");
    EXPECT_EQ(MarkEverywhere(*cashier), QStringList());
    RunInSecondProgram(home.file(QStringLiteral("Data")),
                       "delete from T_L_USERPRI where USERID='102' and PRI='T_L_CLIENT_EDIT'");
    const QStringList refused = MarkEverywhere(*cashier);
    EXPECT_EQ(refused.size(), Calls()) << refused.join('\n').toStdString();
}

// A password changed by another program ends the operator's sessions, as
// one set through the server does, and leaves other operators' working; a
// password an operator sets himself through the server keeps the session
// that set it and ends his others.
TEST_F(SessionRightsTest, APasswordChangedByAnyProgramEndsTheOperatorsOtherSessions)
{
    auto cashier = LogIn("B2", "PB");
    auto cashierElsewhere = LogIn("B2", "PB");
    auto other = LogIn("A1", "PA");
    ASSERT_TRUE(cashier->Served());
    ASSERT_TRUE(cashierElsewhere->Served());
    RunInSecondProgram(home.file(QStringLiteral("Data")),
                       "update T_L_EMPLOY set PASSWORD=PWDENCRYPT('PC') where ID='102'");
    EXPECT_FALSE(cashier->Served());
    EXPECT_FALSE(cashierElsewhere->Served());
    EXPECT_TRUE(other->Served());

    auto again = LogIn("B2", "PC");
    auto againElsewhere = LogIn("B2", "PC");
    ASSERT_TRUE(again->Exec("exec PRO_SETPASSWORD '102', 'PC', 'PD'")) << again->error.toStdString();
    EXPECT_TRUE(again->Served());
    EXPECT_FALSE(againElsewhere->Served());
    EXPECT_TRUE(other->Served());
}
