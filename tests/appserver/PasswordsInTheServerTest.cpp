// Passwords stay in the server: a session reads every stored hash as NULL
// and compares none itself (PWDCOMPARE is refused); the database's operator
// check answers match or not; failed checks of one operator slow the
// answers of his next failed ones. A refusal carries its kind as a code, and staff read its words alone.
#include "ServerFixture.h"

#include "core/data/Globals.h"
#include "core/data/OperatorLogin.h"
#include "core/data/ServerProtocol.h"
#include "database/ShopDatabase.h"
#include "platform/base/CheckPace.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

class PasswordsInTheServerTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        MainConn->Direct().execute(
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values "
            "('105', 'CA', N'收银', PWDENCRYPT('PC'), 0, '-1'), ('106', 'ST', N'停用', PWDENCRYPT('PS'), 1, '-1') "
            "insert into T_L_CLIENTLEVEL(ID, CODE, NAME) values('lv', 'L1', N'金卡') "
            "insert into T_L_CLIENT(ID, CODE, NAME, T_L_CLIENTLEVEL_ID) values('m1', 'M1', N'会员', 'lv') "
            "update T_L_CLIENT set PASSWORD='Mp' where ID='m1'");
    }

    // The one value a workstation's query gives (its column N), or the error.
    static QString ReadValue(Workstation &station, const QString &sql)
    {
        if (!station.db.DBSQL(sql, station.error))
            return QStringLiteral("error: ") + station.error;
        return station.db.IsNotNull() ? station.db.GetDS()->FieldByName(QStringLiteral("N")).AsString() : QString();
    }
    // Whether the database's check says the password matches.
    static bool Checked(Workstation &station, const QString &checkSql)
    {
        EXPECT_TRUE(station.db.DBSQL(checkSql, station.error)) << station.error.toStdString();
        return station.db.IsNotNull() && station.db.GetDS()->FieldByName(QStringLiteral("MATCHED")).AsInteger() == 1;
    }
};

}   // namespace

TEST_F(PasswordsInTheServerTest, ASessionReadsEveryStoredPasswordAsNullAndComparesNone)
{
    const struct {
        const char *what;
        const char *sql;
        const char *gives;
    } reads[] = {
        {"operators' hashes", "select count(*) as N from T_L_EMPLOY where PASSWORD is not null", "0"},
        {"members' hashes", "select count(*) as N from T_L_CLIENT where PASSWORD is not null", "0"},
        {"the administrator's row, read whole", "select * , CODE as N from T_L_EMPLOY where CODE='001'", "001"},
        {"a hash through a derived table",
         "select max(P) as N from (select PASSWORD as P from T_L_EMPLOY union all select PASSWORD from T_L_CLIENT) X",
         ""},
        {"a hash by its length", "select max(len(PASSWORD)) as N from T_L_EMPLOY", ""},
    };
    for (const auto &[code, password] : {std::pair{"CA", "PC"}, std::pair{"001", "306142"}}) {
        const auto station = LogIn(QString::fromLatin1(code), QString::fromLatin1(password));
        for (const auto &r : reads)
            EXPECT_EQ(ReadValue(*station, QString::fromLatin1(r.sql)), QString::fromLatin1(r.gives))
                << code << ": " << r.what;
        ASSERT_TRUE(station->db.DBSQL("select * from T_L_EMPLOY where CODE='001'", station->error));
        EXPECT_TRUE(station->db.GetDS()->FieldByName("PASSWORD").IsNull()) << code;
        EXPECT_EQ(station->db.GetDS()->FieldByName("ID").AsString(), "-1") << code;
        for (const char *compare : {"select PWDCOMPARE('306142', 'pbkdf2-sha256$1$AA$AA') as N",
                                    "select count(*) as N from T_L_EMPLOY where pwdcompare('306142', PASSWORD)=1"})
            EXPECT_TRUE(ReadValue(*station, QString::fromLatin1(compare)).startsWith("error: ")) << code << compare;
    }
    // Stored as ever, and the database's own trigger hashed the member's.
    EXPECT_TRUE(Scalar("select PASSWORD from T_L_EMPLOY where CODE='001'").startsWith("pbkdf2-sha256$"));
    EXPECT_TRUE(Scalar("select PASSWORD from T_L_CLIENT where ID='m1'").startsWith("pbkdf2-sha256$"));
}

TEST_F(PasswordsInTheServerTest, TheDatabasesChecksAnswerMatchOrNot)
{
    const auto station = LogIn(QStringLiteral("CA"), QStringLiteral("PC"));
    const struct {
        const char *what;
        QString sql;
        bool matches;
    } checks[] = {
        {"the administrator's by ID", OperatorIdCheckSql("-1", "306142"), true},
        {"a wrong one", OperatorIdCheckSql("-1", "306143"), false},
        {"by code, letter case and trailing blanks aside", OperatorCodeCheckSql("CA", "pc  "), true},
        {"an empty one", OperatorCodeCheckSql("CA", ""), false},
        {"a blank one", OperatorCodeCheckSql("CA", "   "), false},
        {"an unknown code", OperatorCodeCheckSql("NOBODY", "PC"), false},
        {"a stopped operator's right one", OperatorCodeCheckSql("ST", "PS"), false},
        {"a quote in it", OperatorCodeCheckSql("CA", "' or ''='"), false},
        {"a member's right one", QStringLiteral("exec PRO_CHECKCLIENTPASS 'm1', 'mp'"), true},
        {"a member's wrong one", QStringLiteral("exec PRO_CHECKCLIENTPASS 'm1', 'mq'"), false},
    };
    for (const auto &c : checks)
        EXPECT_EQ(Checked(*station, c.sql), c.matches) << c.what;
}

// Each failure of one operator lengthens the wait for the answer of his
// next failed check, whether it came by a login or by a session's check of
// the database: the third waits at least the operator's cap; a right one is
// answered at once.
TEST_F(PasswordsInTheServerTest, FailedChecksOfOneOperatorSlowHisNextOnes)
{
    const auto station = LogIn(QStringLiteral("001"), QStringLiteral("306142"));
    const auto login = [this](const char *password) {
        return RawPost(port, "/login", ServerProtocol::PackFields({ShopDatabase::kName, "CA", password})).status;
    };
    EXPECT_EQ(login("wrong1"), 401);
    EXPECT_FALSE(Checked(*station, OperatorCodeCheckSql("CA", "wrong2")));
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(login("wrong3"), 401);
    EXPECT_GE(waited.elapsed(), CheckPace::kSubjectCap.count());
    EXPECT_EQ(login("PC"), 200);
}

TEST_F(PasswordsInTheServerTest, EachRefusalCarriesItsCodeAndStaffReadItsWordsAlone)
{
    MainConn->Direct().execute("insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT) values('ct', N'券', 5, 5)");
    const auto cashier = LogIn(QStringLiteral("CA"), QStringLiteral("PC"));
    const auto administrator = LogIn(QStringLiteral("001"), QStringLiteral("306142"));
    const struct {
        const char *what;
        Workstation *station;
        const char *sql;
        RefusalKind refusal;
        const char *words;
    } cases[] = {
        {"a table without the right", cashier.get(), "update T_L_COUPON_TYPE set AMT=50 where ID='ct'",
         RefusalKind::NoRight, "您无权限执行此操作！"},
        {"a routine without the right", cashier.get(), "exec PRO_SAVEUSERPRI '105', 'TfrmUserPri', ''",
         RefusalKind::NoRight, "您无权限执行此操作！"},
        {"a bill under another operator", administrator.get(),
         "exec PRO_SAVEJFDH 'x1','m1','-1','105',' insert into T_L_COSTJFD(ID, MID, T_L_GOODS_ID, DHJF, QTY, JF) "
         "values(''l1'',''x1'',''g'',1,1,1)',1,''",
         RefusalKind::OtherOperator, "操作员与登录用户不符！"},
        {"a level its members hold", administrator.get(), "delete from T_L_CLIENTLEVEL where ID='lv'",
         RefusalKind::HeldRow, "数据有已被使用，不能删除！"},
        {"the head shop", administrator.get(), "delete from T_L_SHOP where ID='-1'", RefusalKind::SystemRow,
         "系统默认数据不允许删除！"},
        {"the administrator", administrator.get(), "exec PRO_DELETEEMPLOY '-1'", RefusalKind::SystemRow,
         "系统默认数据不允许删除！"},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(c.station->Exec(QString::fromUtf8(c.sql))) << c.what;
        EXPECT_EQ(RefusalOf(c.station->error), c.refusal) << c.what << ": " << c.station->error.toStdString();
        EXPECT_EQ(ServerProtocol::StaffText(c.station->error), QString::fromUtf8(c.words)) << c.what;
    }
    EXPECT_EQ(Scalar("select AMT from T_L_COUPON_TYPE where ID='ct'").toDouble(), 5.0);
    EXPECT_EQ(Count("select count(*) from T_L_CLIENTLEVEL where ID='lv'"), 1);
    // A procedure's own message is read without its prefix; an engine
    // failure, which names tables, gives staff nothing to read.
    EXPECT_FALSE(cashier->Exec("exec PRO_SETPASSWORD '105', 'wrong', 'new1'"));
    EXPECT_EQ(ServerProtocol::StaffText(cashier->error), "旧密码不正确，请重新输入！");
    EXPECT_FALSE(cashier->Exec("update NO_SUCH_TABLE set X=1"));
    EXPECT_EQ(ServerProtocol::StaffText(cashier->error), "");
}

// The engine's own code and text of a failed login and of a failed session
// check reach the log; the password does not.
TEST_F(PasswordsInTheServerTest, ALoginThatFailsInTheEngineSaysWhyInTheLog)
{
    const QByteArray token = RawLogin(port);
    MainConn->Direct().executeNative("ALTER TABLE T_L_EMPLOY RENAME TO T_L_EMPLOY_AWAY");
    EXPECT_EQ(RawPost(port, "/login", ServerProtocol::PackFields({ShopDatabase::kName, "CA", "Secret-PC"})).status,
              503);
    EXPECT_EQ(
        RawPost(port, "/method/GetData_D", ServerProtocol::PackFields({ShopDatabase::kName, "select 1 as N"}), token)
            .status,
        503);
    MainConn->Direct().executeNative("ALTER TABLE T_L_EMPLOY_AWAY RENAME TO T_L_EMPLOY");
    const QString log = home.readText("Server.log");
    EXPECT_TRUE(log.contains(QRegularExpression("login db=PV_TESSVIK failed: engine error \\d+: .*T_L_EMPLOY")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QRegularExpression("session check db=PV_TESSVIK failed: engine error \\d+: .*T_L_EMPLOY")))
        << log.toStdString();
    EXPECT_FALSE(log.contains("Secret-PC"));
    EXPECT_EQ(RawPost(port, "/login", ServerProtocol::PackFields({ShopDatabase::kName, "CA", "PC"})).status, 200);
}
