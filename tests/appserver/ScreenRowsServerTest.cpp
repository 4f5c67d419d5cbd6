// Each right opens its screen's rows and no more, through a real
// tessvik-server, as operators holding exactly one screen's rights: the call
// window's caller, the member form's columns, 系统参数设置's one dictionary
// row, a count goods' rules, the Pavlen refund, log lines, held sales' lines,
// the SMS log, and the delete rule's members holding money, points or a
// deposit. Each refusal changes nothing; each twin saves.
#include "ServerFixture.h"

#include "admin/SettingsRules.h"
#include "core/data/ServerProtocol.h"
#include "members/CardOperations.h"
#include "platform/base/ErrorKind.h"
#include "screens/ListQuery.h"
#include "screens/RecordChecks.h"

#include <gtest/gtest.h>

namespace {

// Code and password alike; each holds one screen's rights.
const QMap<QString, QStringList> kOperators{
    {"NONE", {}},
    {"FORM", {"T_L_CLIENT", "T_L_CLIENT_EDIT"}},
    {"BACK", {"TfrmF_T_L_BACK"}},
    {"SYSSET", {"TfrmF_SysSet"}},
    {"JCDEL", {"T_L_GOODS_JC", "T_L_GOODS_JC_DELETE"}},
    {"CASHIER", {"TfrmF_Cost", "TfrmF_FastCost", "TfrmF_Charge"}},
    {"REFUND", {"TfrmF_RPT_PavlenPay", "RPT_PAVLENPAY_DETAIL", "RPT_PAVLENPAY_DETAIL_DELETE"}},
    {"SMSLOG", {"TfrmF_SmsLog"}},
    {"MEMBERDEL", {"T_L_CLIENT", "T_L_CLIENT_DELETE"}},
};

struct Case {
    const char *what;
    const char *code;   // the operator
    QString sql;   // sent through the server
    QString probe;   // read beside the server: changes when saved, stays when refused
    bool saved;
};

}   // namespace

class ScreenRowsServerTest : public ServerProcessTest {
protected:
    void SetUp() override
    {
        ServerProcessTest::SetUp();
        QString sql = QStringLiteral(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s2', 'S2', N'分店') "
            "insert into T_L_CLIENTLEVEL(ID, NAME) values('lv', 'gold'), ('half', N'五折') "
            "insert into T_L_CLIENT(ID, CODE, CARDBACKNO, MOBILE, NAME, T_L_CLIENTLEVEL_ID, T_L_SHOP_ID) "
            "values('c1', '001', 'B001', '13900000001', 'Ann', 'lv', '-1') "
            "insert into T_L_CLIENT(ID, CODE, NAME, YAJIN, AMT, JF) values('m-deposit', 'D1', N'押金', 50, 0, 0), "
            "('m-balance', 'D2', N'余额', 0, 990, 0), ('m-points', 'D3', N'积分', 0, 0, 7), "
            "('m-none', 'D4', N'无', 0, 0, 0) "
            "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', N'茶') "
            "insert into T_L_GOODS_JC(ID, CODE, NAME) values('j1', 'J1', N'洗车'), ('j2', 'J2', N'按摩') "
            "insert into T_L_GOODS_JC_DETAIL(ID, MID, NAME, NUMBER) values('j1-d', 'j1', 'five', 5), "
            "('j2-d', 'j2', 'ten', 10) "
            "insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER) values('h1', 'c1', '-1', '-1'), "
            "('h2', 'c1', 's2', '-1') "
            "insert into T_L_SMSLOG(ID, MOBILE, CONTENT, CREATEUSER) values(1, '139', 'own', 'NONE'), "
            "(2, '139', 'other', 'SMSLOG'), (3, '139', 'nobody', NULL) "
            "update T_DD_COL_TABLE set ISNOTREPEAT=0 where MOD='T_L_CLIENT' and COL='MOBILE' ");
        for (auto it = kOperators.cbegin(); it != kOperators.cend(); ++it) {
            sql += QStringLiteral("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values('%1', "
                                  "'%1', '%1', PWDENCRYPT('%1'), 0, '-1') ")
                       .arg(it.key());
            for (const QString &right : it.value())
                sql += QStringLiteral("insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), '%1', '%2') ")
                           .arg(it.key(), right);
        }
        MainConn->Direct().execute(sql);
    }

    void Run(const QList<Case> &cases)
    {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            auto station = LogIn(QLatin1String(c.code), QLatin1String(c.code));
            const std::string before = Stored(c.probe).toStdString();
            EXPECT_EQ(station->Exec(c.sql), c.saved) << station->error.toStdString();
            if (c.saved)
                EXPECT_NE(Stored(c.probe).toStdString(), before);
            else
                EXPECT_EQ(Stored(c.probe).toStdString(), before);
        }
    }
};

// The call window saves a caller's details for every operator, never the
// walk-in member's nor, on a stored member, what the card input finds him
// by, his level, type or shop: those the member form saves, and BBACK only
// 退卡. A new caller takes no card key another member holds as any of the
// three.
TEST_F(ScreenRowsServerTest, TheCallWindowSavesItsCallerAndTheMemberFormTheRest)
{
    const auto newCaller = [](const QString &column, const QString &id, const QString &key) {
        return QStringLiteral("insert into T_L_CLIENT(ID, %1, NAME, CREATEUSER) values('%2', '%3', N'来电', 'NONE')")
            .arg(column, id, key);
    };
    const QString caller = QStringLiteral("select count(*) from T_L_CLIENT");
    Run({
        {"a stored caller's address", "NONE", "update T_L_CLIENT set ADDRESS=N'来电路' where ID='c1'",
         "select ADDRESS from T_L_CLIENT where ID='c1'", true},
        {"a stored caller's level", "NONE", "update T_L_CLIENT set T_L_CLIENTLEVEL_ID='half' where ID='c1'",
         "select T_L_CLIENTLEVEL_ID from T_L_CLIENT where ID='c1'", false},
        {"a stored caller's card number", "NONE", "update T_L_CLIENT set CODE='009' where ID='c1'",
         "select CODE from T_L_CLIENT where ID='c1'", false},
        {"a stored caller's mobile", "NONE", "update T_L_CLIENT set MOBILE='13800000000' where ID='c1'",
         "select MOBILE from T_L_CLIENT where ID='c1'", false},
        {"a stored caller's shop", "NONE", "update T_L_CLIENT set T_L_SHOP_ID='s2' where ID='c1'",
         "select T_L_SHOP_ID from T_L_CLIENT where ID='c1'", false},
        {"the walk-in member renamed", "NONE", "update T_L_CLIENT set NAME=N'改名' where ID='-1'",
         "select NAME from T_L_CLIENT where ID='-1'", false},
        {"a new caller's card number is a member's mobile", "NONE", newCaller("CODE", "n1", " 13900000001 "), caller,
         false},
        {"a new caller's back number is a member's card number", "NONE", newCaller("CARDBACKNO", "n2", "001"), caller,
         false},
        {"a new caller's mobile is a member's back number", "NONE", newCaller("MOBILE", "n3", "b001"), caller, false},
        {"a new caller with card keys of his own", "NONE", newCaller("MOBILE", "n4", "13700000000"), caller, true},
        {"the level by the member form", "FORM", "update T_L_CLIENT set T_L_CLIENTLEVEL_ID='half' where ID='c1'",
         "select T_L_CLIENTLEVEL_ID from T_L_CLIENT where ID='c1'", true},
        {"the salesman by the member form", "FORM", "update T_L_CLIENT set T_L_YEWUYUAN_ID='FORM' where ID='c1'",
         "select T_L_YEWUYUAN_ID from T_L_CLIENT where ID='c1'", true},
        {"the walk-in member renamed by the member form", "FORM", "update T_L_CLIENT set NAME=N'散客2' where ID='-1'",
         "select NAME from T_L_CLIENT where ID='-1'", true},
        {"a card returned without 退卡", "FORM", "update T_L_CLIENT set BBACK=1 where ID='c1'",
         "select isnull(BBACK, 0) from T_L_CLIENT where ID='c1'", false},
        {"a WeChat binding", "FORM", "update T_L_CLIENT set OPENID='wx' where ID='c1'",
         "select isnull(OPENID, '') from T_L_CLIENT where ID='c1'", false},
        {"a card returned by 退卡", "BACK",
         ReturnCardSql({"rb1", "c1", "-1", "BACK"}, Currency(), Currency(), QString()),
         "select isnull(BBACK, 0) from T_L_CLIENT where ID='c1'", true},
    });
}

// A new caller whose card key another member holds is told the number is
// taken, in the words the call window shows after its own failure text, not
// that a right is missing.
TEST_F(ScreenRowsServerTest, ANewCallersTakenNumberIsNamedSo)
{
    auto station = LogIn(QStringLiteral("NONE"), QStringLiteral("NONE"));
    EXPECT_FALSE(station->Exec(QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, CREATEUSER) "
                                              "values('n1', ' 13900000001 ', N'来电', 'NONE')")));
    EXPECT_EQ(ServerProtocol::FailureText(QStringLiteral("数据保存失败，请联系管理员"), station->error),
              QStringLiteral("数据保存失败，请联系管理员\n卡号、卡面号或手机号已被其他会员使用！"))
        << station->error.toStdString();
}

// 系统参数设置 writes the members' mobile-number rule and no other row or
// column of the dictionary; a count goods' rules go with the list's delete
// once the goods is gone, and an edit's otherwise; the Pavlen refund URL is
// the payment report's; a log line stands under the session's operator at
// the engine's time; a held sale's lines go only into his shop's held sale;
// the SMS log's rows of another operator need the log's rights.
TEST_F(ScreenRowsServerTest, EachScreensRightWritesOnlyItsRows)
{
    const auto column = [](const QString &value, const QString &name) {
        return QStringLiteral("select %1 from T_DD_COL_TABLE where MOD='T_L_CLIENT' and COL='%2'").arg(value, name);
    };
    const auto log = [](const QString &operatorId, const QString &date) {
        return QStringLiteral("insert into T_L_LOG(ID,LOGTYPE,T_L_EMPLOY_ID,CREATEDATE,DESCRIPTION) "
                              "VALUES(newid(),3,%1,%2,'x')")
            .arg(operatorId, date);
    };
    const auto lines = [](const QString &held) {
        return QStringLiteral("insert into T_L_HANGUPD(MID, T_L_GOODS_ID, QTY) values('%1', 'g1', 1)").arg(held);
    };
    const auto detailsOf = [](const QString &goods) {
        return QStringLiteral("select count(*) from T_L_GOODS_JC_DETAIL where MID='%1'").arg(goods);
    };
    Run({
        {"the mobile-number rule", "SYSSET", MobileRepeatSql(true), column("ISNOTREPEAT", "MOBILE"), true},
        {"the card number's repeat rule", "SYSSET",
         "update T_DD_COL_TABLE set ISNOTREPEAT=0 where MOD='T_L_CLIENT' and COL='CODE'", column("ISNOTREPEAT", "CODE"),
         false},
        {"the level's default", "SYSSET",
         "update T_DD_COL_TABLE set DEFVAL='half' where MOD='T_L_CLIENT' and COL='T_L_CLIENTLEVEL_ID'",
         column("isnull(DEFVAL,'')", "T_L_CLIENTLEVEL_ID"), false},
        {"a held count goods' rules", "JCDEL", "delete from T_L_GOODS_JC_DETAIL where MID='j1'", detailsOf("j1"),
         false},
        {"a count goods deleted with its rules", "JCDEL",
         DeleteRowsBatch("T_L_GOODS_JC", "T_L_GOODS_JC_DETAIL", {"j2"}), detailsOf("j2"), true},
        {"a log line of no operator", "NONE", log("NULL", "getdate()"), "select count(*) from T_L_LOG", false},
        {"a log line of another day", "NONE", log("'NONE'", "'2020-01-01'"), "select count(*) from T_L_LOG", false},
        {"a log line as the desktop writes it", "NONE", log("'NONE'", "getdate()"), "select count(*) from T_L_LOG",
         true},
        {"lines into another shop's held sale", "CASHIER", lines("h2"), "select count(*) from T_L_HANGUPD", false},
        {"lines into his shop's held sale", "CASHIER", lines("h1"), "select count(*) from T_L_HANGUPD", true},
        {"another's SMS log row", "NONE", "delete from T_L_SMSLOG where ID=2", "select count(*) from T_L_SMSLOG",
         false},
        {"nobody's SMS log row", "NONE", "delete from T_L_SMSLOG where ID=3", "select count(*) from T_L_SMSLOG", false},
        {"one's own SMS log row", "NONE", "delete from T_L_SMSLOG where ID=1", "select count(*) from T_L_SMSLOG", true},
        {"another's SMS log row by the log's holder", "SMSLOG", "delete from T_L_SMSLOG where ID=3",
         "select count(*) from T_L_SMSLOG", true},
    });
    const QString refund = QStringLiteral("EXEC PRO_MAKEPAYURL_RETURN 12.5,'-1','','P1'");
    auto cashier = LogIn("CASHIER", "CASHIER");
    EXPECT_FALSE(cashier->Exec(refund));
    EXPECT_TRUE(cashier->error.contains(ServerProtocol::kNoRight)) << cashier->error.toStdString();
    auto report = LogIn("REFUND", "REFUND");
    report->Exec(refund);
    EXPECT_FALSE(report->error.contains(ServerProtocol::kNoRight)) << report->error.toStdString();
}

// A member holding a deposit, a balance or points is kept by the one
// delete rule, at the desktop's check and at the server's statement alike;
// a member holding none goes.
TEST_F(ScreenRowsServerTest, AMemberHoldingMoneyPointsOrADepositIsKept)
{
    WorkAt("MEMBERDEL", "MEMBERDEL", "MEMBERDEL");
    auto clerk = LogIn("MEMBERDEL", "MEMBERDEL");
    for (const char *held : {"m-deposit", "m-balance", "m-points"}) {
        SCOPED_TRACE(held);
        const QString id = QLatin1String(held);
        EXPECT_FALSE(CanDeleteRecord(QStringLiteral("T_L_CLIENT"), id));
        EXPECT_FALSE(clerk->Exec(QStringLiteral("delete from T_L_CLIENT where ID='%1'").arg(id)));
        EXPECT_TRUE(clerk->error.contains(RefusalText::HeldRow)) << clerk->error.toStdString();
        EXPECT_EQ(Stored(QStringLiteral("select count(*) from T_L_CLIENT where ID='%1'").arg(id)), "1");
    }
    EXPECT_TRUE(CanDeleteRecord(QStringLiteral("T_L_CLIENT"), QStringLiteral("m-none")));
    EXPECT_TRUE(clerk->Exec(DeleteRowsBatch(QStringLiteral("T_L_CLIENT"), QString(), {QStringLiteral("m-none")})))
        << clerk->error.toStdString();
    EXPECT_EQ(Stored("select count(*) from T_L_CLIENT where ID='m-none'"), "0");
}
