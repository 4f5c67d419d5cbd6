// Every table has one declared write rule and a write no rule allows is
// refused: operators without a right, and even the administrator where only
// procedures or the server write, change nothing by statement or change
// packet, while the holder of the right still does the same write.
#include "ServerFixture.h"
#include "core/data/ServerProtocol.h"

#include "appserver/WriteRules.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "database/ShopDatabase.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

using ServerProtocol::kNoRight;   // "您无权限执行此操作！"
// The refusal texts the tests look for; Expect matches them with contains, so each may be part of
// a longer error.
const QString kProcedures = QStringLiteral("written only by the database's procedures");
const QString kSystemRow = QStringLiteral("系统默认数据不允许删除！");
const QString kSystemRowStop = QStringLiteral("系统默认数据不允许停用！");
const QString kHeld = QStringLiteral("数据有已被使用，不能删除！");
const QString kNoRule = QStringLiteral("has no write rule");
// Statements of the form UPDATE OR REPLACE and UPDATE OR IGNORE are refused before any rule is
// applied.
const QString kUpdateOr = QStringLiteral("Not supported by the SQL engine: UPDATE OR");

// An operator's workstation in network mode.
struct Station {
    // A station owns its connection; db and any DBPkg made in Save point at it, so the station
    // must outlive them.
    DBConnection connection;
    DBPkg db;
    QString error;

    // Returns false with the server's refusal in error; error keeps the text of the last failed
    // call.
    bool Exec(const QString &sql) { return db.doSQL(sql, error); }
    // Reads the rows, changes them and saves the change packet.
    bool Save(const QString &select, const QString &table, const QString &key,
              const std::function<void(DataSet &)> &edit)
    {
        // A separate package on the same connection reads the rows, then saves them as a change
        // packet under the given table and key column. Tests pass keys other than the table's own
        // on purpose.
        DBPkg rows;
        rows.SetConn(&connection);
        // A failed read stops here with its error, and the edit is never run.
        if (!rows.DBSQL(select, error))
            return false;
        edit(*rows.GetDS());
        return rows.SaveData(table, key, error);
    }
};

// Edit, set and Post on the current row, so the change enters the packet as one modified row.
void SetField(DataSet &rows, const char *field, const QVariant &value)
{
    rows.Edit();
    rows.FieldByName(QString::fromLatin1(field)).SetValue(value);
    rows.Post();
}

}   // namespace

// Each test runs against the fixture's server with its own seeded rows and with rights granted to
// operator 102 only.
class WriteRulesTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        // Created natively so the table exists in the database. No write rule names it, so every
        // write to it is refused with kNoRule.
        MainConn->Direct().executeNative("CREATE TABLE T_UNDECLARED (ID NVARCHAR(50) PRIMARY KEY)");
        // Level lv is held by both members, while lv2 is unused. Shops s1 and s2 are ordinary.
        // Check-in j1 is open and j2 settled. Operators 101 and 102 have passwords PA and PB, and
        // 103 has none.
        MainConn->Direct().execute(
            "insert into T_L_CLIENTLEVEL(ID, NAME) values('lv', 'gold'), ('lv2', 'unused') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, T_L_CLIENTLEVEL_ID) values('c1', '001', 'Ann', 50, 'lv'), "
            "('c2', '002', 'Bob', 0, 'lv') "
            "insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'Branch'), ('s2', 'S2', 'Kiosk') "
            "insert into T_L_COST_JS(ID, T_L_CLIENT_ID, BEGINDATE, T_L_GOODS_JS_ID, T_L_SHOP_ID, ENDDATE) values "
            "('j1', 'c1', '2024-01-01 10:00:00', 'g', '-1', NULL), ('j2', 'c1', '2024-01-01 10:00:00', 'g', '-1', "
            "'2024-01-01 11:00:00') "
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values('101', 'A1', 'Nobody', "
            "PWDENCRYPT('PA'), 0, '-1'), ('102', 'B2', 'Holder', PWDENCRYPT('PB'), 0, '-1'), ('103', 'C3', 'Leaving', "
            "NULL, 0, '-1')");
        // Only 102 gets these rights; 101 holds none, which makes him the "nobody" below.
        for (const char *code : {"T_L_SHOP_DELETE", "T_L_CLIENTLEVEL_DELETE", "T_L_CLIENT_EDIT", "TfrmF_SysSet",
                                 "TfrmF_Log", "T_L_EMPLOY_DELETE", "T_L_EMPLOY_EDIT", "RPT_ALIPAY_DETAIL_DELETE",
                                 "TfrmF_CostJS_DELETE", "TfrmF_JSCost"})
            MainConn->Direct().execute(
                QStringLiteral("insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), '102', '%1')").arg(code));
    }

    // A new network login for each call, so every outcome is checked on a session of its own.
    std::unique_ptr<Station> LogIn(const QString &code, const QString &password)
    {
        auto station = std::make_unique<Station>();
        SetNetworkParams(station->connection, code, password);
        station->connection.Open();
        station->db.SetConn(&station->connection);
        return station;
    }

    // What a refused write could have changed.
    QString Fingerprint()
    {
        // One '/'-joined string of counts and values. Any refused write that changed one of them
        // shows up as a difference from the string taken before it.
        QStringList values;
        for (const char *sql :
             {"select count(*) from T_L_SHOP", "select count(*) from T_L_CLIENTLEVEL", "select count(*) from T_L_LOG",
              "select count(*) from T_L_COST_JS", "select count(*) from T_L_EMPLOY where ISSTOP=0",
              "select count(*) from T_S_REQUESTDONE", "select count(*) from T_L_ALIPAY",
              "select count(*) from T_L_WXPAY", "select count(*) from T_L_PAYJOURNAL",
              "select count(*) from T_UNDECLARED", "select count(*) from T_L_CLIENT",
              "select isnull(YAJIN,0)+isnull(STARTAMT,0)+isnull(STARTJF,0) from T_L_CLIENT where ID='c1'",
              "select NAME from T_L_CLIENT where ID='c1'", "select ENDDATE from T_L_CLIENT where ID='c1'",
              "select NOTLOCAL from T_L_CLIENT where ID='c1'", "select VALUE from T_F_ACCOPT where NAME='JFDXNUM'",
              "select BEGINDATE from T_L_COST_JS where ID='j1'", "select PASSWORD from T_L_EMPLOY where ID='101'"})
            values << Scalar(sql);
        return values.join('/');
    }

    struct Operator {
        QString code, password;
    };
    // An operator of the shop holding only the codes; his password is his code.
    static Operator Add(const char *id, const char *code, const char *shop, const QStringList &codes)
    {
        MainConn->Direct().execute(
            QStringLiteral("insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values(:i, :c, :c, "
                           "PWDENCRYPT(:c), 0, :s)"),
            {{QStringLiteral("i"), id}, {QStringLiteral("c"), code}, {QStringLiteral("s"), shop}});
        for (const QString &right : codes)
            MainConn->Direct().execute(
                QStringLiteral("insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), :u, :p)"),
                {{QStringLiteral("u"), id}, {QStringLiteral("p"), right}});
        return {QString::fromLatin1(code), QString::fromLatin1(code)};
    }
    // nobody is 101 with no rights, holder is 102 with the rights of SetUp, and administrator is
    // 001.
    const Operator nobody{"A1", "PA"}, holder{"B2", "PB"}, administrator{"001", "306142"};

    // Runs the write as each operator in turn: an expected text is the
    // refusal (and nothing changes), "" a write that goes through.
    void Expect(const std::function<bool(Station &)> &write, const char *what,
                const std::vector<std::pair<Operator, QString>> &outcomes)
    {
        // Outcomes run in the order given and writes that succeed are kept. An earlier operator's
        // change is therefore the state the next operator's write meets.
        for (const auto &[op, expected] : outcomes) {
            auto station = LogIn(op.code, op.password);
            const QString before = Fingerprint();
            const bool saved = write(*station);
            // Traced after the write so that a failure message shows the operator, the case and
            // the server's error.
            SCOPED_TRACE(op.code.toStdString() + ": " + what + ": " + station->error.toStdString());
            // An empty expectation only checks that the write succeeded. It does not check what
            // changed.
            if (expected.isEmpty()) {
                EXPECT_TRUE(saved);
                continue;
            }
            // A refusal must fail, carry the expected text and leave the fingerprint exactly as it
            // was.
            EXPECT_FALSE(saved);
            EXPECT_TRUE(station->error.contains(expected));
            EXPECT_EQ(Fingerprint(), before);
        }
    }
};

TEST_F(WriteRulesTest, StatementsWriteOnlyWhatTheRuleOfTheirTableAllowsTheOperator)
{
    // Each row holds the text expected for nobody, holder and administrator; "" lets that
    // operator's write through.
    const struct {
        const char *what;
        const char *sql;
        QString nobody, holder, administrator;
    } cases[] = {
        {"a deposit", "update T_L_CLIENT set YAJIN=5000 where ID='c1'", kProcedures, kProcedures, kProcedures},
        {"opening figures", "update T_L_CLIENT set STARTAMT=-3000, STARTJF=-700 where ID='c1'", kProcedures,
         kProcedures, kProcedures},
        {"a member born with a deposit", "insert into T_L_CLIENT(ID, CODE, NAME, YAJIN) values('c8', '008', 'X', 5)",
         kProcedures, kProcedures, kProcedures},
        {"the points rate", "update T_F_ACCOPT set VALUE='99' where NAME='JFDXNUM'", kProcedures, kProcedures,
         kProcedures},
        {"every shop", "delete from T_L_SHOP", kNoRight, kSystemRow, kSystemRow},
        {"the head shop", "delete from [T_L_SHOP] where ID='-1'", kNoRight, kSystemRow, kSystemRow},
        {"the administrator stopped", "update T_L_EMPLOY set ISSTOP=1 where ID='-1'", kProcedures, kProcedures,
         kProcedures},
        {"the request keys", "delete from T_S_REQUESTDONE", kProcedures, kProcedures, kProcedures},
        {"a forged refund", "insert into T_L_ALIPAY(ID, out_trade_no, IsReturn, total_amount) values('A0', '', 1, 0)",
         kProcedures, kProcedures, kProcedures},
        {"a forged payment", "insert into T_L_WXPAY(ID, out_trade_no, total_fee) values('W0', 'x', 100)", kProcedures,
         kProcedures, kProcedures},
        {"a pay journal row", "delete from T_L_PAYJOURNAL", kProcedures, kProcedures, kProcedures},
        {"a table nobody declared", "insert into T_UNDECLARED(ID) values('x')", kNoRule, kNoRule, kNoRule},
        {"a level a member holds", "delete from T_L_CLIENTLEVEL where ID='lv'", kNoRight, kHeld, kHeld},
        {"a settled check-in", "delete from T_L_COST_JS where ID='j2'", kNoRight, kNoRight, kNoRight},
        {"a check-in's start", "update T_L_COST_JS set BEGINDATE='2020-01-01' where ID='j1'", kProcedures, kProcedures,
         kProcedures},
        // The member form's 卡延期 opens for every operator of the form, which the edit right opens.
        {"a member's end date", "update T_L_CLIENT set ENDDATE='2031-01-01' where ID='c1'", kNoRight, "", ""},
        {"clearing the log", "delete from T_L_LOG", kNoRight, "", ""},
        {"a check-in cancelled", "delete from T_L_COST_JS where ID='j1'", kNoRight, "", ""},
        // The call window saves a member's boxes for every operator; the member form's mark needs its rights.
        {"a member's name", "update T_L_CLIENT set NAME='Zoe' where ID='c1'", "", "", ""},
        {"a member marked not local", "update T_L_CLIENT set NOTLOCAL=1 where ID='c1'", kNoRight, "", ""},
        // A conflict resolved by REPLACE deletes the other row unseen by the
        // rules (and the delete rule): an editor would delete a member.
        {"a member replaced by an edit", "update or replace T_L_CLIENT set ID='c1' where ID='c2'", kUpdateOr, kUpdateOr,
         kUpdateOr},
        {"a log line replaced", "update or replace T_L_LOG set ID=ID", kUpdateOr, kUpdateOr, kUpdateOr},
        {"an edit ignoring conflicts", "update or ignore [T_L_CLIENT] set CODE='001' where ID='c2'", kUpdateOr,
         kUpdateOr, kUpdateOr},
        {"a shop nothing holds", "delete from T_L_SHOP where ID='s1'", kNoRight, "", ""},
    };
    // Each case is tried by nobody, then holder, then administrator. So holder deletes s1 in "a
    // shop nothing holds", and the administrator's delete then finds nothing left to delete.
    for (const auto &c : cases) {
        Expect([&c](Station &s) { return s.Exec(QString::fromUtf8(c.sql)); }, c.what,
               {{nobody, c.nobody}, {holder, c.holder}, {administrator, c.administrator}});
    }
    // s1 is gone and c1 is named Zoe, so the allowed writes above did take effect.
    EXPECT_EQ(Count("select count(*) from T_L_SHOP where ID='s1'"), 0);
    EXPECT_EQ(Scalar("select NAME from T_L_CLIENT where ID='c1'"), "Zoe");

    // A caller is saved as a new member by anyone, with the call window's
    // columns alone; an end date only by those who may add members.
    Expect(
        [](Station &s) {
            // A caller with code, name and mobile only, which nobody may save.
            return s.Exec("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE) values('c7', '007', 'Cal', "
                          "'139')");
        },
        "a caller saved as a member", {{nobody, ""}});
    Expect(
        [](Station &s) {
            // The same insert with ENDDATE is refused to nobody and to holder, though holder has
            // T_L_CLIENT_EDIT; only the administrator is let through.
            return s.Exec("insert into T_L_CLIENT(ID, CODE, NAME, ENDDATE) values('c6', '006', 'End', '2031-01-01')");
        },
        "a caller born with an end date", {{nobody, kNoRight}, {holder, kNoRight}, {administrator, ""}});

    // Housekeeping is anyone's, only as the desktop writes it (a log line
    // under his own ID at the engine's time); a check-in the timed desk's.
    for (const auto &[op, id] : {std::pair{nobody, "101"}, std::pair{holder, "102"}}) {
        // Each operator writes a log line under his own ID with getdate(), the form these lines
        // are let through in.
        const QString line = QStringLiteral("insert into T_L_LOG(ID, LOGTYPE, T_L_EMPLOY_ID, CREATEDATE, DESCRIPTION) "
                                            "values(newid(), 1, '%1', getdate(), 'x')")
                                 .arg(QLatin1String(id));
        Expect([&line](Station &s) { return s.Exec(line); }, "housekeeping", {{op, ""}});
    }
    Expect(
        [](Station &s) {
            // One call makes a check-in and then edits the open ones. Holder, who has
            // TfrmF_JSCost, gets through, while nobody is refused.
            return s.Exec("insert into T_L_COST_JS(ID, T_L_CLIENT_ID, BEGINDATE, CREATEDATE, T_L_GOODS_JS_ID, "
                          "T_L_SHOP_ID) values(newid(), 'c1', getdate(), getdate(), 'g', '-1') "
                          "update T_L_COST_JS set REMARK='late' where ENDDATE is null");
        },
        "a check-in", {{nobody, kNoRight}, {holder, ""}});
    Expect(
        [](Station &s) {
            // A check-in with ENDDATE already set is refused even to holder.
            return s.Exec(
                "insert into T_L_COST_JS(ID, T_L_CLIENT_ID, BEGINDATE, CREATEDATE, T_L_GOODS_JS_ID, T_L_SHOP_ID, "
                "ENDDATE) values('j3', 'c1', getdate(), getdate(), 'g', '-1', getdate())");
        },
        "a check-in born settled", {{nobody, kNoRight}, {holder, kNoRight}});
}

TEST_F(WriteRulesTest, ChangePacketsPassTheSameRulesRowByRow)
{
    // Builds a write that reads one option by NAME, sets VALUE, and saves with NAME as the key.
    const auto options = [](const char *name, const char *value) {
        return [=](Station &s) {
            return s.Save(QStringLiteral("select * from T_F_ACCOPT where NAME='%1'").arg(name), "T_F_ACCOPT", "NAME",
                          [value](DataSet &rows) { SetField(rows, "VALUE", value); });
        };
    };
    // Holder may change JFDXNUM, and the check after it shows 99 was really stored.
    Expect(options("JFDXNUM", "99"), "the points rate", {{nobody, kNoRight}, {holder, ""}});
    EXPECT_EQ(Scalar("select VALUE from T_F_ACCOPT where NAME='JFDXNUM'"), "99");
    // The mail backup's options belong to its own form.
    Expect(options("SMTP", "evil.example"), "the mail server", {{holder, kNoRight}, {administrator, ""}});

    const auto operatorRow = [](const char *id, const std::function<void(DataSet &)> &edit) {
        return [=](Station &s) {
            return s.Save(QStringLiteral("select * from T_L_EMPLOY where ID='%1'").arg(id), "T_L_EMPLOY", "ID", edit);
        };
    };
    const auto remove = [](DataSet &rows) { rows.Delete(); };
    // Operator -1 can be neither deleted nor stopped by packet; the administrator himself is
    // refused too.
    Expect(operatorRow("-1", remove), "the administrator deleted", {{holder, kSystemRow}, {administrator, kSystemRow}});
    Expect(operatorRow("-1", [](DataSet &rows) { SetField(rows, "ISSTOP", 1); }), "the administrator stopped",
           {{holder, kSystemRowStop}});
    // A password changed by packet is refused even to the administrator.
    Expect(operatorRow("101", [](DataSet &rows) { SetField(rows, "PASSWORD", "x"); }), "a password by packet",
           {{holder, kNoRight}, {administrator, kNoRight}});
    // 103 has no bills yet, so holder's delete goes through, as the count below confirms.
    Expect(operatorRow("103", remove), "an operator deleted", {{nobody, kNoRight}, {holder, ""}});
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where ID='103'"), 0);
    // The deleting routine refuses row -1 with the same text as the packet.
    Expect([](Station &s) { return s.Exec("exec PRO_DELETEEMPLOY '-1'"); }, "the administrator deleted by routine",
           {{holder, kSystemRow}, {administrator, kSystemRow}});

    const auto level = [](const char *id) {
        return [=](Station &s) {
            return s.Save(QStringLiteral("select * from T_L_CLIENTLEVEL where ID='%1'").arg(id), "T_L_CLIENTLEVEL",
                          "ID", [](DataSet &rows) { rows.Delete(); });
        };
    };
    // lv is held by members and refused with kHeld; lv2 is unused and deleted by holder.
    Expect(level("lv"), "a held level", {{nobody, kNoRight}, {holder, kHeld}});
    Expect(level("lv2"), "an unused level", {{nobody, kNoRight}, {holder, ""}});
    Expect(
        [](Station &s) {
            // STARTAMT sent by packet gets the same procedures-only refusal as the statement.
            return s.Save("select ID, NAME, STARTAMT from T_L_CLIENT where ID='c1'", "T_L_CLIENT", "ID",
                          [](DataSet &rows) { SetField(rows, "STARTAMT", -3000); });
        },
        "an opening by packet", {{holder, kProcedures}, {administrator, kProcedures}});

    // Money held, a payment's proof, the server's keys and the head shop are
    // no packet's either, whoever sends it.
    MainConn->Direct().executeNative("insert into T_S_REQUESTDONE(ID, DONEAT) values('k1', 1)");
    // Makes an edit that appends one row, sets the given fields and posts it.
    const auto append = [](const std::vector<std::pair<QString, QVariant>> &values) {
        return [values](DataSet &rows) {
            rows.Append();
            for (const auto &[field, value] : values)
                rows.FieldByName(field).SetValue(value);
            rows.Post();
        };
    };
    // Every packet below is saved with ID as its key and sent by holder, then by the
    // administrator.
    const struct {
        const char *what, *select, *table;
        std::function<void(DataSet &)> edit;
        QString holder, administrator;
    } packets[] = {
        {"a deposit", "select ID, YAJIN from T_L_CLIENT where ID='c1'", "T_L_CLIENT",
         [](DataSet &rows) { SetField(rows, "YAJIN", 5000); }, kProcedures, kProcedures},
        {"opening points", "select ID, STARTJF from T_L_CLIENT where ID='c1'", "T_L_CLIENT",
         [](DataSet &rows) { SetField(rows, "STARTJF", -700); }, kProcedures, kProcedures},
        // Refused first for want of a creator: a packet's new member always names his.
        {"a member born with a deposit", "select * from T_L_CLIENT where 1=2", "T_L_CLIENT",
         append({{"ID", "c8"}, {"CODE", "008"}, {"NAME", "X"}, {"YAJIN", 5000}}), ServerProtocol::kOtherOperator,
         ServerProtocol::kOtherOperator},
        {"a forged paid WeChat payment", "select * from T_L_WXPAY where 1=2", "T_L_WXPAY",
         append({{"ID", "W0"}, {"out_trade_no", "N1"}, {"total_fee", 100}, {"transaction_id", "4209"}}), kProcedures,
         kProcedures},
        {"the request keys", "select * from T_S_REQUESTDONE", "T_S_REQUESTDONE",
         [](DataSet &rows) {
             // Deletes rows until none are left, so every stored request key is in the packet.
             while (!rows.IsEmpty())
                 rows.Delete();
         },
         kProcedures, kProcedures},
        {"the head shop", "select * from T_L_SHOP where ID='-1'", "T_L_SHOP", [](DataSet &rows) { rows.Delete(); },
         kSystemRow, kSystemRow},
    };
    for (const auto &p : packets) {
        Expect([&p](Station &s) { return s.Save(QString::fromLatin1(p.select), p.table, "ID", p.edit); }, p.what,
               {{holder, p.holder}, {administrator, p.administrator}});
    }
}

// A packet finds its rows by the table's key alone, and is decided on the
// rows as stored: the old values it carries name nothing.
TEST_F(WriteRulesTest, APacketIsDecidedByTheStoredRowsItsKeyFinds)
{
    // Each of these operators holds one form's right and nothing else.
    const Operator mail = Add("201", "MAIL", "-1", {"TfrmF_BackupDBToMail"});
    const Operator sms = Add("202", "SMS", "-1", {"TfrmF_SmsLogin"});
    // The rate is set to 100 so that the checks below can show no refused packet changed it.
    MainConn->Direct().execute("update T_F_ACCOPT set VALUE='100' where NAME='JFDXNUM'");
    // The option's row disguised as one of the form's own, found by another field.
    const auto disguised = [](const char *key, const char *value) {
        // The read aliases JFDXNUM's row as NAME 'SMTP', and key names the column the packet is
        // saved by. With LBL or VALUE the packet is refused with byItsKey. With NAME it finds the
        // stored SMTP row, which the mail operator may write. So SMTP gets the value and JFDXNUM
        // keeps 100.
        return [=](Station &s) {
            return s.Save("select 'SMTP' as NAME, VALUE, LBL from T_F_ACCOPT where NAME='JFDXNUM'", "T_F_ACCOPT", key,
                          [value](DataSet &rows) { SetField(rows, "VALUE", value); });
        };
    };
    const QString byItsKey = QStringLiteral("finds its rows by its key");
    Expect(disguised("LBL", "1"), "the points rate found by its label", {{mail, byItsKey}, {administrator, byItsKey}});
    Expect(disguised("VALUE", "1"), "the points rate found by its value", {{sms, byItsKey}});
    Expect(disguised("NAME", "mail.example"), "the form's own option", {{mail, ""}});
    EXPECT_EQ(Scalar("select VALUE from T_F_ACCOPT where NAME='JFDXNUM'"), "100");
    EXPECT_EQ(Scalar("select VALUE from T_F_ACCOPT where NAME='SMTP'"), "mail.example");
    Expect(
        [](Station &s) {
            // The SMSUSERNAME row is read under the name SMTP and renamed back, so the write falls
            // on SMSUSERNAME. The mail operator is refused because he holds only the mail form's
            // right.
            return s.Save("select 'SMTP' as NAME, VALUE from T_F_ACCOPT where NAME='SMSUSERNAME'", "T_F_ACCOPT", "NAME",
                          [](DataSet &rows) { SetField(rows, "NAME", "SMSUSERNAME"); });
        },
        "an option renamed into another's", {{mail, kNoRight}});
    Expect(
        [](Station &s) {
            // The same option written by the operator who holds TfrmF_SmsLogin is let through.
            return s.Save("select * from T_F_ACCOPT where NAME='SMSUSERNAME'", "T_F_ACCOPT", "NAME",
                          [](DataSet &rows) { SetField(rows, "VALUE", "shop1"); });
        },
        "the SMS account's own option", {{sms, ""}});

    // An operator who has bills, deleted by his code, his ID or the routine.
    MainConn->Direct().execute(
        "insert into T_B_S_BILL(BILLID, BILLCODE, BILLDATE, CREATEUSER, T_L_SHOP_ID) values('b1', 'b1', "
        "'2026-12-14', '103', '-1')");
    // Deletes operator 103, who now has bill b1, saving the packet by the given key column.
    const auto leaving = [](const char *key) {
        return [=](Station &s) {
            return s.Save("select * from T_L_EMPLOY where ID='103'", "T_L_EMPLOY", key,
                          [](DataSet &rows) { rows.Delete(); });
        };
    };
    // By CODE the packet is refused with byItsKey. By ID, or through PRO_DELETEEMPLOY, it is
    // refused with kHeld because of the bill, and 103 is still there.
    Expect(leaving("CODE"), "an operator with bills by his code", {{holder, byItsKey}, {administrator, byItsKey}});
    Expect(leaving("ID"), "an operator with bills", {{holder, kHeld}, {administrator, kHeld}});
    Expect([](Station &s) { return s.Exec("exec PRO_DELETEEMPLOY '103'"); }, "an operator with bills by routine",
           {{holder, kHeld}, {administrator, kHeld}});
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where ID='103'"), 1);
    // 201 has no bills, so the routine deletes him for holder.
    Expect([](Station &s) { return s.Exec("exec PRO_DELETEEMPLOY '201'"); }, "an operator without bills",
           {{holder, ""}});
}

// The shipped modules keep their system rows whatever T_DD_MOD_TABLE lists;
// one test says what a system row is, and members, operators and shops keep
// their IDs; the walk-in member is stopped and started like any member.
TEST_F(WriteRulesTest, SystemRowsAndIdsAreKeptWhateverTheModuleListSays)
{
    // The module list no longer names these three tables, and the server is restarted after the
    // change. The cases below still find the system rows and IDs protected.
    MainConn->Direct().execute("delete from T_DD_MOD_TABLE where MOD in ('T_L_EMPLOY', 'T_L_CLIENT', 'T_L_SHOP')");
    StopServer();
    StartServer(Config());
    // stopper may stop and edit members, and starter may only start them; each is refused the
    // other's change.
    const Operator stopper = Add("203", "STOP", "-1", {"T_L_CLIENT_STOP", "T_L_CLIENT_EDIT"});
    const Operator starter = Add("204", "START", "-1", {"T_L_CLIENT_START"});
    // Holder gets the member delete right. A shipped log row with ID '-3' makes "delete from
    // T_L_LOG" touch a system row.
    MainConn->Direct().execute("insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), '102', 'T_L_CLIENT_DELETE') "
                               "insert into T_L_LOG(ID, LOGTYPE, DESCRIPTION) values('-3', 1, 'shipped')");
    // The text given when a shop's ID is changed, even by the administrator.
    const QString renumbered = QStringLiteral("never changes");
    const struct {
        const char *what, *sql;
        Operator by;
        QString outcome;
    } cases[] = {
        {"the walk-in member", "delete from T_L_CLIENT where ID='-1'", holder, kSystemRow},
        {"the head shop", "delete from T_L_SHOP where ID='-1'", holder, kSystemRow},
        {"a member renumbered as a system row", "update T_L_CLIENT set ID=' -1' where ID='c2'", holder, kSystemRow},
        {"a shop renumbered", "update T_L_SHOP set ID='s9' where ID='s2'", administrator, renumbered},
        {"a system row of any table", "delete from T_L_LOG", administrator, kSystemRow},
        {"the walk-in member stopped by the start right", "update T_L_CLIENT set ISSTOP=1 where ID='-1'", starter,
         kNoRight},
        {"the walk-in member stopped", "update T_L_CLIENT set ISSTOP=1 where ID='-1'", stopper, ""},
        {"a card started by the stop right", "update T_L_CLIENT set ISSTOP=0 where ID='-1'", stopper, kNoRight},
        {"the walk-in member started", "update T_L_CLIENT set ISSTOP=0 where ID='-1'", starter, ""},
    };
    // Each case is written by its one operator.
    for (const auto &c : cases)
        Expect([&c](Station &s) { return s.Exec(QString::fromUtf8(c.sql)); }, c.what, {{c.by, c.outcome}});
    Expect(
        [](Station &s) {
            return s.Save("select * from T_L_EMPLOY where ID='-1'", "T_L_EMPLOY", "ID",
                          [](DataSet &rows) { rows.Delete(); });
        },
        "the administrator", {{holder, kSystemRow}, {administrator, kSystemRow}});

    // "-1.0" is no negative integer: an ordinary operator, stopped and deleted as one.
    Expect(
        [](Station &s) {
            // A new operator with ID "-1.0". Holder is refused with kNoRight and the administrator
            // adds him. Holder's routine delete then goes through, so "-1.0" is not treated like
            // the system row -1, while ' -1' above is.
            return s.Save("select * from T_L_EMPLOY where 1=2", "T_L_EMPLOY", "ID", [](DataSet &rows) {
                rows.Append();
                rows.FieldByName("ID").SetValue("-1.0");
                rows.FieldByName("CODE").SetValue("Z9");
                rows.Post();
            });
        },
        "an operator -1.0", {{holder, kNoRight}, {administrator, ""}});
    Expect([](Station &s) { return s.Exec("exec PRO_DELETEEMPLOY '-1.0'"); }, "the operator -1.0 deleted",
           {{holder, ""}});
}

// Shop prices are the goods editors', housekeeping rows carry the session's
// operator, a check-in starts now at the timed desk, held sales stay in
// their shop and saved searches with their owner.
TEST_F(WriteRulesTest, NarrowTablesAreWrittenOnlyAsTheirScreensWriteThem)
{
    // A goods editor, a timed desk and a cashier in shop s1, each with one right.
    const Operator goods = Add("205", "GOODS", "-1", {"T_L_GOODS_EDIT"});
    const Operator desk = Add("206", "DESK", "-1", {"TfrmF_JSCost"});
    const Operator cashier = Add("207", "CASH", "s1", {"TfrmF_Cost"});
    // Shop price gs1 is 100. Held sale h1 is in s1 by 207 and h2 in s2 by 208. Saved search f1
    // belongs to 207 and f2 to 208.
    MainConn->Direct().execute(
        "insert into T_L_GOODS(ID, CODE, NAME, PRICE) values('g1', 'G1', 'Tea', 100) "
        "insert into T_L_GOODS_SHOP(ID, T_L_GOODS_ID, T_L_SHOP_ID, SPRICE) values('gs1', 'g1', 's1', 100) "
        "insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER) values('h1', 'c1', 's1', '207'), "
        "('h2', 'c1', 's2', '208') "
        "insert into T_L_SUPERFIND(ID, NAME, CREATEUSER) values('f1', 'mine', '207'), ('f2', 'his', '208')");
    const QString checkInStart = QStringLiteral("starts at the engine's current time");
    const QString otherOperator = ServerProtocol::kOtherOperator;
    // Builds a check-in insert; arg fills %1 with the begin expression, %2 with the shop and %3
    // with the creator.
    const auto checkIn = [](const char *begin, const char *shop, const char *user) {
        return QStringLiteral("insert into T_L_COST_JS(ID, CREATEUSER, CREATEDATE, T_L_CLIENT_ID, BEGINDATE, "
                              "T_L_GOODS_JS_ID, T_L_SHOP_ID) values(newid(), '%3', GETDATE(), 'c1', %1, 'g', '%2')")
            .arg(QLatin1String(begin), QLatin1String(shop), QLatin1String(user));
    };
    // Each case has one operator. The refusals come first, and then each screen's own write, which
    // succeeds.
    const struct {
        const char *what;
        QString sql;
        Operator by;
        QString outcome;
    } cases[] = {
        {"a shop price",
         "delete from T_L_GOODS_SHOP where ID='gs1' insert into T_L_GOODS_SHOP(T_L_GOODS_ID, "
         "T_L_SHOP_ID, SPRICE) values('g1', 's1', 0.01)",
         nobody, kNoRight},
        {"a count goods item's shop points",
         "insert into T_L_GOODS_JC_SHOP(T_L_GOODS_JC_ID, T_L_SHOP_ID, JF) "
         "values('j', 's1', 1000000)",
         goods, kNoRight},
        {"a log line under the administrator",
         "insert into T_L_LOG(ID, LOGTYPE, T_L_EMPLOY_ID, CREATEDATE, DESCRIPTION) "
         "values(newid(), 1, '-1', getdate(), 'forged')",
         nobody, otherOperator},
        {"an SMS log row under another", "insert into T_L_SMSLOG(NAME, CREATEUSER) values('x', '102')", nobody,
         otherOperator},
        {"a call record under another",
         "insert into T_L_CALLRECORD(ID, NUMBER, CREATEUSER) values('r1', '1', "
         "'102')",
         nobody, otherOperator},
        {"a saved search under another", "insert into T_L_SUPERFIND(ID, NAME, CREATEUSER) values('f3', 'x', '208')",
         cashier, otherOperator},
        {"a check-in planted in the past", checkIn("'2026-01-01 08:00:00'", "-1", "206"), desk, checkInStart},
        {"a check-in in another shop", checkIn("GETDATE()", "s1", "206"), desk, checkInStart},
        {"a check-in under the administrator", checkIn("GETDATE()", "-1", "-1"), desk, otherOperator},
        {"a check-in without the desk's right", checkIn("GETDATE()", "-1", "101"), nobody, kNoRight},
        {"a held sale in another shop",
         "insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER) "
         "values('h3', 'c1', 's2', '207')",
         cashier, kNoRight},
        {"another shop's held sale deleted", "delete from T_L_HANGUP where ID='h2'", cashier, kNoRight},
        {"a held sale deleted without the sale's right", "delete from T_L_HANGUP where ID='h1'", nobody, kNoRight},
        {"another's saved search deleted", "delete from T_L_SUPERFIND where ID='f2'", cashier, otherOperator},
        // The twins: each screen's own write.
        {"the goods editor's shop prices",
         "delete from T_L_GOODS_SHOP where T_L_GOODS_ID='g1' insert into "
         "T_L_GOODS_SHOP(T_L_GOODS_ID, T_L_SHOP_ID, SPRICE) values('g1', 's1', 90)",
         goods, ""},
        {"a log line",
         "insert into T_L_LOG(ID, LOGTYPE, T_L_EMPLOY_ID, CREATEDATE, DESCRIPTION) values(newid(), 1, '101', "
         "getdate(), 'x')",
         nobody, ""},
        {"a check-in", checkIn("GETDATE()", "-1", "206"), desk, ""},
        {"a held sale suspended",
         "insert into T_L_HANGUP(ID, T_L_CLIENT_ID, T_L_SHOP_ID, CREATEUSER) values('h4', "
         "'c1', 's1', '207') insert into T_L_HANGUPD(MID, T_L_GOODS_ID, QTY) values('h4', "
         "'g1', 1)",
         cashier, ""},
        {"a held sale resumed", "delete from T_L_HANGUP where ID='h4'", cashier, ""},
        {"a held sale deleted", "delete from T_L_HANGUP where ID='h1'", cashier, ""},
        {"one's own saved search deleted", "delete from T_L_SUPERFIND where ID='f1'", cashier, ""},
    };
    // What the refused writes could have changed beyond Fingerprint.
    const auto narrowRows = [this] {
        QStringList values;
        for (const char *sql : {"select SPRICE from T_L_GOODS_SHOP", "select count(*) from T_L_HANGUP",
                                "select count(*) from T_L_SUPERFIND", "select count(*) from T_L_SMSLOG",
                                "select count(*) from T_L_CALLRECORD", "select count(*) from T_L_GOODS_JC_SHOP"})
            values << Scalar(sql);
        return values.join('/');
    };
    // Each case takes its own snapshot of the narrow tables, because the allowed writes at the end
    // change them. Only refused cases compare the snapshot.
    for (const auto &c : cases) {
        const QString before = narrowRows();
        Expect([&c](Station &s) { return s.Exec(c.sql); }, c.what, {{c.by, c.outcome}});
        if (!c.outcome.isEmpty()) {
            EXPECT_EQ(narrowRows(), before) << c.what;
        }
    }
    // The goods editor's delete and insert left price 90. Resuming h4 left none of its T_L_HANGUPD
    // lines.
    EXPECT_EQ(Scalar("select SPRICE from T_L_GOODS_SHOP where T_L_GOODS_ID='g1'"), "90");
    EXPECT_EQ(Count("select count(*) from T_L_HANGUPD where MID='h4'"), 0);

    // A log line too long for its column is kept, cut to it.
    Expect(
        [](Station &s) {
            // A 300000-character description is accepted.
            return s.Exec("insert into T_L_LOG(ID, LOGTYPE, T_L_EMPLOY_ID, CREATEDATE, DESCRIPTION) values('long', 1, "
                          "'101', getdate(), '"
                          + QString(300000, u'x') + "')");
        },
        "a long log line", {{nobody, ""}});
    // The description is stored cut to 500 characters.
    EXPECT_EQ(Count("select len(DESCRIPTION) from T_L_LOG where ID='long'"), 500);

    // A bill ID longer than its column is refused, whoever saves the bill.
    const auto topUp = [](const QString &bill) {
        return [bill](Station &s) {
            return s.Exec(
                QStringLiteral("exec PRO_SAVECHARGEAMT '%1','c1','-1','-1',101,100,1,'',1,1,0,'',0,'',0").arg(bill));
        };
    };
    // A 100000-character bill ID is refused, even to the administrator; the two-character B1 goes
    // through.
    Expect(topUp(QString(100000, u'B')), "a long bill ID", {{administrator, "at most 50 characters"}});
    Expect(topUp("B1"), "a bill", {{administrator, ""}});
}

// Every table of the shipped schema has its rule.
TEST_F(WriteRulesTest, EveryTableOfTheShopDatabaseHasOneDeclaredRule)
{
    // The user tables of the shipped schema; more than 90 of them, so an empty or wrong query
    // cannot pass.
    const ResultSet tables = MainConn->Direct().query("select name from sysobjects where xtype='U' order by name");
    ASSERT_GT(tables.rows.size(), 90);
    QStringList undeclared;
    for (const QVariantList &row : tables.rows) {
        const QString table = row.value(0).toString();
        // T_TEST and T_UNDECLARED are the tests' own tables and are left out.
        if (table != "T_TEST" && table != "T_UNDECLARED" && !WriteRules::Of(table))
            undeclared << table;
    }
    EXPECT_TRUE(undeclared.isEmpty()) << undeclared.join(' ').toStdString();
    QStringList repeated;
    // Of returns the one rule found for a table. If that is not this rule, the table has two
    // declared rules.
    for (const WriteRules::Rule &rule : WriteRules::All())
        if (&*WriteRules::Of(rule.table) != &rule)
            repeated << rule.table;
    EXPECT_TRUE(repeated.isEmpty()) << repeated.join(' ').toStdString();

    // A packet a session may write finds its rows by the key its rule names:
    // the table's primary key.
    MainConn->Direct().executeNative(
        "CREATE TABLE T_KEYS AS SELECT m.name AS TNAME, p.name AS KEYCOL FROM sqlite_schema m, "
        "pragma_table_info(m.name) p WHERE m.type='table' AND p.pk=1");
    QStringList otherKeys;
    for (const QVariantList &row : MainConn->Direct().query("select TNAME, KEYCOL from T_KEYS").rows) {
        const WriteRules::Rule *rule = WriteRules::Of(row.value(0).toString());
        const bool sessionsWrite = rule
                                   && (rule->kind == WriteRules::Kind::Privilege
                                       || rule->kind == WriteRules::Kind::AnyOperator);
        // Only rules that let sessions write, Privilege and AnyOperator, are checked, and their
        // key is compared without regard to case.
        if (sessionsWrite && rule->key.compare(row.value(1).toString(), Qt::CaseInsensitive) != 0)
            otherKeys << rule->table + ":" + row.value(1).toString();
    }
    // Compared as one string so that a failure prints every table and key that differ.
    EXPECT_EQ(otherKeys.join(' ').toStdString(), "");
}

// Every code the rules name is a privilege of the shipped database: a code
// missing from T_L_PRI would admit the administrator alone.
TEST_F(WriteRulesTest, EveryCodeTheRulesNameIsAShippedPrivilege)
{
    QStringList unknown;
    // Each named code must appear exactly once in T_L_PRI.
    for (const QString &code : WriteRules::NamedCodes())
        if (Count(QStringLiteral("select count(*) from T_L_PRI where PRI='%1'").arg(code)) != 1)
            unknown << code;
    EXPECT_EQ(unknown.join(' ').toStdString(), "");
    // Two known codes are checked as well, so an empty NamedCodes cannot pass the loop above.
    EXPECT_TRUE(WriteRules::NamedCodes().contains("TfrmF_WeiXin"));
    EXPECT_TRUE(WriteRules::NamedCodes().contains("T_L_CLIENT_STOP"));
}

// What the saving procedures read as money held or counted is written by
// them alone: by statement neither the administrator nor anyone else sets it.
TEST_F(WriteRulesTest, NothingAProcedureReadsAsMoneyHeldOrCountedIsDirectlyWritable)
{
    // Each row pairs a procedure with a table and column it reads; the procedure name only labels
    // the trace.
    const struct {
        const char *procedure, *table, *column;
    } read[] = {
        {"PRO_SAVECOSTAMT", "T_L_CLIENT", "AMT"},
        {"PRO_SAVEJFDH", "T_L_CLIENT", "JF"},
        {"PRO_SAVERETURNCARD", "T_L_CLIENT", "YAJIN"},
        {"PRO_RESETAMT", "T_L_CLIENT", "STARTAMT"},
        {"PRO_RESETAMT", "T_L_STARTAMT", "AMT"},
        {"PRO_RESETJF", "T_L_CLIENT", "STARTJF"},
        {"PRO_RESETJF", "T_L_STARTJF", "JF"},
        {"PRO_SAVECOSTJC", "T_L_JC_LAST", "TIMES"},
        {"PRO_SAVECOSTJC", "T_L_STARTJC", "TIMES"},
        {"PRO_RESETJC", "T_L_JC_LAST", "STARTTIMES"},
        {"PRO_CLAIMCOUPON", "T_L_COUPON", "ISUSED"},
        {"PRO_SAVESTOCKBILL", "T_L_STOCK", "QTY"},
        {"PRO_JBSUM", "T_D_COSTCASH", "AMT"},
        {"PRO_JBSUM", "T_L_COST", "AMT"},
        {"PRO_JBSUM", "T_L_CHARGE", "AMT"},
        {"PRO_JBSUM", "T_L_JBSUM", "ALLAMT"},
        {"PRO_DELETE_RPT_ALIPAY_DETAIL", "T_L_ALIPAY", "IsReturn"},
        {"PRO_DELETE_RPT_WXPAY_DETAIL", "T_L_WXPAY", "IsReturn"},
        {"PRO_DELETE_RPT_PAVLENPAY_DETAIL", "T_L_PAVLENPAY", "total_fee"},
        {"PRO_SAVECHARGEAMT", "T_L_PAYJOURNAL", "STATE"},
        {"PRO_SAVECLEARJF", "T_L_JF", "JF"},
        {"PRO_SAVENEWCLIENTCASH", "T_D_COSTCASH", "BILLID"},
    };
    // Only the administrator writes, since a refusal to him covers every operator.
    auto admin = LogIn("001", "306142");
    for (const auto &r : read) {
        SCOPED_TRACE(std::string(r.procedure) + " reads " + r.table + "." + r.column);
        // Setting a column to itself changes no value, yet it is still refused with kProcedures.
        EXPECT_FALSE(admin->Exec(QStringLiteral("update %1 set %2=%2").arg(r.table, r.column)));
        EXPECT_TRUE(admin->error.contains(kProcedures)) << admin->error.toStdString();
    }
    // A member inserted with any of them set is refused too.
    for (const char *column : {"AMT", "JF", "YAJIN", "STARTAMT", "STARTJF"}) {
        // Every insert is refused, so reusing ID 'r1' for each column never meets an existing row.
        EXPECT_FALSE(admin->Exec(
            QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, %1) values('r1', 'R1', 'R', 1)").arg(column)))
            << column;
        EXPECT_TRUE(admin->error.contains(kProcedures)) << admin->error.toStdString();
    }
}
