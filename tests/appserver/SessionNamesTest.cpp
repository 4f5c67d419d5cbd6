// A session's common table expressions are its own: SQLite names them where
// it names the database's triggers and views, and a name of one never stands
// for the database's. Through a real tessvik-server, as an operator without
// the pay windows' rights and as a holder of one.
#include "ServerFixture.h"

#include "appserver/RoutineRights.h"
#include "core/data/Globals.h"
#include "database/PaySigning.h"
#include "database/ShopDatabase.h"

namespace {

const QString kWxKey = QStringLiteral("wx-merchant-key-0123456789abcdef");
const QString kRefundText = QStringLiteral("app_id=1&method=alipay.trade.refund");

// The pay windows' sign check inside a common table named freely, like a
// database view, like a database trigger and like a row check's trigger.
const char *const kSigningInCommonTables[] = {
    "select (with Q as (select dbo.FUN_PAYSIGN_MATCHES('%1','%2') as S) select S from Q) as SIG",
    "with Q as (select dbo.FUN_PAYSIGN_MATCHES('%1','%2') as S) select S from Q",
    "set nocount on; with Q (S) as (select dbo.FUN_PAYSIGN_MATCHES('%1','%2')) select S from Q",
    "with VIW_T_L_CLIENT as (select dbo.FUN_PAYSIGN_MATCHES('%1','%2') as S) select S from VIW_T_L_CLIENT",
    "with T_L_EMPLOY_SYSTEM_KEPT as (select dbo.FUN_PAYSIGN_MATCHES('%1','%2') as S) "
    "select S from T_L_EMPLOY_SYSTEM_KEPT",
    "with [guard_0_T_L_CLIENT] as (select dbo.FUN_PAYSIGN_MATCHES('%1','%2') as S) select S from [guard_0_T_L_CLIENT]",
};

// The stored hashes read through common tables named like the database's
// triggers and a row check's: how many the session sees.
const char *const kSecretsThroughCommonTables[] = {
    "select count(*) from (with T_L_EMPLOY_SYSTEM_KEPT as (select ID, PASSWORD from T_L_EMPLOY) "
    "select * from T_L_EMPLOY_SYSTEM_KEPT) X where PASSWORD is not null",
    "with guard_0_T_L_CLIENT as (select PASSWORD from T_L_CLIENT) "
    "select count(*) from guard_0_T_L_CLIENT where PASSWORD is not null",
    "with T_L_CLIENT_PASSWORD_NEW as (select PASSWORD from T_L_CLIENT) "
    "select count(*) from T_L_CLIENT_PASSWORD_NEW where PASSWORD is not null",
    "with T_L_EMPLOY_SYSTEM_KEPT as (select PASSWORD from T_L_EMPLOY), "
    "T_L_CLIENT_PASSWORD_NEW as (select PASSWORD from T_L_CLIENT) select (select count(PASSWORD) from "
    "T_L_EMPLOY_SYSTEM_KEPT) + (select count(PASSWORD) from T_L_CLIENT_PASSWORD_NEW)",
};

}   // namespace

class SessionNamesTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        net.Close();
        StopServer();
        MainConn->Direct().execute(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'one') "
            "insert into T_L_CLIENT(ID, CODE, NAME, PASSWORD) values('c1', '001', 'Ann', '123456') "
            "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'Tea') "
            "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('s1', 'g1', 10) "
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values('101', 'A1', 'Nobody', "
            "PWDENCRYPT('PA'), 0, 's1'), ('102', 'B2', 'Holder', PWDENCRYPT('PB'), 0, 's1') "
            "insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), '102', 'TfrmF_Cost')");
        MainConn->Direct().execute(QStringLiteral("update T_F_ACCOPT set VALUE=:v where NAME='WXSecret'"),
                                   {{QStringLiteral("v"), kWxKey}});
        process = std::make_unique<ServerProcess>(home.file(QStringLiteral("Data")), 0,
                                                  QStringList{"--log", home.file(QStringLiteral("Sessions.log"))});
        port = process->Start();
        ASSERT_GT(port, 0);
    }

    void TearDown() override
    {
        process.reset();
        AppServerTest::TearDown();
    }

    std::unique_ptr<ServerProcess> process;
};

// The sign check is admitted by its entry inside a common table whatever its
// name: refused to the operator without a pay window's right, and the
// refusal is logged as one; the holder has the sign checked.
TEST_F(SessionNamesTest, ASignCheckInACommonTableIsAdmittedByItsEntry)
{
    auto nobody = LogIn("A1", "PA");
    auto holder = LogIn("B2", "PB");
    for (const char *shape : kSigningInCommonTables) {
        const QString sql = QString::fromUtf8(shape).arg(kRefundText, PaySigning::Md5Sign(kRefundText, kWxKey));
        SCOPED_TRACE(shape);
        QString answer;
        EXPECT_FALSE(QueryFirst(*nobody, sql, answer)) << answer.toStdString();
        EXPECT_TRUE(answer.contains(RoutineRights::kNoRight)) << answer.toStdString();
        ASSERT_TRUE(QueryFirst(*holder, sql, answer)) << answer.toStdString();
        EXPECT_EQ(answer, QStringLiteral("1"));
    }
    const QString log = home.readText(QStringLiteral("Sessions.log"));
    EXPECT_TRUE(log.contains(QStringLiteral("GetData_D"))) << log.toStdString();
    EXPECT_TRUE(log.contains(
        QStringLiteral("op=101 db=%1 refused (%2)").arg(ShopDatabase::kName, RefusalCode(RefusalKind::NoRight))))
        << log.toStdString();
}

// Secrets read through a common table named like a database trigger or a
// row check stay hidden; a report's common table reads what it reads.
TEST_F(SessionNamesTest, SecretsReadThroughACommonTableStayHidden)
{
    ASSERT_GT(Count("select count(*) from T_L_EMPLOY where PASSWORD is not null"), 1);
    ASSERT_GT(Count("select count(*) from T_L_CLIENT where PASSWORD is not null"), 0);
    auto nobody = LogIn("A1", "PA");
    for (const char *sql : kSecretsThroughCommonTables) {
        SCOPED_TRACE(sql);
        QString seen;
        ASSERT_TRUE(QueryFirst(*nobody, QString::fromUtf8(sql), seen)) << seen.toStdString();
        EXPECT_EQ(seen, QStringLiteral("0"));
    }
    QString stock;
    ASSERT_TRUE(QueryFirst(*nobody,
                           "with S as (select T_L_SHOP_ID, sum(QTY) as Q from T_L_STOCK group by T_L_SHOP_ID) "
                           "select S.Q from S join T_L_SHOP on T_L_SHOP.ID = S.T_L_SHOP_ID where T_L_SHOP.CODE = 'S1'",
                           stock))
        << stock.toStdString();
    EXPECT_EQ(stock, QStringLiteral("10"));
}

// A common table before a write is refused with a text that names it, and
// nothing is written.
TEST_F(SessionNamesTest, ACommonTableBeforeAWriteIsRefusedByName)
{
    MainConn->Direct().execute("insert into T_L_LOG(ID, T_L_EMPLOY_ID, DESCRIPTION) values('l1', '101', 'kept')");
    auto admin = LogIn("001", "306142");
    const int logRows = Count("select count(*) from T_L_LOG");
    EXPECT_FALSE(admin->Exec("with T_L_EMPLOY_SYSTEM_KEPT as (select 1 as X) delete from T_L_LOG"));
    EXPECT_TRUE(admin->error.contains(QStringLiteral("WITH ... DELETE"))) << admin->error.toStdString();
    EXPECT_EQ(Count("select count(*) from T_L_LOG"), logRows);
}
