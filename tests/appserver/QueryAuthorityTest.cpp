// A query reads and nothing else, and a function of the database is a
// routine: through a real server, a query that writes is refused with
// nothing committed whoever sends it, every procedure the desktop sends as
// a query runs for the operator holding the screen that sends it, and a
// function in an expression is admitted by its entry as an EXEC is.
#include "ServerFixture.h"

#include "appserver/RoutineRights.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/ServerProtocol.h"
#include "database/PaySigning.h"
#include "database/ShopDatabase.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "screens/ReportQuery.h"

#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

const QString kWxKey = QStringLiteral("wx-merchant-key-0123456789abcdef");
const QString kRefundText = QStringLiteral("app_id=1&biz_content={\"out_trade_no\":\"T1\",\"refund_amount\":\"99\"}"
                                           "&method=alipay.trade.refund");

QString SignCheck(const QString &sign)
{
    return QStringLiteral("select dbo.FUN_PAYSIGN_MATCHES('%1','%2') as S").arg(kRefundText, sign);
}

// A fresh RSA private key in PEM, for the Alipay requests.
QString RsaKeyPem()
{
    EVP_PKEY *key = EVP_RSA_gen(1024);
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    const QString pem = QString::fromLatin1(data, length);
    BIO_free(bio);
    EVP_PKEY_free(key);
    return pem;
}

}   // namespace

class QueryAuthorityTest : public AppServerTest {
protected:
    void SetUp() override
    {
        AppServerTest::SetUp();
        AddTheShopsCountRule();
        MainConn->Direct().execute(
            "insert into T_L_SHOP(ID, CODE, NAME) values('s1', 'S1', 'one') "
            "insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF) values('c1', '001', 'Ann', 50, 0) "
            "insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'G1', 'Tea') "
            "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('s1', 'g1', 10) "
            "insert into T_L_EMPLOY(ID, CODE, NAME, PASSWORD, ISSTOP, T_L_SHOP_ID) values('101', 'A1', 'Nobody', "
            "PWDENCRYPT('PA'), 0, 's1'), ('102', 'B2', 'Holder', PWDENCRYPT('PB'), 0, 's1')");
        // Sealed by the table's trigger as the settings form's save is.
        for (const auto &[name, value] :
             {std::pair{"WXSecret", kWxKey}, std::pair{"PavlenURL", QStringLiteral("http://127.0.0.1:9/pavlen")},
              std::pair{"PavlenKey", QStringLiteral("pavlen-key")}})
            MainConn->Direct().execute(
                QStringLiteral("update T_F_ACCOPT set VALUE=:v where NAME=:n"),
                {{QStringLiteral("v"), value}, {QStringLiteral("n"), QString::fromLatin1(name)}});
    }

    // A shop's own rule before a count consumption, which the database may
    // have beside the shipped routines: it refuses the member 'c2'.
    static void AddTheShopsCountRule()
    {
        RoutineCatalog::global()
            .database(ShopDatabase::kName)
            .addProcedure("PRO_CHECK_JCCOST",
                          {{"@T_L_GOODS_JC_ID", "NVARCHAR(50)"}, {"@T_L_CLIENT_ID", "NVARCHAR(50)"}},
                          [](RoutineCall &call) {
                              ResultSet result;
                              result.columns << ResultColumn{"RESULT", "NVARCHAR(100)", ColumnType::Text};
                              const bool refused = call.text("@T_L_CLIENT_ID") == QLatin1String("c2");
                              result.rows << QVariantList{refused ? QStringLiteral("本店今日不可消费") : QString()};
                              call.addResultSet(result);
                          });
    }

    static void Grant(const QString &operatorId, const QString &code)
    {
        MainConn->Direct().execute(QStringLiteral("insert into T_L_USERPRI(ID, USERID, PRI) values(newid(), :u, :p)"),
                                   {{QStringLiteral("u"), operatorId}, {QStringLiteral("p"), code}});
    }
};

// The merchant key checks a sign only for a pay window's holder: a function
// in a query is admitted by its entry, whatever the spelling or place, and by
// either method; the twin holding the checkout's right has it checked.
TEST_F(QueryAuthorityTest, TheSignCheckRunsOnlyForAPayWindowsHolder)
{
    auto nobody = LogIn("A1", "PA");
    const QStringList spellings{
        SignCheck(QStringLiteral("x")),
        SignCheck(PaySigning::Md5Sign(kRefundText, kWxKey)),
        QStringLiteral("select [dbo].[fun_paysign_matches]('x','x') as S"),
        QStringLiteral("select ID from T_L_SHOP where dbo.FUN_PAYSIGN_MATCHES(NAME, 'x') is not null"),
        QStringLiteral("select (select dbo.FUN_PAYSIGN_MATCHES('x','x')) as S"),
    };
    for (const QString &sql : spellings) {
        QString answer;
        EXPECT_FALSE(QueryFirst(*nobody, sql, answer)) << sql.toStdString();
        EXPECT_TRUE(answer.contains(RoutineRights::kNoRight)) << answer.toStdString();
    }
    const int logLines = Count("select count(*) from T_L_LOG");
    EXPECT_FALSE(nobody->Exec("insert into T_L_LOG(ID, T_L_EMPLOY_ID, DESCRIPTION) "
                              "select newid(), '101', dbo.FUN_PAYSIGN_MATCHES('x','x')"));
    EXPECT_TRUE(nobody->error.contains(RoutineRights::kNoRight)) << nobody->error.toStdString();
    EXPECT_EQ(Count("select count(*) from T_L_LOG"), logLines);

    Grant("102", "TfrmF_Cost");
    auto holder = LogIn("B2", "PB");
    QString matches;
    ASSERT_TRUE(QueryFirst(*holder, SignCheck(PaySigning::Md5Sign(kRefundText, kWxKey)), matches))
        << matches.toStdString();
    EXPECT_EQ(matches, QStringLiteral("1"));
    ASSERT_TRUE(QueryFirst(*holder, SignCheck(QStringLiteral("x")), matches)) << matches.toStdString();
    EXPECT_EQ(matches, QStringLiteral("0"));
    // The engine's own functions and the functions open to everyone still run.
    QString plain;
    ASSERT_TRUE(QueryFirst(*nobody, "select upper(NAME) + dbo.FUN_F_GETHZPY(NAME) from T_L_SHOP where ID='s1'", plain))
        << plain.toStdString();
    EXPECT_EQ(plain.left(3), QStringLiteral("ONE"));
    ASSERT_TRUE(QueryFirst(*nobody, "select T_L_SHOP_ID from dbo.FUN_GETSHOPPRI('101')", plain)) << plain.toStdString();
    EXPECT_EQ(plain, QStringLiteral("s1"));
}

// A table-valued function without an entry is refused in FROM, filled or
// inline, even to the administrator, before it runs.
TEST_F(QueryAuthorityTest, AFunctionWithoutAnEntryIsRefusedInFrom)
{
    bool ran = false;
    RoutineSet &routines = RoutineCatalog::global().database(ShopDatabase::kName);
    const QList<ResultColumn> columns{{QStringLiteral("V"), QStringLiteral("NVARCHAR(50)"), ColumnType::Text}};
    routines.addTableFunction(QStringLiteral("FUN_TEST_UNLISTED"), {}, columns, [&ran](RoutineCall &) {
        ran = true;
        return QList<QVariantList>{{QStringLiteral("row")}};
    });
    routines.addInlineTableFunction(QStringLiteral("FUN_TEST_UNLISTED_INLINE"), {}, columns,
                                    QStringLiteral("SELECT NAME AS V FROM T_L_SHOP"));
    auto admin = LogIn("001", "306142");
    for (const char *sql : {"select * from dbo.FUN_TEST_UNLISTED()", "select * from FUN_TEST_UNLISTED_INLINE() X"}) {
        QString answer;
        EXPECT_FALSE(QueryFirst(*admin, QLatin1String(sql), answer)) << sql;
        EXPECT_TRUE(answer.contains(RoutineRights::kNoRight)) << answer.toStdString();
    }
    EXPECT_FALSE(ran);
}

// A query commits nothing, whoever sends it: statements that write, and
// procedures that write, are refused before they run.
TEST_F(QueryAuthorityTest, AQueryThatWritesIsRefusedAndCommitsNothing)
{
    auto admin = LogIn("001", "306142");
    const QString forged = QStringLiteral("insert into T_L_LOG(ID, T_L_EMPLOY_ID, DESCRIPTION) "
                                          "values('forged', '-1', 'forged')");
    const QStringList writes{
        forged,
        QStringLiteral("select 1 as A ") + forged,
        QStringLiteral("update T_L_SHOP set NAME='x' where ID='s1'"),
        QStringLiteral("delete from T_L_STOCK"),
        QStringLiteral("exec PRO_SAVEUSERPRI '101','TfrmUserPri,T_L_EMPLOY,TfrmF_AmtChange',''"),
    };
    for (const QString &sql : writes) {
        QString answer;
        EXPECT_FALSE(QueryFirst(*admin, sql, answer)) << sql.toStdString();
        EXPECT_TRUE(answer.contains(QStringLiteral("A query only reads"))) << answer.toStdString();
    }
    EXPECT_EQ(Count("select count(*) from T_L_LOG where ID='forged'"), 0);
    EXPECT_EQ(Scalar("select NAME from T_L_SHOP where ID='s1'"), QStringLiteral("one"));
    EXPECT_EQ(Count("select count(*) from T_L_STOCK"), 1);
    EXPECT_EQ(Count("select count(*) from T_L_USERPRI where USERID='101'"), 0);
    // The same write as a statement still saves for its holder.
    EXPECT_TRUE(admin->Exec("update T_L_SHOP set NAME='two' where ID='s1'")) << admin->error.toStdString();
}

// 库存预警's query saved by a holder of 报表设置 with a grant in front of
// it, as the report settings save it: when the administrator's report fills
// and sends it as its query, it is refused and grants nothing; the report's
// own query runs for the administrator and for the report's holder.
TEST_F(QueryAuthorityTest, AReportQueryRunsOnlyWhatReads)
{
    const QString module = QStringLiteral("RPT_JXC_WARN");
    const QString shipped = Scalar(QStringLiteral("select RPTSQL from T_DD_MOD_TABLE where MOD='%1'").arg(module));
    Grant("101", "TfrmF_ReportSet");
    auto setter = LogIn("A1", "PA");
    ASSERT_TRUE(
        setter->db.DBSQL(QStringLiteral("select * from T_DD_LISTFIND where MOD='%1'").arg(module), setter->error));
    const QString planted = QStringLiteral("exec PRO_SAVEUSERPRI '101','TfrmUserPri,T_L_EMPLOY,TfrmF_AmtChange','' ")
                            + shipped;
    ASSERT_TRUE(setter->Exec(ReportSetSaveBatch(module, planted, setter->db.GetDS()))) << setter->error.toStdString();

    const QList<ReportFindValue> finds{{QStringLiteral("T_L_SHOP_ID"), ReportFindValue::Key, QStringLiteral("s1"), {}}};
    auto admin = LogIn("001", "306142");
    ASSERT_TRUE(
        admin->db.DBSQL(QStringLiteral("select RPTSQL from T_DD_MOD_TABLE where MOD='%1'").arg(module), admin->error));
    const ReportQuery stored = MakeReportQuery(admin->db.GetDS()->FieldAt(0).AsString(), finds);
    ASSERT_TRUE(stored.Ok()) << stored.error.toStdString();
    QString answer;
    EXPECT_FALSE(QueryFirst(*admin, stored.sql, answer));
    EXPECT_TRUE(answer.contains(QStringLiteral("PRO_SAVEUSERPRI"))) << answer.toStdString();
    EXPECT_EQ(Count("select count(*) from T_L_USERPRI where USERID='101' and PRI<>'TfrmF_ReportSet'"), 0);

    Grant("102", module);
    auto holder = LogIn("B2", "PB");
    const ReportQuery report = MakeReportQuery(shipped, finds);
    ASSERT_TRUE(report.Ok()) << report.error.toStdString();
    for (Workstation *station : {admin.get(), holder.get()}) {
        ASSERT_TRUE(station->db.DBSQL(report.sql, station->error)) << station->error.toStdString();
        ASSERT_TRUE(station->db.DBSQL("select NAME from T_L_GOODS where ID='g1'", station->error));
        EXPECT_EQ(station->db.GetDS()->FieldAt(0).AsString(), QStringLiteral("Tea"));
    }
}

// Every procedure the desktop sends as a query is declared a read and runs
// for an operator who is not the administrator and holds the right of the
// screen that sends it.
TEST_F(QueryAuthorityTest, EveryDeclaredReadRunsAsAQueryForTheScreensHolder)
{
    const struct {
        const char *call;
        const char *right;   // the screen's; empty: the main window's, open to every operator
    } reads[] = {
        {"exec PRO_CHECKCARD '001','CZ'", "TfrmF_Charge"},
        {"exec PRO_CHECKCARDID 'c1','CZ'", "TfrmF_Charge"},
        {"exec PRO_CHECKCLIENTPASS 'c1','x'", "TfrmF_Cost"},
        {"exec PRO_CHECKEMPLOYPASS NULL,'001','x'", ""},
        {"exec PRO_CHECK_DEL 'T_L_GOODS','g1'", "T_L_GOODS_DELETE"},
        {"exec PRO_CHECK_JCCOST 'j1','c1'", "TfrmF_CostJC"},
        {"exec PRO_GETCALCSUM '2026-01-01','2026-12-31','102'", ""},
        {"exec PRO_GETCALCSUM_BYALL '2026-01-01','2026-12-31','s1','102'", "TfrmF_Sum"},
        {"exec PRO_GETGOODSJCTIMES 'c1','',''", "TfrmF_CostJC"},
        {"exec PRO_GET_T_B_P_BILL_GOODS 's1','Tea'", "T_B_P_BILL_NEW"},
        {"exec PRO_JXC_QTYWARN 's1',NULL,NULL", "RPT_JXC_WARN"},
        {"exec PRO_HINT_GETBIRTHDAY", ""},
        {"exec PRO_HINT_GETENDDATE", ""},
        {"EXEC [PRO_HINT_GETJCENDDATE]", ""},
        {"EXEC [PRO_HINT_GETSELFDEF4]", ""},
        {"EXEC PRO_GETMAINCHART", ""},
        {"EXEC PRO_GETMAINCHART1", ""},
        {"EXEC PRO_MAKEPAYURL 'tea',12.5,'s1','1345','','P1'", "TfrmF_Cost"},
        {"EXEC PRO_MAKEPAYURL_QUERY 's1','','P1'", "TfrmF_Cost"},
        {"EXEC PRO_MAKEPAYURL_RETURN 12.5,'s1','','P1'", "RPT_PAVLENPAY_DETAIL_DELETE"},
        {"EXEC PRO_PAYREQUEST_ALIPAY 'ja','pay','1345','','102'", "TfrmF_Cost"},
        {"EXEC PRO_PAYREQUEST_WXPAY 'jw','query','','','102'", "TfrmF_Cost"},
        {"EXEC PRO_REFUNDREQUEST_ALIPAY 'jar','102'", "RPT_ALIPAY_DETAIL_DELETE"},
        {"EXEC PRO_REFUNDREQUEST_WXPAY 'jwr','102'", "RPT_WXPAY_DETAIL_DELETE"},
    };
    // The journal rows and payments the pay requests are made from, the merchant settings.
    MainConn->Direct().execute(
        "insert into T_L_ALIPAY(ID, trade_no, out_trade_no, total_amount, T_L_SHOP_ID) values('ap1', 'A1', 'P0', "
        "12.5, 's1') insert into T_L_WXPAY(ID, transaction_id, out_trade_no, total_fee, T_L_SHOP_ID) values('wp1', "
        "'W1', 'P3', 12.5, 's1') insert into T_L_PAYJOURNAL(ID, SERVICE, KIND, TRADENO, PAYROWID, AMT, T_L_SHOP_ID) "
        "values('ja', 'alipay', 'pay', 'P1', null, 12.5, 's1'), ('jw', 'wxpay', 'pay', 'P2', null, 12.5, 's1'), "
        "('jar', 'alipay', 'refund', 'A1', 'ap1', 12.5, 's1'), ('jwr', 'wxpay', 'refund', 'W1', 'wp1', 12.5, 's1'), "
        "('jpr', 'pavlen', 'refund', 'P1', 'pp1', 12.5, 's1')");
    for (const auto &[name, value] :
         {std::pair{"APPKey", RsaKeyPem()}, std::pair{"APAppID", QStringLiteral("2016")},
          std::pair{"WXAppID", QStringLiteral("wx1")}, std::pair{"WXSHOPID", QStringLiteral("mch1")}})
        MainConn->Direct().execute(QStringLiteral("update T_F_ACCOPT set VALUE=:v where NAME=:n"),
                                   {{QStringLiteral("v"), value}, {QStringLiteral("n"), QString::fromLatin1(name)}});
    const RoutineSet *routines = RoutineCatalog::global().find(ShopDatabase::kName);
    ASSERT_NE(routines, nullptr);
    QStringList declared;
    for (const Routine &routine : routines->all())
        if (routine.readOnly)
            declared << routine.name.toUpper();
    QStringList tried;
    for (const auto &read : reads) {
        const QString call = QLatin1String(read.call);
        tried << call.section(QLatin1Char(' '), 1, 1).remove('[').remove(']').toUpper();
        const QString right = QLatin1String(read.right);
        MainConn->Direct().execute("delete from T_L_USERPRI where USERID='102'");
        if (!right.isEmpty()) {
            EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_PRI where PRI='%1'").arg(right)), 1) << read.right;
            Grant("102", right);
        }
        auto holder = LogIn("B2", "PB");
        EXPECT_TRUE(holder->db.DBSQL(call, holder->error)) << read.call << ": " << holder->error.toStdString();
    }
    declared.sort();
    tried.sort();
    EXPECT_EQ(tried.join(' ').toStdString(), declared.join(' ').toStdString());
}

// The shop's own count rule, sent by 会员计次消费 as a query: it answers the
// holder of the count consumption (its refusal too, as a row), and refuses
// an operator without it, who cannot open the form.
TEST_F(QueryAuthorityTest, TheShopsCountRuleAnswersTheCountConsumptionsHolderOnly)
{
    const QString check = QStringLiteral("exec PRO_CHECK_JCCOST 'j1','%1'");
    auto without = LogIn("A1", "PA");
    EXPECT_FALSE(without->db.DBSQL(check.arg("c1"), without->error));
    EXPECT_EQ(ServerProtocol::StaffText(without->error), QStringLiteral("您无权限执行此操作！"))
        << without->error.toStdString();

    Grant("102", "TfrmF_CostJC");
    auto holder = LogIn("B2", "PB");
    const struct {
        const char *member;
        QString answer;
    } answers[] = {{"c1", QString()}, {"c2", QStringLiteral("本店今日不可消费")}};
    for (const auto &a : answers) {
        ASSERT_TRUE(holder->db.DBSQL(check.arg(a.member), holder->error)) << holder->error.toStdString();
        EXPECT_EQ(holder->db.GetDS()->FieldAt(0).AsString(), a.answer) << a.member;
    }
}
