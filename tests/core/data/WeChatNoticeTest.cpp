/*
 * Tests PushWeChatMessage against a local database and a local HTTP server. SetUp registers a
 * table function in the cloud database that returns gNoticeRows for kAccount, and opens MainConn
 * on that database. It also creates a bill view with two rows, puts cloud mode and the account
 * into AppInfo, and starts a server whose /notice route records each request's parameters. A sent
 * notice is expected to come from the notice query for the type, then the bill query, then one GET
 * carrying the account and the bill columns the notice row names. The second test covers each
 * condition under which nothing may be sent.
 */
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/data/WebUtils.h"
#include "platform/base/AnsiCodec.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "support/TempProgramFolder.h"
#include "tests/platform/net/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

const QString kCloudDatabase = QStringLiteral("PV_YUNINFO");
// The quote in the account shows up doubled in the expected SQL and unchanged in the received
// request.
const QString kAccount = QStringLiteral("A'01");

// The notice rows the cloud account's function gives for kAccount.
QList<QVariantList> gNoticeRows;

// The cloud database's notice function, as far as these tests need it.
void RegisterNoticeFunctionOnce()
{
    // The static initialiser runs the lambda only on the first call in the process, so every SetUp
    // can call this without adding the function to the global catalogue again.
    static const bool registered = [] {
        const auto text = [](const char *name) {
            return ResultColumn{QString::fromLatin1(name), QStringLiteral("NVARCHAR(200)"), ColumnType::Text};
        };
        RoutineCatalog::global()
            .database(kCloudDatabase)
            .addTableFunction(
                QStringLiteral("FUN_T_L_WEIXIN_MSG"), {{QStringLiteral("@ACCOUNTID"), QStringLiteral("NVARCHAR(50)")}},
                {text("ADDRESS"), text("TYPE"), text("PARAM1"), text("PARAM2"), text("PARAM3"), text("PARAM4"),
                 text("Param9")},
                [](RoutineCall &call) {
                    // gNoticeRows is read at call time, so the rows SetUp fills in after
                    // registering are the ones returned; any other account id gets no rows.
                    return call.text(QStringLiteral("@ACCOUNTID")) == kAccount ? gNoticeRows : QList<QVariantList>();
                });
        return true;
    }();
    (void)registered;
}

class WeChatNoticeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterNoticeFunctionOnce();
        // The cloud database has to exist in this test's data folder before MainConn opens it
        // below.
        SqlServer(home.path() + QStringLiteral("/Data")).createDatabase(kCloudDatabase);
        CreateGlobals();
        MainConn->Close();
        MainConn->ClearParams();
        MainConn->Tag = 1;
        MainConn->SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        MainConn->SetParam(QStringLiteral("Database"), kCloudDatabase);
        MainConn->Open();
        // B1 has an OPENID and values holding a quote, a space, "#", "&" and "=" to exercise
        // encoding. B2 has an empty OPENID, so BillQuery's filter gives no row for it.
        MainConn->Direct().executeNative(QStringLiteral(
            "create table VIW_PRINT_GOODSCOST (ID nvarchar(36), OPENID nvarchar(50), BILLCODE nvarchar(50), "
            "NAME nvarchar(50), AMT money, MEMO nvarchar(50));"
            "insert into VIW_PRINT_GOODSCOST values('B1', 'o-1', 'XF''01 #2', '张三&x=1', 12.5, 'memo');"
            "insert into VIW_PRINT_GOODSCOST values('B2', '', 'XF02', '李四', 3, '');"));
        // With bYun at 1 a notice may be sent; the first case of the second test sets it to 0.
        AppInfo.Insert(QStringLiteral("bYun"), 1);
        AppInfo.Insert(QStringLiteral("AccountID"), kAccount);

        // The handler runs on the server's thread, so every access to received goes through mutex.
        server.server().Get("/notice", [this](const httplib::Request &request, httplib::Response &response) {
            const std::lock_guard<std::mutex> lock(mutex);
            received.push_back(request.params);
            response.status = 500;   // the answer is not read
        });
        server.start();
        // This row is filled only after start() because its address carries the server's port. Its
        // PARAM1 to PARAM4 name BILLCODE, NAME, AMT and a column the view lacks, and Param9 names
        // MEMO.
        gNoticeRows = {{server.url(QStringLiteral("/notice?")), QStringLiteral("SPXF"), QStringLiteral("BILLCODE"),
                        QStringLiteral("NAME"), QStringLiteral("AMT"), QStringLiteral("NOSUCHCOLUMN"),
                        QStringLiteral("MEMO")}};
    }

    void TearDown() override
    {
        // The first test's observer captures a local list, so it is removed before that list is
        // gone.
        MainConn->SetStatementObserver(nullptr);
        MainConn->Close();
        // Resets cloud mode so that later tests in the process do not inherit it.
        AppInfo.Insert(QStringLiteral("bYun"), 0);
    }

    static QString BillQuery(const QString &id)
    {
        // The id is placed between the quotes as given. This lets the last case of the second test
        // append a condition on a column the view lacks, so the bill query fails.
        return QStringLiteral("select * from [VIW_PRINT_GOODSCOST] where ISNULL(OPENID,'')<>'' and ID=")
               + QStringLiteral("'") + id + QStringLiteral("'");
    }

    size_t RequestCount()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return received.size();
    }

    TempProgramFolder home;
    LocalHttpServer server;
    std::mutex mutex;
    std::vector<httplib::Params> received;
};

// Answers "<missing>" rather than an empty string, so that in failure output a parameter that was
// not sent stands apart from one sent empty.
std::string ReceivedValue(const httplib::Params &params, const char *name)
{
    const auto found = params.find(name);
    return found == params.end() ? std::string("<missing>") : found->second;
}

}

TEST_F(WeChatNoticeTest, SendsTheBillColumnsTheNoticeFunctionNamesEncoded)
{
    QStringList statements;
    // Records every statement MainConn runs; the first one must be the notice query.
    MainConn->SetStatementObserver([&statements](const QString &sql, const QStringList &) { statements << sql; });

    EXPECT_TRUE(PushWeChatMessage(QStringLiteral("SPXF"), BillQuery(QStringLiteral("B1"))));

    ASSERT_FALSE(statements.isEmpty());
    EXPECT_EQ(statements.first().toStdString(),
              "set nocount on select * from [PV_YUNINFO].dbo.[FUN_T_L_WEIXIN_MSG]('A''01') where TYPE='SPXF'");
    // One notice row and one matching bill give exactly one request.
    ASSERT_EQ(RequestCount(), 1u);
    const httplib::Params &params = received.front();
    EXPECT_EQ(ReceivedValue(params, "account"), "A'01");
    EXPECT_EQ(ReceivedValue(params, "BILLCODE"), "XF'01 #2");
    // NAME is expected as the ANSI bytes ToAnsi gives, not as UTF-8.
    EXPECT_EQ(ReceivedValue(params, "NAME"), ToAnsi(QStringLiteral("张三&x=1")).toStdString());
    // Compared as a number, so any decimal text for 12.5 passes.
    EXPECT_EQ(QString::fromStdString(ReceivedValue(params, "AMT")).toDouble(), 12.5);
    // Only PARAM columns in that letter case count; a named column the bill
    // lacks is skipped; "&" and "=" in a value stay data.
    EXPECT_EQ(params.size(), 4u);
}

TEST_F(WeChatNoticeTest, NothingIsSentWithoutCloudModeNoticeOrBill)
{
    struct Case {
        const char *what;
        int cloud;
        QString type;
        QString billId;
    };
    const Case cases[] = {
        {"not cloud mode", 0, QStringLiteral("SPXF"), QStringLiteral("B1")},
        {"no notice for the type", 1, QStringLiteral("CZCZ"), QStringLiteral("B1")},
        {"quoted type", 1, QStringLiteral("SPXF' or '1'='1"), QStringLiteral("B1")},
        {"member without WeChat", 1, QStringLiteral("SPXF"), QStringLiteral("B2")},
        {"bill query fails", 1, QStringLiteral("SPXF"), QStringLiteral("B1' and NOSUCH=1 --")},
    };
    for (const Case &c : cases) {
        // Set on each case, so only the first case runs outside cloud mode.
        AppInfo.Insert(QStringLiteral("bYun"), c.cloud);
        EXPECT_FALSE(PushWeChatMessage(c.type, BillQuery(c.billId))) << c.what;
    }
    // Checked once after all cases, so a request sent by any one of them fails the test.
    EXPECT_EQ(RequestCount(), 0u);
}
