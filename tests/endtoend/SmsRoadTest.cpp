// The notice SMS through the real program on a fresh database: log in as
// 001 with an SMS account and Config.ini naming a gateway on 127.0.0.1; a
// saved consumption's notice reaches the main window as message 1324, which
// sends it and logs it before the call returns; with the gateway gone the
// next message is logged as "error".
#include "RoadSupport.h"
#include "app/tessvik/ProgramStart.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/data/WebUtils.h"
#include "core/shell/forms/F_Main.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/ui/MessageBus.h"
#include "report/NotifySms.h"
#include "support/FormDriver.h"
#include "tests/platform/net/LocalHttpServer.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// The drop and re-create replace the shipped VIW_PRINT_GOODSCOST with a view over the test table.
// The notice then reads the client name, mobile and amount of row S1.
const char *const kSaleView = R"(
create table T_X_SALE (ID nvarchar(50) primary key, CLIENTNAME nvarchar(50), MOBILE nvarchar(50), AMT money);
drop view VIW_PRINT_GOODSCOST;
create view VIW_PRINT_GOODSCOST as select ID, CLIENTNAME, MOBILE, AMT from T_X_SALE;
insert into T_X_SALE values('S1', '张三', '13800138000', 25);
)";

// The gateway URL is appended as [MsgConfig] SendMsgURL after the section that
// PrepareStandaloneFolder wrote.
void PrepareProgramFolder(const TempProgramFolder &home, const QString &gateway)
{
    PrepareStandaloneFolder(home);
    QFile config(home.file(QStringLiteral("Config.ini")));
    ASSERT_TRUE(config.open(QIODevice::Append));
    config.write(("[MsgConfig]\nSendMsgURL=" + gateway + "\n").toUtf8());
    auto db = SqlServer(home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    db->executeNative(QString::fromUtf8(kSaleView));
    // The SMS account and SMSCOST are set in T_F_ACCOPT. The view's template is replaced so that
    // [CLIENTNAME] and [AMT] are filled from the sale row.
    for (const char *sql :
         {"update T_F_ACCOPT set VALUE='shop' where NAME='SmsUserName'",
          "update T_F_ACCOPT set VALUE='pw-4711' where NAME='SmsPassWord'",
          "update T_F_ACCOPT set VALUE='1' where NAME='SMSCOST'",
          "delete from T_L_SMSTEMPLATE where MOD='VIW_PRINT_GOODSCOST'",
          "insert into T_L_SMSTEMPLATE(MOD, CONTENT) values('VIW_PRINT_GOODSCOST', N'[CLIENTNAME]消费[AMT]元')"})
        db->execute(QString::fromUtf8(sql));
}

// Reads T_L_SMSLOG through the program's connection in ID order, each row as
// NAME|MOBILE|CODE|BSEND|CREATEUSER, so a whole log compares as one list.
QStringList SmsLog()
{
    QStringList rows;
    for (const auto &row :
         MainConn->Direct().query("select NAME, MOBILE, CODE, BSEND, CREATEUSER from T_L_SMSLOG order by ID").rows) {
        QStringList values;
        for (const QVariant &value : row)
            values << value.toString();
        rows << values.join(u'|');
    }
    return rows;
}

}

TEST(SmsRoad, TheMainWindowSendsAndLogsMessage1324)
{
    auto gateway = std::make_unique<LocalHttpServer>();
    std::mutex mutex;
    QStringList received;
    // The handler runs on the server's thread, hence the mutex around received. Its answer, 100,
    // is what the log keeps as CODE.
    gateway->server().Get("/tx/", [&](const httplib::Request &request, httplib::Response &response) {
        const std::lock_guard<std::mutex> lock(mutex);
        received << QString::fromStdString(request.target);
        response.set_content("100", "text/plain");
    });
    gateway->start();
    TempProgramFolder home;
    PrepareProgramFolder(home, gateway->url(QStringLiteral("/tx/")));
    QApplication::setQuitOnLastWindowClosed(false);

    std::unique_ptr<RunningProgram> program;
    QPointer<TfrmF_Main> window = StartLoggedInAs001(program);
    ASSERT_TRUE(window);

    // The request must already be in received when this call returns, so it is checked without any
    // waiting.
    SendNotifySms(QStringLiteral("S1"), QStringLiteral("VIW_PRINT_GOODSCOST"));
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ASSERT_EQ(received.size(), 1) << "sent before the call returned";
        // The query carries the account, the MD5 hex of the password, the mobile and the content
        // as the encoded bytes the gateway receives.
        EXPECT_EQ(received[0], QStringLiteral("/tx/?uid=shop&pwd=") + Md5Hex(QStringLiteral("pw-4711"))
                                   + QStringLiteral("&mobile=13800138000&content=%D5%C5%C8%FD%CF%FB%B7%D125%D4%AA"));
    }
    // CODE is the gateway's answer of 100, BSEND is 1 for a sent message, and CREATEUSER is -1.
    EXPECT_EQ(SmsLog(), QStringList{QStringLiteral("张三|13800138000|100|1|-1")});

    // Destroying the server leaves nothing listening at the URL, so the next send fails.
    gateway.reset();
    // WM_SENDSMS takes the number, name and content from these Param keys. The failed send is
    // logged with CODE error and BSEND 0.
    Param.Insert(QStringLiteral("SMSNumber"), QStringLiteral("13900139000"));
    Param.Insert(QStringLiteral("SMSName"), QStringLiteral("李四"));
    Param.Insert(QStringLiteral("SMSContent"), QStringLiteral("您好"));
    MainBus().send(WM_SENDSMS);
    EXPECT_EQ(SmsLog(), (QStringList{QStringLiteral("张三|13800138000|100|1|-1"),
                                     QStringLiteral("李四|13900139000|error|0|-1")}));
    EXPECT_EQ(Param.GetString(QStringLiteral("SMSContent")), QStringLiteral("您好")) << "the keys keep their values";

    EXPECT_TRUE(ExitWithoutBackup(window));
}
