/*
 * Exercises SendNotifySms against a test database. SetUp builds the print views over a one-row
 * bill table, sets the company name and stores a "[CLIENTNAME]" template for each view. It also
 * turns SMSCOST on and SMSCHARGE off, and hooks the main message bus so each WM_SENDSMS is
 * recorded with the number, name and content read from Param when the message is handled.
 * NotifySmsSwitch maps a view to the option that decides whether it sends. TearDown clears the
 * options and the handler so other tests see neither.
 */
#include "support/ShopDatabaseFixture.h"

#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/ui/MessageBus.h"
#include "report/NotifySms.h"

namespace {

// Every view selects the same columns from T_X_BILL, so any of them finds row S1 with a name, a
// mobile number and an amount.
const char *const kViews = R"(
drop view VIW_PRINT_CHARGE;
drop view VIW_PRINT_JB;
create table T_X_BILL (ID nvarchar(50) primary key, CLIENTNAME nvarchar(50), MOBILE nvarchar(50), AMT money);
drop view VIW_PRINT_GOODSCOST;
create view VIW_PRINT_GOODSCOST as select ID, CLIENTNAME, MOBILE, AMT from T_X_BILL;
create view VIW_PRINT_CHARGE as select * from VIW_PRINT_GOODSCOST;
drop view if exists VIW_PRINT_CHANGECARD;
create view VIW_PRINT_CHANGECARD as select * from VIW_PRINT_GOODSCOST;
drop view if exists VIW_PRINT_BACK;
create view VIW_PRINT_BACK as select * from VIW_PRINT_GOODSCOST;
create view VIW_PRINT_JB as select * from VIW_PRINT_GOODSCOST;
insert into T_X_BILL values('S1', '张三', '13800138000', 12.5);
)";

// What reached the main window with message 1324.
struct SentSms {
    QString number, name, content;
};

class NotifySmsTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        MainConn->Direct().executeNative(QString::fromUtf8(kViews));
        MainConn->Direct().execute(QStringLiteral("update T_F_CORP set VALUE=N'岚禾小店' where NAME='CORPNAME'"));
        for (const char *view :
             {"VIW_PRINT_GOODSCOST", "VIW_PRINT_CHARGE", "VIW_PRINT_CHANGECARD", "VIW_PRINT_BACK", "VIW_PRINT_JB"})
            SetTemplate(QString::fromLatin1(view), QStringLiteral("[CLIENTNAME]"));
        AccOpt.Insert(QStringLiteral("SMSCOST"), 1);
        AccOpt.Insert(QStringLiteral("SMSCHARGE"), 0);
        // The values are read from Param at the moment the message arrives, so they reflect what
        // the sender stored just before posting it.
        MainBus().setHandler([this](int msg, qintptr, qintptr) -> qintptr {
            if (msg == WM_SENDSMS)
                sent.push_back({Param.GetString(QStringLiteral("SMSNumber")),
                                Param.GetString(QStringLiteral("SMSName")),
                                Param.GetString(QStringLiteral("SMSContent"))});
            return 0;
        });
    }
    void TearDown() override
    {
        MainBus().setHandler(nullptr);
        AccOpt.Insert(QStringLiteral("SMSCOST"), QVariant());
        AccOpt.Insert(QStringLiteral("SMSCHARGE"), QVariant());
        ShopDatabaseTest::TearDown();
    }
    void SetTemplate(const QString &view, const QString &text)
    {
        // Deleting first keeps a single template row per view, so each test sees only the text it
        // set.
        MainConn->Direct().execute(QStringLiteral("delete from T_L_SMSTEMPLATE where MOD='%1'").arg(view));
        MainConn->Direct().execute(
            QStringLiteral("insert into T_L_SMSTEMPLATE(MOD, CONTENT) values('%1', N'%2')").arg(view, text));
    }

    std::vector<SentSms> sent;
};

}

TEST(NotifySmsSwitch, OnlyMoneyViewsHaveASwitch)
{
    // The lookup ignores case, matches whole view names (GOODSCOSTD has no switch) and lets
    // several views share one option. An empty option means the view has no switch.
    const std::pair<const char *, const char *> cases[] = {
        {"VIW_PRINT_FASTCOST", "SMSCOST"},
        {"viw_print_goodscost", "SMSCOST"},
        {"VIW_PRINT_JCCOST", "SMSCOST"},
        {"VIW_PRINT_JSCOST", "SMSCOST"},
        {"VIW_PRINT_CHARGE", "SMSCHARGE"},
        {"VIW_PRINT_CHARGEJC_TC", "SMSCHARGE"},
        {"VIW_PRINT_CHARGEJC", "SMSCHARGE"},
        {"VIW_PRINT_JFDH", "SMSJFDH"},
        {"VIW_PRINT_CHANGECARD", ""},
        {"VIW_PRINT_BACK", ""},
        {"VIW_PRINT_JB", ""},
        {"VIW_PRINT_CHARGEJF", ""},
        {"VIW_PRINT_GOODSCOSTD", ""},
        {"", ""},
    };
    for (const auto &[view, option] : cases)
        EXPECT_EQ(NotifySmsSwitch(QString::fromLatin1(view)), QString::fromLatin1(option)) << view;
}

TEST_F(NotifySmsTest, TheSwitchesDecideWhichOperationSends)
{
    for (const char *view :
         {"VIW_PRINT_GOODSCOST", "VIW_PRINT_CHARGE", "VIW_PRINT_CHANGECARD", "VIW_PRINT_BACK", "VIW_PRINT_JB"})
        SendNotifySms(QStringLiteral("S1"), QString::fromLatin1(view));
    // GOODSCOST sends because SMSCOST is 1, and CHARGE does not because SMSCHARGE is 0. The three
    // views with no switch send nothing.
    ASSERT_EQ(sent.size(), 1u) << "the consumption only";
    EXPECT_EQ(sent[0].number, QStringLiteral("13800138000"));
    EXPECT_EQ(sent[0].name, QStringLiteral("张三"));
    EXPECT_EQ(sent[0].content, QStringLiteral("张三"));
}

TEST_F(NotifySmsTest, PlaceholdersComeFromTheRowThenTheCompanyIgnoringCase)
{
    struct Case {
        const char *text;
        const char *filled;
    };
    // Row fields are matched first, then company values, ignoring case. Unknown names and an
    // unclosed bracket stay as written, and a placeholder used twice is filled twice. The money
    // amount 12.5 shows as "12.5".
    const Case cases[] = {
        {"[clientname]您好，消费[AMT]元", "张三您好，消费12.5元"},
        {"[CorpName]欢迎[Clientname]", "岚禾小店欢迎张三"},
        {"[NOSUCH] [clientname", "[NOSUCH] [clientname"},
        {"[MOBILE][mobile]", "1380013800013800138000"},
    };
    for (const Case &c : cases) {
        SetTemplate(QStringLiteral("VIW_PRINT_GOODSCOST"), QString::fromUtf8(c.text));
        SendNotifySms(QStringLiteral("S1"), QStringLiteral("VIW_PRINT_GOODSCOST"));
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().content, QString::fromUtf8(c.filled)) << c.text;
    }
}

TEST_F(NotifySmsTest, NoTemplateOrNoRowSendsNothing)
{
    // There is no bill S9, so nothing is sent. After that the templates are deleted, so row S1
    // sends nothing either.
    SendNotifySms(QStringLiteral("S9"), QStringLiteral("VIW_PRINT_GOODSCOST"));
    MainConn->Direct().execute(QStringLiteral("delete from T_L_SMSTEMPLATE"));
    SendNotifySms(QStringLiteral("S1"), QStringLiteral("VIW_PRINT_GOODSCOST"));
    EXPECT_TRUE(sent.empty());
}
