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
const QString kProcedures = QStringLiteral("written only by the database's procedures");
const QString kSystemRow = QStringLiteral("系统默认数据不允许删除！");
const QString kHeld = QStringLiteral("数据有已被使用，不能删除！");
const QString kNoRule = QStringLiteral("has no write rule");
const QString kUpdateOr = QStringLiteral("Not supported by the SQL engine: UPDATE OR");

// An operator's workstation in network mode.
struct Station {
    DBConnection connection;
    DBPkg db;
    QString error;

    bool Exec(const QString &sql) { return db.doSQL(sql, error); }
    // Reads the rows, changes them and saves the change packet.
    bool Save(const QString &select, const QString &table, const QString &key,
              const std::function<void(DataSet &)> &edit)
    {
        DBPkg rows;
        rows.SetConn(&connection);
        if (!rows.DBSQL(select, error))
            return false;
        edit(*rows.GetDS());
        return rows.SaveData(table, key, error);
    }
};

void SetField(DataSet &rows, const char *field, const QVariant &value)
{
    rows.Edit();
    rows.FieldByName(QString::fromLatin1(field)).SetValue(value);
    rows.Post();
}

}   // namespace

class WriteRulesTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        MainConn->Direct().executeNative("CREATE TABLE T_UNDECLARED (ID NVARCHAR(50) PRIMARY KEY)");
        MainConn->Direct().execute(
            "insert into T_L_CLIENTLEVEL(ID, NAME) values('lv', 'gold'), ('lv2', 'unused') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, T_L_CLIENTLEVEL_ID) values('c1', '001', 'Ann', 50, 'lv'), "
            "('c2', '002', 'Bob', 0, 'lv') "
            "insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'Branch'), ('s2', 'S2', 'Kiosk') "
            "insert into T_L_COST_JS(ID, T_L_CLIENT_ID, BEGINDATE, T_L_GOODS_JS_ID, T_L_SHOP_ID, ENDDATE) values "
            "('j1', 'c1', '2024-01-01 10:00:00', 'g', '-1', NULL), ('j2', 'c1', '2024-01-01 10:00:00', 'g', '-1', "
            "'2024-01-01 11:00:00') "
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP) values('101', 'A1', 'Nobody', PWDENCRYPT('PA'), "
            "0), ('102', 'B2', 'Holder', PWDENCRYPT('PB'), 0), ('103', 'C3', 'Leaving', NULL, 0)");
        for (const char *code :
             {"T_L_SHOP_DELETE", "T_L_CLIENTLEVEL_DELETE", "T_L_CLIENT_EDIT", "TfrmF_SysSet", "TfrmF_Log",
              "T_L_EMPLOY_DELETE", "T_L_EMPLOY_EDIT", "RPT_ALIPAY_DETAIL_DELETE", "TfrmF_CostJS_DELETE"})
            MainConn->Direct().execute(
                QStringLiteral("insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), '102', '%1')").arg(code));
    }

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
        QStringList values;
        for (const char *sql :
             {"select count(*) from T_L_SHOP", "select count(*) from T_L_CLIENTLEVEL", "select count(*) from T_L_LOG",
              "select count(*) from T_L_COST_JS", "select count(*) from T_L_EMPLOY where ISSTOP=0",
              "select count(*) from T_S_REQUESTDONE", "select count(*) from T_L_ALIPAY",
              "select count(*) from T_L_WXPAY", "select count(*) from T_L_PAYJOURNAL",
              "select count(*) from T_UNDECLARED", "select count(*) from T_L_CLIENT",
              "select isnull(YAJIN,0)+isnull(STARTAMT,0)+isnull(STARTJF,0) from T_L_CLIENT where ID='c1'",
              "select NAME from T_L_CLIENT where ID='c1'", "select ENDDATE from T_L_CLIENT where ID='c1'",
              "select VALUE from T_F_ACCOPT where NAME='JFDXNUM'", "select BEGINDATE from T_L_COST_JS where ID='j1'",
              "select PASSWORD from T_L_EMPLOY where ID='101'"})
            values << Scalar(sql);
        return values.join('/');
    }

    struct Operator {
        QString code, password;
    };
    const Operator nobody{"A1", "PA"}, holder{"B2", "PB"}, administrator{"001", "306142"};

    // Runs the write as each operator in turn: an expected text is the
    // refusal (and nothing changes), "" a write that goes through.
    void Expect(const std::function<bool(Station &)> &write, const char *what,
                const std::vector<std::pair<Operator, QString>> &outcomes)
    {
        for (const auto &[op, expected] : outcomes) {
            auto station = LogIn(op.code, op.password);
            const QString before = Fingerprint();
            const bool saved = write(*station);
            SCOPED_TRACE(op.code.toStdString() + ": " + what + ": " + station->error.toStdString());
            if (expected.isEmpty()) {
                EXPECT_TRUE(saved);
                continue;
            }
            EXPECT_FALSE(saved);
            EXPECT_TRUE(station->error.contains(expected));
            EXPECT_EQ(Fingerprint(), before);
        }
    }
};

TEST_F(WriteRulesTest, StatementsWriteOnlyWhatTheRuleOfTheirTableAllowsTheOperator)
{
    const struct {
        const char *what;
        const char *sql;
        QString nobody, holder, administrator;
    } cases[] = {
        {"a deposit", "update T_L_CLIENT set YAJIN=5000 where ID='c1'", kProcedures, kProcedures, kProcedures},
        {"opening figures", "update T_L_CLIENT set STARTAMT=-3000, STARTJF=-700 where ID='c1'", kProcedures,
         kProcedures, kProcedures},
        {"a member born with a deposit", "insert into T_L_CLIENT(ID, CODE, NAME, YAJIN) values('c8', '008', 'X', 5)",
         kNoRight, kNoRight, kProcedures},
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
        {"a member's name", "update T_L_CLIENT set NAME='Zoe' where ID='c1'", kNoRight, "", ""},
        // A conflict resolved by REPLACE deletes the other row unseen by the
        // rules (and the delete rule): an editor would delete a member.
        {"a member replaced by an edit", "update or replace T_L_CLIENT set ID='c1' where ID='c2'", kUpdateOr, kUpdateOr,
         kUpdateOr},
        {"a log line replaced", "update or replace T_L_LOG set ID=ID", kUpdateOr, kUpdateOr, kUpdateOr},
        {"an edit ignoring conflicts", "update or ignore [T_L_CLIENT] set CODE='001' where ID='c2'", kUpdateOr,
         kUpdateOr, kUpdateOr},
        {"a shop nothing holds", "delete from T_L_SHOP where ID='s1'", kNoRight, "", ""},
    };
    for (const auto &c : cases) {
        Expect([&c](Station &s) { return s.Exec(QString::fromUtf8(c.sql)); }, c.what,
               {{nobody, c.nobody}, {holder, c.holder}, {administrator, c.administrator}});
    }
    EXPECT_EQ(Count("select count(*) from T_L_SHOP where ID='s1'"), 0);
    EXPECT_EQ(Scalar("select NAME from T_L_CLIENT where ID='c1'"), "Zoe");

    // Housekeeping is anyone's, only as the desktop writes it.
    Expect(
        [](Station &s) {
            return s.Exec("insert into T_L_LOG(ID, LOGTYPE, DESCRIPTION) values(newid(), 1, 'x') "
                          "insert into T_L_COST_JS(ID, T_L_CLIENT_ID, BEGINDATE, T_L_GOODS_JS_ID, T_L_SHOP_ID) "
                          "values(newid(), 'c1', getdate(), 'g', '-1') "
                          "update T_L_COST_JS set REMARK='late' where ENDDATE is null");
        },
        "housekeeping", {{nobody, ""}, {holder, ""}});
    Expect(
        [](Station &s) {
            return s.Exec(
                "insert into T_L_COST_JS(ID, T_L_CLIENT_ID, BEGINDATE, T_L_GOODS_JS_ID, T_L_SHOP_ID, ENDDATE) "
                "values('j3', 'c1', getdate(), 'g', '-1', getdate())");
        },
        "a check-in born settled", {{nobody, kNoRight}});
}

TEST_F(WriteRulesTest, ChangePacketsPassTheSameRulesRowByRow)
{
    const auto options = [](const char *name, const char *value) {
        return [=](Station &s) {
            return s.Save(QStringLiteral("select * from T_F_ACCOPT where NAME='%1'").arg(name), "T_F_ACCOPT", "NAME",
                          [value](DataSet &rows) { SetField(rows, "VALUE", value); });
        };
    };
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
    Expect(operatorRow("-1", remove), "the administrator deleted", {{holder, kSystemRow}, {administrator, kSystemRow}});
    Expect(operatorRow("-1", [](DataSet &rows) { SetField(rows, "ISSTOP", 1); }), "the administrator stopped",
           {{holder, kSystemRow}});
    Expect(operatorRow("101", [](DataSet &rows) { SetField(rows, "PASSWORD", "x"); }), "a password by packet",
           {{holder, kNoRight}, {administrator, kNoRight}});
    Expect(operatorRow("103", remove), "an operator deleted", {{nobody, kNoRight}, {holder, ""}});
    EXPECT_EQ(Count("select count(*) from T_L_EMPLOY where ID='103'"), 0);
    Expect([](Station &s) { return s.Exec("exec PRO_DELETEEMPLOY '-1'"); }, "the administrator deleted by routine",
           {{holder, kSystemRow}, {administrator, kSystemRow}});

    const auto level = [](const char *id) {
        return [=](Station &s) {
            return s.Save(QStringLiteral("select * from T_L_CLIENTLEVEL where ID='%1'").arg(id), "T_L_CLIENTLEVEL",
                          "ID", [](DataSet &rows) { rows.Delete(); });
        };
    };
    Expect(level("lv"), "a held level", {{nobody, kNoRight}, {holder, kHeld}});
    Expect(level("lv2"), "an unused level", {{nobody, kNoRight}, {holder, ""}});
    Expect(
        [](Station &s) {
            return s.Save("select ID, NAME, STARTAMT from T_L_CLIENT where ID='c1'", "T_L_CLIENT", "ID",
                          [](DataSet &rows) { SetField(rows, "STARTAMT", -3000); });
        },
        "an opening by packet", {{holder, kProcedures}, {administrator, kProcedures}});

    // Money held, a payment's proof, the server's keys and the head shop are
    // no packet's either, whoever sends it.
    MainConn->Direct().executeNative("insert into T_S_REQUESTDONE(ID, DONEAT) values('k1', 1)");
    const auto append = [](const std::vector<std::pair<QString, QVariant>> &values) {
        return [values](DataSet &rows) {
            rows.Append();
            for (const auto &[field, value] : values)
                rows.FieldByName(field).SetValue(value);
            rows.Post();
        };
    };
    const struct {
        const char *what, *select, *table;
        std::function<void(DataSet &)> edit;
        QString holder, administrator;
    } packets[] = {
        {"a deposit", "select ID, YAJIN from T_L_CLIENT where ID='c1'", "T_L_CLIENT",
         [](DataSet &rows) { SetField(rows, "YAJIN", 5000); }, kProcedures, kProcedures},
        {"opening points", "select ID, STARTJF from T_L_CLIENT where ID='c1'", "T_L_CLIENT",
         [](DataSet &rows) { SetField(rows, "STARTJF", -700); }, kProcedures, kProcedures},
        {"a member born with a deposit", "select * from T_L_CLIENT where 1=2", "T_L_CLIENT",
         append({{"ID", "c8"}, {"CODE", "008"}, {"NAME", "X"}, {"YAJIN", 5000}}), kNoRight, kProcedures},
        {"a forged paid WeChat payment", "select * from T_L_WXPAY where 1=2", "T_L_WXPAY",
         append({{"ID", "W0"}, {"out_trade_no", "N1"}, {"total_fee", 100}, {"transaction_id", "4209"}}), kProcedures,
         kProcedures},
        {"the request keys", "select * from T_S_REQUESTDONE", "T_S_REQUESTDONE",
         [](DataSet &rows) {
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

// Every table of the shipped schema has its rule.
TEST_F(WriteRulesTest, EveryTableOfTheShopDatabaseHasOneDeclaredRule)
{
    const ResultSet tables = MainConn->Direct().query("select name from sysobjects where xtype='U' order by name");
    ASSERT_GT(tables.rows.size(), 90);
    QStringList undeclared;
    for (const QVariantList &row : tables.rows) {
        const QString table = row.value(0).toString();
        if (table != "T_TEST" && table != "T_UNDECLARED" && !WriteRules::Of(table))
            undeclared << table;
    }
    EXPECT_TRUE(undeclared.isEmpty()) << undeclared.join(' ').toStdString();
    QStringList repeated;
    for (const WriteRules::Rule &rule : WriteRules::All())
        if (&*WriteRules::Of(rule.table) != &rule)
            repeated << rule.table;
    EXPECT_TRUE(repeated.isEmpty()) << repeated.join(' ').toStdString();
}

// What the saving procedures read as money held or counted is written by
// them alone: by statement neither the administrator nor anyone else sets it.
TEST_F(WriteRulesTest, NothingAProcedureReadsAsMoneyHeldOrCountedIsDirectlyWritable)
{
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
    };
    auto admin = LogIn("001", "306142");
    for (const auto &r : read) {
        SCOPED_TRACE(std::string(r.procedure) + " reads " + r.table + "." + r.column);
        EXPECT_FALSE(admin->Exec(QStringLiteral("update %1 set %2=%2").arg(r.table, r.column)));
        EXPECT_TRUE(admin->error.contains(kProcedures)) << admin->error.toStdString();
    }
    // A member inserted with any of them set is refused too.
    for (const char *column : {"AMT", "JF", "YAJIN", "STARTAMT", "STARTJF"}) {
        EXPECT_FALSE(admin->Exec(
            QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, %1) values('r1', 'R1', 'R', 1)").arg(column)))
            << column;
        EXPECT_TRUE(admin->error.contains(kProcedures)) << admin->error.toStdString();
    }
}
