// The SMS account, send log and batch sending: their queries on the shipped
// database, the paced run against a fake gateway on 127.0.0.1, and the three
// windows offscreen.
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "core/data/WebUtils.h"
#include "database/CouponRoutines.h"
#include "database/ShopDatabase.h"
#include "platform/base/AnsiCodec.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/ui/BaseForm.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/GridView.h"
#include "services/CallQueries.h"
#include "services/CouponSending.h"
#include "services/SmsBatch.h"
#include "services/forms/CallLists.h"
#include "support/FormDriver.h"
#include "support/ShopDatabaseFixture.h"
#include "support/Shots.h"
#include "tests/platform/net/LocalHttpServer.h"
#include "tests/services/QueryIds.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// ExpectNoSecret searches the error log and the SMS log for this password and for its MD5 digest,
// in any letter case.
const QString kPassword = QStringLiteral("pw'Secret9");

// Stores an SMS account (user shop01 with the password's MD5 digest) and starts a LocalHttpServer
// that answers both /tx/ and /mm/. Config.ini points at it, pacing is replaced by a callback that
// counts pauses, and the module rows are loaded. Script queues the replies, Targets reads back the
// requests, and HoldAnswers/ReleaseAnswers keep a request waiting so a test can act during a send.
class SmsScreensTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        AccOpt.Insert(QStringLiteral("SmsUserName"), QStringLiteral("shop01"));
        // Stored as "MD5:" followed by the hex digest, the same form the account window saves in
        // the login test.
        AccOpt.Insert(QStringLiteral("SmsPassword"), QStringLiteral("MD5:") + Md5Hex(kPassword));
        // The handler runs on the server's thread. Under mutex it records the target and takes the
        // next scripted reply, defaulting to 100. It then blocks in WaitWhileHeld outside that
        // lock, so Script and Targets stay usable during a hold.
        const auto answer = [this](const httplib::Request &request, httplib::Response &response) {
            std::string reply = "100";
            {
                const std::lock_guard<std::mutex> lock(mutex);
                targets.push_back(QString::fromStdString(request.target));
                if (!replies.empty()) {
                    reply = replies.front();
                    replies.pop_front();
                }
            }
            WaitWhileHeld();
            response.set_content(reply, "text/plain");
        };
        // Both paths share one handler, so targets and replies hold every request in arrival
        // order, whichever path it used.
        peer.server().Get("/tx/", answer);
        peer.server().Get("/mm/", answer);
        peer.start();
        Configure(peer.url(QStringLiteral("/tx/")));
        // Each pacing call counts in pauses; the runs below expect one per recipient.
        SetSmsPacing([this] { ++pauses; });
        LoadModDict();
    }
    void TearDown() override
    {
        // Released first so that no server request is left blocked when the fixture ends. The
        // global account options and user changed by these tests are then reset.
        ReleaseAnswers();
        SetSmsPacing({});
        AccOpt.Insert(QStringLiteral("SmsUserName"), QString());
        AccOpt.Insert(QStringLiteral("SmsPassword"), QString());
        AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
        ShopDatabaseTest::TearDown();
    }
    void Configure(const QString &sendAddress)
    {
        // Rewritten whole on every call, so a later call replaces the send address. YECX always
        // points at the server's /mm/ path.
        QFile config(home.file(QStringLiteral("Config.ini")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
        config.write(("[MsgConfig]\nSendMsgURL=" + sendAddress
                      + "\n[MsgCongfig]\nYECX=" + peer.url(QStringLiteral("/mm/")) + "\n")
                         .toUtf8());
    }
    // Replaces any replies still queued. Requests beyond them get the default 100.
    void Script(std::initializer_list<const char *> texts)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        replies.assign(texts.begin(), texts.end());
    }
    // A copy is taken under the lock because the server thread appends while tests read.
    QStringList Targets()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return targets;
    }
    void Exec(const QString &sql) { MainConn->Direct().execute(sql); }
    // "NAME|MOBILE|CODE|BSEND" of the log, oldest first.
    QStringList LogRows()
    {
        // The fields are joined with bars. ISNULL keeps a NULL name from turning the whole
        // concatenated row NULL.
        return Column(
            QStringLiteral("select ISNULL(NAME,'')+'|'+MOBILE+'|'+CODE+'|'+cast(BSEND as varchar(10)) from T_L_SMSLOG "
                           "order by ID"));
    }
    // Everything the secret could have leaked into.
    QString Traces()
    {
        // The error log and every text column of the SMS log, joined into one string to search.
        return home.readText(QStringLiteral("ErrorLog.txt"))
               + Column(QStringLiteral("select "
                                       "ISNULL(NAME,'')+'|'+ISNULL(MOBILE,'')+'|'+ISNULL(CONTENT,'')+'|'+ISNULL(CODE,''"
                                       ")+'|'+ISNULL(DISCRIBE,'') from T_L_SMSLOG"))
                     .join(u'|');
    }
    // While answers are held the gateway keeps each request waiting (at most
    // a bounded while), so a test can act during a send.
    void HoldAnswers()
    {
        const std::lock_guard<std::mutex> lock(gateMutex);
        holding = true;
    }
    void ReleaseAnswers()
    {
        {
            const std::lock_guard<std::mutex> lock(gateMutex);
            holding = false;
        }
        gateOpened.notify_all();
    }
    // Raises waiting while held so that a test's timer can see a send in progress. wait_for caps a
    // hold at ten seconds if no release comes, and its predicate ignores spurious wakeups.
    void WaitWhileHeld()
    {
        std::unique_lock<std::mutex> lock(gateMutex);
        // waiting is atomic because the GUI thread reads it without gateMutex.
        waiting = holding;
        gateOpened.wait_for(lock, std::chrono::seconds(10), [this] { return !holding; });
        waiting = false;
    }
    void ExpectNoSecret()
    {
        const QString traces = Traces();
        EXPECT_FALSE(traces.contains(kPassword));
        EXPECT_FALSE(traces.contains(Md5Hex(kPassword), Qt::CaseInsensitive));
    }

    LocalHttpServer peer;
    std::mutex mutex;
    std::deque<std::string> replies;
    QStringList targets;
    std::mutex gateMutex;
    std::condition_variable gateOpened;
    bool holding = false;
    std::atomic<bool> waiting{false};
    // Written by the pacing callback during a run and read by the tests after it.
    int pauses = 0;
};

// Creates a registered form by class name. WA_DeleteOnClose is turned off so that closing the
// dialog does not delete it while the test's unique_ptr owns it.
QDialog *Open(const char *className)
{
    QDialog *form = FormRegistry::Find(QLatin1String(className)).create(nullptr);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    return form;
}

}

TEST_F(SmsScreensTest, MemberClausesOnTheShippedDatabase)
{
    // M4's mobile is NULL and M5's is empty, so both are left out. M2's card code holds a quote
    // and its name a percent sign, M3's code has an underscore and its shop is S9, and M6 and M7
    // sit near the two ends of the year for the wrap case.
    Exec(QStringLiteral(
        "insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, T_L_CLIENTLEVEL_ID, T_L_SHOP_ID, BIRTHDAY, ENDDATE) values "
        "('M1', 'C001', N'王五', '13800000001', 'L1', '-1', '2000-02-28', dateadd(day, 3, getdate())), "
        "('M2', 'C''02', N'a%b', '13800000002', 'L2', '-1', '2000-02-29', dateadd(day, 30, getdate())), "
        "('M3', 'C_03', N'ab', '13800000003', 'L2', 'S9', '1999-03-01', NULL), "
        "('M4', 'C004', N'无手机', NULL, 'L1', '-1', '1990-02-29', NULL), "
        "('M5', 'C005', N'空手机', '', 'L1', '-1', NULL, NULL), "
        "('M6', 'C006', N'年末', '13800000006', 'L1', '-1', '1990-12-30', NULL), "
        "('M7', 'C007', N'年初', '13800000007', 'L1', '-1', '1990-01-02', NULL)"));
    // The walk-in member -1 gets a mobile, so the default case shows it is excluded even with a
    // number. M3 and M6 get a salesman whose ID contains a quote.
    Exec(QStringLiteral("update T_L_CLIENT set MOBILE='13800000009' where ID='-1' "
                        "update T_L_CLIENT set T_L_YEWUYUAN_ID='E''1' where ID in ('M3', 'M6')"));
    // A leap day used as today for the birthday cases.
    const QDate leapDay(2028, 2, 29);
    struct Case {
        const char *name;
        MemberFilter filter;
        QStringList expected;
    } cases[] = {
        {"members with a mobile, no walk-in", {}, {"M1", "M2", "M3", "M6", "M7"}},
        {"a level", {.levelId = QStringLiteral("L1")}, {"M1", "M6", "M7"}},
        {"a salesman with a quote in his ID", {.salesmanId = QStringLiteral("E'1")}, {"M3", "M6"}},
        {"a quote in the card number", {.code = QStringLiteral("'")}, {"M2"}},
        {"an underscore matches itself", {.code = QStringLiteral("_")}, {"M3"}},
        {"a percent sign matches itself", {.name = QStringLiteral("%")}, {"M2"}},
        {"a shop", {.shopId = QStringLiteral("S9")}, {"M3"}},
        {"a mobile", {.mobile = QStringLiteral("0000000")}, {"M1", "M2", "M3", "M6", "M7"}},
        {"birthdays today on 29 February", {.birthdayDays = QStringLiteral("0"), .today = leapDay}, {"M2"}},
        {"birthdays from 28 February, one day",
         {.birthdayDays = QStringLiteral("1"), .today = QDate(2028, 2, 28)},
         {"M1", "M2"}},
        {"birthdays from 29 February, one day", {.birthdayDays = QStringLiteral("1"), .today = leapDay}, {"M2", "M3"}},
        {"birthdays do not wrap past 31 December",
         {.birthdayDays = QStringLiteral("5"), .today = QDate(2026, 12, 28)},
         {"M6"}},
        {"cards ending within three days", {.endDateDays = QStringLiteral("3")}, {"M1"}},
        {"cards ending today", {.endDateDays = QStringLiteral("0")}, {}},
    };
    // For example, one day from 28 February takes the 28th and the 29th (M1, M2). One day from the
    // 29th takes the 29th and 1 March (M2, M3). Five days from 28 December find M6 on the 30th but
    // not M7 on 2 January. An end date three days ahead counts for 3 but not for 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        // The third argument is passed empty. error is expected to be filled only when no query is
        // built.
        const auto sql = MemberFilterQuery(QStringLiteral("VIW_T_L_CLIENT_SMS"), c.filter, {}, error);
        ASSERT_TRUE(sql.has_value());
        EXPECT_EQ(QueryIds(*sql + QStringLiteral(" order by ID")), c.expected);
    }
    // A negative count, a non-number and an injection in the day count each yield no query and the
    // same error text.
    for (const char *typed : {"-1", "3o", "1 or 1=1"}) {
        SCOPED_TRACE(typed);
        QString error;
        EXPECT_FALSE(
            MemberFilterQuery(QStringLiteral("VIW_T_L_CLIENT_SMS"), {.endDateDays = QLatin1String(typed)}, {}, error)
                .has_value());
        EXPECT_EQ(error, QStringLiteral("请输入正确的数据！"));
    }
}

TEST_F(SmsScreensTest, LogQueriesAndTheDelete)
{
    // Rows 1 and 2 sit at both ends of the fifth, row 3 on the day before and row 4 on the day
    // after. Row 4 has NULL BSEND and a mobile made of LIKE wildcards.
    Exec(QStringLiteral("insert into T_L_SMSLOG(ID, CREATEDATE, MOBILE, BSEND) values "
                        "(1, '2026-12-05 00:00:00', '13800000001', 1), (2, '2026-12-05 23:59:59', '13900000002', 0), "
                        "(3, '2026-12-04 10:00:00', '13800000001', 1), (4, '2026-12-06 00:00:00', '1_%9', NULL)"));
    const QDate fourth(2026, 12, 4), fifth(2026, 12, 5);
    struct Case {
        const char *name;
        SmsLogFilter filter;
        QStringList expected;
    } cases[] = {
        {"start and end on the same day", {.from = fifth, .to = fifth}, {"2", "1"}},
        {"no dates: the whole log, newest first", {}, {"4", "2", "1", "3"}},
        {"a number and a range", {.from = fourth, .to = fifth, .mobile = QStringLiteral("138")}, {"1", "3"}},
        {"sent", {.state = SmsLogState::Sent}, {"1", "3"}},
        {"failed, no state counts as failed", {.state = SmsLogState::Failed}, {"4", "2"}},
        {"percent and underscore match themselves", {.mobile = QStringLiteral("_%")}, {"4"}},
        {"a quote finds nothing", {.mobile = QStringLiteral("1' or '1'='1")}, {}},
    };
    // The log query lists newest first, so the same-day rows come out 2 then 1. A mobile filter
    // matches anywhere in the number, with wildcards taken literally.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QueryIds(SmsLogQuery(c.filter)), c.expected);
    }
    // One unsafe ID spoils the whole list and gives no statement at all, the same as an empty
    // list.
    EXPECT_FALSE(DeleteSmsLogSql({QStringLiteral("1"), QStringLiteral("1) or (1=1")}).has_value());
    EXPECT_FALSE(DeleteSmsLogSql({}).has_value());
    // The built statement deletes exactly IDs 1 and 3, leaving 4 and 2 newest first.
    Exec(*DeleteSmsLogSql({QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(QueryIds(SmsLogQuery({})), (QStringList{"4", "2"}));
}

TEST_F(SmsScreensTest, NumbersCounterAndNoteFiles)
{
    // A trailing comma leaves no empty number. Surrounding spaces, empty items and a final newline
    // are dropped as well.
    EXPECT_EQ(SplitSmsMobiles(QStringLiteral("a,b,")), (QStringList{"a", "b"}));
    EXPECT_EQ(SplitSmsMobiles(QStringLiteral(" 13800000001, 13800000002 ,,13800000003\n")),
              (QStringList{"13800000001", "13800000002", "13800000003"}));
    EXPECT_TRUE(SplitSmsMobiles(QString()).isEmpty());
    // A line break counts as two whether written \n or \r\n, so "ab\ncd" gives 2 + 2 + 2 = 6. A
    // character outside the BMP counts its two UTF-16 units, so two Han characters and an emoji
    // make 4.
    EXPECT_EQ(SmsLength(QStringLiteral("ab\ncd")), 6);
    EXPECT_EQ(SmsLength(QStringLiteral("ab\r\ncd")), 6);
    EXPECT_EQ(SmsLength(QStringLiteral("祝你\U0001F600")), 4);
    // A bare \n becomes \r\n, and an existing \r\n is not doubled.
    EXPECT_EQ(SmsWireText(QStringLiteral("a\nb\r\nc")), QStringLiteral("a\r\nb\r\nc"));

    const QString text = QStringLiteral("短信内容为70个字符");
    // Writes raw bytes into the home folder and returns the path.
    const auto write = [this](const QString &name, const QByteArray &bytes) {
        QFile file(home.file(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return home.file(name);
    };
    // The note file reads back the same text from the ANSI code page and from UTF-8. A missing
    // file gives an empty text.
    EXPECT_EQ(ReadSmsNoteFile(write(QStringLiteral("SmsInfo.txt"), ToAnsi(text))), text);
    EXPECT_EQ(ReadSmsNoteFile(write(QStringLiteral("SmsSend.txt"), text.toUtf8())), text);
    EXPECT_EQ(ReadSmsNoteFile(home.file(QStringLiteral("none.txt"))), QString());
}

TEST_F(SmsScreensTest, ThePacedRunSendsLogsAndStops)
{
    const SmsAccount account = CurrentSmsAccount();
    const QString content = QStringLiteral("周年庆 it's\r\n8折");
    // The middle recipient has neither name nor number. It is still sent and logged, with an empty
    // mobile in its request.
    const QList<SmsRecipient> three{{QStringLiteral("甲"), QStringLiteral("13800000001")},
                                    {QString(), QString()},
                                    {QStringLiteral("丙"), QStringLiteral("13800000003")}};
    // The gateway answers only once the window's events have run a while
    // during the send.
    HoldAnswers();
    // The ticker releases the gateway on the tenth tick, about 200 ms at 20 ms each. Reaching ten
    // ticks proves the run kept the event loop turning while it waited.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [this, &ticks] {
        if (++ticks >= 10)
            ReleaseAnswers();
    });
    ticker.start(20);
    int advanced = 0;
    // Run takes the recipients, the content to log, and a callback called once per recipient.
    SmsRunResult result = SmsRun(GatewaySender(account, content, {}), SmsPacing()).Run(three, content, [&advanced] {
        ++advanced;
    });
    ticker.stop();
    EXPECT_GE(ticks, 10);
    EXPECT_EQ(result.sent, 3);
    EXPECT_EQ(result.failed, 0);
    // One pause and one advance per recipient: three each.
    EXPECT_EQ(pauses, 3);
    EXPECT_EQ(advanced, 3);
    // Each row logs the gateway's reply 100 as CODE with BSEND 1.
    EXPECT_EQ(LogRows(), (QStringList{"甲|13800000001|100|1", "||100|1", "丙|13800000003|100|1"}));
    ASSERT_EQ(Targets().size(), 3);
    // Without a send time the request has no time parameter. The content comes last, converted to
    // ANSI and then URL-encoded.
    EXPECT_FALSE(Targets()[0].contains(QStringLiteral("&time=")));
    EXPECT_TRUE(Targets()[1].contains(QStringLiteral("&mobile=&content=")));
    EXPECT_TRUE(Targets()[0].endsWith(QStringLiteral("&content=") + UrlEncodeAnsi(ToAnsi(content), true)));

    // A given send time is URL-encoded, with the space as + and colons as %3A, and placed before
    // the mobile.
    SmsRun(GatewaySender(account, content, QStringLiteral("2026-12-24 08:00:00")), SmsPacing())
        .Run(three.mid(0, 1), content);
    EXPECT_TRUE(Targets().last().contains(QStringLiteral("&time=2026-12-24+08%3A00%3A00&mobile=13800000001")));

    Exec(QStringLiteral("delete from T_L_SMSLOG"));
    // The second reply, 102, stops the run. The first recipient is sent, the second is logged as
    // failed, and the third is never tried.
    Script({"100", "102", "100"});
    result = SmsRun(GatewaySender(account, content, {}), SmsPacing()).Run(three, content);
    EXPECT_EQ(result.sent, 1);
    EXPECT_EQ(result.failed, 1);
    EXPECT_EQ(result.stopReply, QStringLiteral("102"));
    EXPECT_EQ(LogRows(), (QStringList{"甲|13800000001|100|1", "||102|0"}));
    EXPECT_TRUE(SmsRunSummary(result).contains(QStringLiteral("短信发送1条成功，失败1条！")));

    // No gateway at all: three failures in a row end the run.
    Exec(QStringLiteral("delete from T_L_SMSLOG"));
    // No gateway answers at this address, so every send fails with the reply error. There are six
    // recipients, but the run ends after three failures in a row.
    Configure(QStringLiteral("http://127.0.0.1:1/tx/"));
    result = SmsRun(GatewaySender(account, content, {}), SmsPacing()).Run(three + three, content);
    EXPECT_EQ(result.failed, 3);
    EXPECT_EQ(result.stopReply, QStringLiteral("error"));
    // Three log rows, each with CODE error and BSEND 0.
    EXPECT_EQ(Column(QStringLiteral("select count(*) from T_L_SMSLOG where CODE='error' and BSEND=0")),
              QStringList{"3"});
    ExpectNoSecret();
}

TEST_F(SmsScreensTest, TheAccountIsSavedOnlyOnceTheGatewayAcceptsIt)
{
    Param.Insert(QStringLiteral("ModName"), QStringLiteral("T_F_ACCOPT"));
    const auto stored = [this] {
        // NAME desc puts SmsUserName before SmsPassWord, so the list reads user, then password.
        return Column(QStringLiteral("select VALUE from T_F_ACCOPT where NAME in ('SmsUserName','SmsPassWord') "
                                     "order by NAME desc"));
    };
    const QStringList before = stored();
    std::unique_ptr<QDialog> form(Open("TfrmF_SmsLogin"));
    form->show();
    auto *password = Find<QLineEdit>(form.get(), QStringLiteral("edtSmsPassWord"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    // A blank user name is refused first, and after it an empty password, each with one OK box.
    SetText(form.get(), QStringLiteral("edtSmsUserName"), QStringLiteral("  "));
    EXPECT_EQ(ClickAnswering(form.get(), QStringLiteral("btnOK"), {QMessageBox::Ok}),
              QStringList{QStringLiteral("短信账户不能为空，请输入！")});
    SetText(form.get(), QStringLiteral("edtSmsUserName"), QStringLiteral("shop02"));
    EXPECT_EQ(ClickAnswering(form.get(), QStringLiteral("btnOK"), {QMessageBox::Ok}),
              QStringList{QStringLiteral("短信账户密码不能为空，请输入！")});
    Type(form.get(), QStringLiteral("edtSmsPassWord"), kPassword);
    // Reply 101 and a failed request (error) each get their own message, and neither stores
    // anything.
    for (const auto &[reply, text] : {std::pair{"101", "验证失败，请检查帐号或者密码是否正确！"},
                                      std::pair{"error", "验证失败，请检查网络是否正常！"}}) {
        Script({reply});
        EXPECT_EQ(ClickAnswering(form.get(), QStringLiteral("btnOK"), {QMessageBox::Ok}),
                  QStringList{QString::fromUtf8(text)});
        EXPECT_EQ(stored(), before);
    }
    // "100||523" is an acceptance. The balance after the bars is shown first, then the save
    // confirmation.
    Script({"100||523"});
    EXPECT_EQ(ClickAnswering(form.get(), QStringLiteral("btnOK"), {QMessageBox::Ok, QMessageBox::Ok}),
              (QStringList{QStringLiteral("剩余短信：523条！"), QStringLiteral("数据保存成功！")}));
    EXPECT_EQ(stored(), (QStringList{QStringLiteral("shop02"), QStringLiteral("MD5:") + Md5Hex(kPassword)}));
    // The check request carries the MD5 digest as pwd, not the typed password.
    EXPECT_TRUE(Targets().last().endsWith(QStringLiteral("?uid=shop02&pwd=") + Md5Hex(kPassword)));

    // Reopened: the password is not shown, and an empty box checks the stored digest.
    std::unique_ptr<QDialog> again(Open("TfrmF_SmsLogin"));
    again->show();
    EXPECT_EQ(Find<QLineEdit>(again.get(), QStringLiteral("edtSmsPassWord"))->text(), QString());
    EXPECT_EQ(Find<QLineEdit>(again.get(), QStringLiteral("edtSmsUserName"))->text(), QStringLiteral("shop02"));
    Shot(again.get(), "sms-account.png");
    // With the password box empty, the check uses the stored digest and the stored value stays as
    // it was.
    Script({"100||522"});
    EXPECT_EQ(ClickAnswering(again.get(), QStringLiteral("btnOK"), {QMessageBox::Ok, QMessageBox::Ok}).value(0),
              QStringLiteral("剩余短信：522条！"));
    EXPECT_TRUE(Targets().last().endsWith(QStringLiteral("&pwd=") + Md5Hex(kPassword)));
    EXPECT_EQ(stored().value(1), QStringLiteral("MD5:") + Md5Hex(kPassword));
    ExpectNoSecret();
}

// The operator who sent a message is named, not given by his ID.
TEST_F(SmsScreensTest, TheLogNamesTheOperators)
{
    Exec(QStringLiteral("insert into T_L_EMPLOY(ID, CODE, NAME) values('e7', '007', N'收银小王') "
                        "insert into T_L_SMSLOG(ID, CREATEDATE, MOBILE, BSEND, CREATEUSER) values "
                        "(1, getdate(), '13800000001', 1, 'e7')"));
    std::unique_ptr<QDialog> form(Open("TfrmF_SmsLog"));
    form->show();
    auto *grid = Find<GridView>(form.get(), QStringLiteral("grdData"));
    ASSERT_EQ(grid->Data()->RecordCount(), 1);
    QStringList operators;
    // The operator column is found by its caption, so the check does not depend on column order.
    for (int column = 0; column < grid->ColumnCount(); ++column)
        if (grid->Column(column).caption == QStringLiteral("操作员"))
            operators << grid->DisplayText(0, column);
    EXPECT_EQ(operators, QStringList{QStringLiteral("收银小王")});
    Shot(form.get(), "sms-log-operators.png");
}

TEST_F(SmsScreensTest, TheLogDeletesExactlyTheSelectedRows)
{
    // CREATEDATE rises with ID, so the newest-first grid shows IDs 5 down to 1.
    for (int id = 1; id <= 5; ++id)
        Exec(QStringLiteral("insert into T_L_SMSLOG(ID, CREATEDATE, MOBILE, CODE, BSEND) values (%1, "
                            "dateadd(second, %1, getdate()), '1380000000%1', '100', 1)")
                 .arg(id));
    std::unique_ptr<QDialog> form(Open("TfrmF_SmsLog"));
    form->show();
    auto *grid = Find<GridView>(form.get(), QStringLiteral("grdData"));
    ASSERT_EQ(grid->Data()->RecordCount(), 5);
    Shot(form.get(), "sms-log.png");
    QItemSelectionModel *selection = grid->Table()->selectionModel();
    // With nothing selected the delete is refused and no question is asked.
    selection->clearSelection();
    EXPECT_EQ(ClickAnswering(form.get(), QStringLiteral("btnDelete"), {QMessageBox::Ok}),
              QStringList{QStringLiteral("未选择任何数据！")});
    for (const int row : {0, 2, 4})
        selection->select(grid->Table()->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Cancel on the question deletes nothing; all five rows remain.
    EXPECT_EQ(ClickAnswering(form.get(), QStringLiteral("btnDelete"), {QMessageBox::Cancel}),
              QStringList{QStringLiteral("确定要删除选中的3行数据？")});
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_SMSLOG")), 5);
    EXPECT_EQ(ClickAnswering(form.get(), QStringLiteral("btnDelete"), {QMessageBox::Ok, QMessageBox::Ok}),
              (QStringList{QStringLiteral("确定要删除选中的3行数据？"), QStringLiteral("数据删除成功！")}));
    // Newest first: rows 0, 2 and 4 were IDs 5, 3 and 1.
    EXPECT_EQ(Column(QStringLiteral("select ID from T_L_SMSLOG order by ID")), (QStringList{"2", "4"}));
    EXPECT_EQ(grid->Data()->RecordCount(), 2);

    // As operator nobody, saving the grid style is refused.
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("nobody"));
    EXPECT_EQ(ClickAnswering(form.get(), QStringLiteral("btnSaveStyle"), {QMessageBox::Ok}),
              QStringList{QStringLiteral("您无权限执行此操作！")});
}

// The log opens after an SMS run that needs no right: an operator without
// the log's rights deletes from it only the rows his own runs wrote, and is
// told of the others' rows he selected.
TEST_F(SmsScreensTest, WithoutTheLogsRightsTheLogDeletesOnlyOnesOwnRows)
{
    Exec(QStringLiteral("insert into T_L_EMPLOY(ID, CODE, NAME) values('e8', '008', N'前台') "
                        "insert into T_L_SMSLOG(ID, CREATEDATE, MOBILE, BSEND, CREATEUSER) values "
                        "(1, getdate(), '13800000001', 1, 'e8'), (2, getdate(), '13800000002', 1, 'e7'), "
                        "(3, getdate(), '13800000003', 1, NULL)"));
    // Operator e8 owns row 1, row 2 is e7's, and row 3 has no creator.
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("e8"));
    std::unique_ptr<QDialog> form(Open("TfrmF_SmsLog"));
    form->show();
    auto *grid = Find<GridView>(form.get(), QStringLiteral("grdData"));
    ASSERT_EQ(grid->Data()->RecordCount(), 3);
    QItemSelectionModel *selection = grid->Table()->selectionModel();
    const int creator = grid->Data()->FindField(QStringLiteral("CREATEUSER"));
    // Rows are chosen by their CREATEUSER value, so the grid's order is not assumed.
    for (int row = 0; row < 3; ++row) {
        if (grid->Data()->ValueAt(row, creator).toString() != QStringLiteral("e8"))
            selection->select(grid->Table()->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // With only others' rows selected, the refusal counts them and no question is asked.
    EXPECT_EQ(ClickAnswering(form.get(), QStringLiteral("btnDelete"), {QMessageBox::Ok}),
              QStringList{QStringLiteral("选中的2行数据由其他操作员发送，只能删除自己发送的短信记录！")});
    // With all rows selected, the question counts the one own row and says the other two stay.
    // Only ID 1 is deleted.
    grid->Table()->selectAll();
    EXPECT_EQ(ClickAnswering(form.get(), QStringLiteral("btnDelete"), {QMessageBox::Ok, QMessageBox::Ok}),
              (QStringList{QStringLiteral("确定要删除选中的1行数据？\n其他操作员发送的2行数据不会删除。"),
                           QStringLiteral("数据删除成功！")}));
    EXPECT_EQ(Column(QStringLiteral("select ID from T_L_SMSLOG order by ID")), (QStringList{"2", "3"}));
}

namespace {

// Opens and shows the batch sender. Send presses OK, answers the boxes in order and returns their
// texts.
struct SendWindow {
    std::unique_ptr<QDialog> form{Open("TfrmF_SmsSend")};
    SendWindow() { form->show(); }
    QStringList Send(const QList<QMessageBox::StandardButton> &answers)
    {
        return ClickAnswering(form.get(), QStringLiteral("btnOK"), answers);
    }
};

}

TEST_F(SmsScreensTest, TheBatchSenderRefusesInOrderAndSendsTypedNumbers)
{
    // SmsMobile hands numbers in. The window shows them one per line, without the empty item after
    // the trailing comma.
    Param.Insert(QStringLiteral("SmsMobile"), QStringLiteral("13800000001, 13800000002,"));
    SendWindow window;
    auto *numbers = Find<QPlainTextEdit>(window.form.get(), QStringLiteral("mmoMobile"));
    EXPECT_EQ(numbers->toPlainText(), QStringLiteral("13800000001\n13800000002"));
    // A blank user name counts as no account.
    AccOpt.Insert(QStringLiteral("SmsUserName"), QStringLiteral(" "));
    EXPECT_EQ(window.Send({QMessageBox::Ok}), QStringList{QStringLiteral("请先设置短信账户！")});
    AccOpt.Insert(QStringLiteral("SmsUserName"), QStringLiteral("shop01"));
    EXPECT_EQ(window.Send({QMessageBox::Ok}), QStringList{QStringLiteral("请输入短信内容！")});
    SetText(window.form.get(), QStringLiteral("mmoContent"), QStringLiteral("周年庆\n全场8折"));
    // The count is 3 + 2 for the line break + 4 = 9.
    EXPECT_EQ(Find<QLabel>(window.form.get(), QStringLiteral("lblCount"))->text(), QStringLiteral("已输入字数：9"));
    // Cancel on the confirmation sends nothing, so the gateway sees no request.
    const QStringList confirm = window.Send({QMessageBox::Cancel});
    ASSERT_EQ(confirm.size(), 1);
    EXPECT_TRUE(confirm[0].startsWith(QStringLiteral("短信发送前请确认几点：\r\n\r\n1.当前电脑是否连上互联网")));
    EXPECT_TRUE(Targets().isEmpty());

    // The empty line between the numbers is still sent as an empty number and logged as the middle
    // row.
    numbers->setPlainText(QStringLiteral("13800000001\n\n13800000002"));
    Shot(window.form.get(), "sms-send-numbers.png");
    // A close during the run is refused: the run goes on in the window's events.
    HoldAnswers();
    QTimer closer;
    // Once the server thread is waiting inside a request, the window is asked to close and the
    // gateway is released. The timer then stops itself.
    QObject::connect(&closer, &QTimer::timeout, [this, &window, &closer] {
        if (!waiting)
            return;
        window.form->close();
        ReleaseAnswers();
        closer.stop();
    });
    closer.start(10);
    // OK on the confirmation, then No to the question about opening the log.
    const QStringList texts = window.Send({QMessageBox::Ok, QMessageBox::No});
    EXPECT_EQ(texts.value(1),
              QStringLiteral("短信发送操作已执行！\r\n短信发送3条成功，失败0条！\r\n是否查看发送日志？"));
    EXPECT_EQ(LogRows(), (QStringList{"|13800000001|100|1", "||100|1", "|13800000002|100|1"}));
    // The stored content has \r\n where \n was typed.
    EXPECT_EQ(Column(QStringLiteral("select distinct CONTENT from T_L_SMSLOG")),
              QStringList{QStringLiteral("周年庆\r\n全场8折")});
    // After the refused close the window is still shown and enabled, and both texts are kept.
    EXPECT_TRUE(window.form->isVisible());
    EXPECT_TRUE(window.form->isEnabled());
    EXPECT_EQ(numbers->toPlainText(), QStringLiteral("13800000001\n\n13800000002"));
    EXPECT_EQ(Find<QPlainTextEdit>(window.form.get(), QStringLiteral("mmoContent"))->toPlainText(),
              QStringLiteral("周年庆\n全场8折"));

    // With no numbers on either tab, the send is refused.
    numbers->clear();
    EXPECT_EQ(window.Send({QMessageBox::Ok}), QStringList{QStringLiteral("无待发送号码！")});
    Find<QTabWidget>(window.form.get(), QStringLiteral("pgcSend"))->setCurrentIndex(1);
    EXPECT_EQ(window.Send({QMessageBox::Ok}), QStringList{QStringLiteral("无待发送号码！")});
    // Cancel clears SmsMobile for the next window that opens the sender.
    Click(window.form.get(), QStringLiteral("btnCancel"));
    EXPECT_EQ(Param.GetString(QStringLiteral("SmsMobile")), QString());
    ExpectNoSecret();
}

TEST_F(SmsScreensTest, TheBatchSenderSendsToTheTickedMembers)
{
    // Ten members, M0 to M9, whose mobiles end in their digit.
    for (int i = 0; i < 10; ++i)
        Exec(QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE, T_L_CLIENTLEVEL_ID) values "
                            "('M%1', 'C%1', N'会员%1', '1380000000%1', 'L1')")
                 .arg(i));
    Exec(QStringLiteral("insert into T_L_SMSTEMP(ID, CODE, NAME, CONTENT) values ('1', '01', N'节日', N'节日快乐')"));
    SendWindow window;
    Find<QTabWidget>(window.form.get(), QStringLiteral("pgcSend"))->setCurrentIndex(1);
    // A bad birthday day count is refused on Find with the same message MemberFilterQuery gives.
    SetText(window.form.get(), QStringLiteral("edtBirthday"), QStringLiteral("3o"));
    EXPECT_EQ(ClickAndAnswer(window.form.get(), QStringLiteral("btnFind")), QStringLiteral("请输入正确的数据！"));
    SetText(window.form.get(), QStringLiteral("edtBirthday"), QString());
    Click(window.form.get(), QStringLiteral("btnFind"));
    auto *grid = Find<GridView>(window.form.get(), QStringLiteral("grdData"));
    DataSet *rows = grid->Data();
    ASSERT_EQ(rows->RecordCount(), 10);
    // Records 3 and 8 are grid rows 2 and 7, whose names are kept as the expected recipients.
    for (const int recNo : {3, 8}) {
        rows->SetRecNo(recNo);
        rows->Edit();
        rows->FieldByName(QStringLiteral("SEL")).SetValue(1);
        rows->Post();
    }
    const QStringList ticked{RowValue(grid, 2, QStringLiteral("NAME")), RowValue(grid, 7, QStringLiteral("NAME"))};
    auto *phrases = Find<QMenu>(window.form.get(), QStringLiteral("pmPhrases"));
    // The phrase menu holds the one template as [CODE]NAME. Triggering it fills the content with
    // the template's text.
    ASSERT_EQ(phrases->actions().size(), 1);
    EXPECT_EQ(phrases->actions()[0]->text(), QStringLiteral("[01]节日"));
    phrases->actions()[0]->trigger();
    Shot(window.form.get(), "sms-send-members.png");
    const QStringList texts = window.Send({QMessageBox::Ok, QMessageBox::No});
    EXPECT_EQ(texts.value(1),
              QStringLiteral("短信发送操作已执行！\r\n短信发送2条成功，失败0条！\r\n是否查看发送日志？"));
    EXPECT_EQ(Targets().size(), 2);
    // Two ticked members mean two requests and two pauses, with the names logged in sending order.
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(Column(QStringLiteral("select NAME from T_L_SMSLOG order by ID")), ticked);
    EXPECT_EQ(Column(QStringLiteral("select distinct CONTENT from T_L_SMSLOG")),
              QStringList{QStringLiteral("节日快乐")});
}

// The call windows and the reminders hand their numbers to the sender for
// every operator of theirs: it stays open for one without its menu right.
TEST_F(SmsScreensTest, TheBatchSenderOpensForItsOpenersOperators)
{
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("nobody"));
    Param.Insert(QStringLiteral("SmsMobile"), QStringLiteral("13800000001,"));
    QString shown;
    // Records any box that appears while the window opens. The answerer is stopped after one event
    // pass, and shown stays empty because no refusal came.
    ModalAnswer refusal(
        [&shown](QWidget *box) {
            shown = MessageBoxText(box);
            Press(QMessageBox::Ok)(box);
        },
        1000);
    SendWindow window;
    QCoreApplication::processEvents();
    refusal.Stop();
    EXPECT_EQ(shown, QString());
    EXPECT_TRUE(window.form->isVisible());
    EXPECT_EQ(Find<QPlainTextEdit>(window.form.get(), QStringLiteral("mmoMobile"))->toPlainText(),
              QStringLiteral("13800000001"));
}

TEST(CouponSmsTextTest, FillsEveryCodeMarkThenTheValidity)
{
    // Every code mark is filled, then the validity mark. A template without the validity mark
    // simply has its code filled.
    EXPECT_EQ(
        CouponSmsText(QStringLiteral("{券号}/{券号}，{有效期}"), QStringLiteral("123"), QStringLiteral("永久有效")),
        QStringLiteral("123/123，永久有效"));
    EXPECT_EQ(CouponSmsText(QStringLiteral("券号{券号}"), QStringLiteral("9"), QStringLiteral("x")),
              QStringLiteral("券号9"));
    // The quote in the type ID is doubled inside the exec text.
    EXPECT_EQ(ClaimCouponSql(QStringLiteral("t'1"), QString(), QStringLiteral("c")),
              QStringLiteral("exec PRO_CLAIMCOUPON 't''1','','c'"));
}

TEST_F(SmsScreensTest, CouponGrantsFollowTheTypesLimitsAndCodesAreNew)
{
    // FREE is stopped but unlimited. FULL's one coupon is already sent. ONE allows one per member
    // and M1 holds it. DAY allows one per day, M1 has one reserved today (ISSEND 0) and M2's is
    // old. OVER's date window lies in the past.
    Exec(QStringLiteral(
        "insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT, QTY, GETLIMIT, DAYGETLIMIT, ISSTOP) values "
        "('FREE', N'不限', 5, 5, 100, 0, 0, 1), ('FULL', N'发完', 5, 5, 1, 0, 0, 0), "
        "('ONE', N'限领一张', 5, 5, 100, 1, 0, 0), ('DAY', N'每日一张', 5, 5, 100, 3, 1, 0) "
        "insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT, TIMELIMIT, BEGINDATE, ENDDATE) values "
        "('OVER', N'已过期', 5, 5, 2, '2020-01-01', '2020-12-31') "
        "insert into T_L_COUPON(T_L_COUPON_TYPE_ID, CODE, ISSEND, T_L_CLIENT_ID, CREATEDATE) values "
        "('FULL', 'a', 1, 'M2', getdate()), ('ONE', 'b', 1, 'M1', '2020-01-01'), "
        "('DAY', 'c', 0, 'M1', getdate()), ('DAY', 'd', 1, 'M2', '2020-01-01')"));
    const struct {
        const char *type, *member;
        CouponGrant grant;
    } cases[] = {
        {"FREE", "M1", CouponGrant::Allowed},   // a stopped type may still be sent
        {"NONE", "M1", CouponGrant::UnknownType},       {"FULL", "M1", CouponGrant::AllSent},
        {"ONE", "M1", CouponGrant::MemberLimit},        {"ONE", "M2", CouponGrant::Allowed},
        {"DAY", "M1", CouponGrant::DayLimit},   // a reserved coupon counts
        {"OVER", "M1", CouponGrant::OutOfDate},         {"DAY", "M2", CouponGrant::Allowed},
        {"FREE", "x' or '1'='1", CouponGrant::Allowed},
    };
    // Each query yields the grant as an integer equal to the enum's value. The quoted member ID is
    // escaped, so it acts as an unknown member who holds no coupons.
    for (const auto &c : cases)
        EXPECT_EQ(Scalar(CouponGrantQuery(QLatin1String(c.type), QLatin1String(c.member))).toInt(), int(c.grant))
            << c.type << " " << c.member;
    QSet<QString> codes;
    // Codes are produced one at a time without being stored, yet all twenty must differ.
    for (int i = 0; i < 20; ++i) {
        const QString code = Scalar(NewCouponCodeQuery());
        EXPECT_EQ(code.size(), 12);
        codes.insert(code);
    }
    EXPECT_EQ(codes.size(), 20);
}

// The same helper as SendWindow, for the coupon sender.
struct CouponWindow {
    std::unique_ptr<QDialog> form{Open("TfrmF_SendCoupon")};
    CouponWindow() { form->show(); }
    QStringList Send(const QList<QMessageBox::StandardButton> &answers)
    {
        return ClickAnswering(form.get(), QStringLiteral("btnOK"), answers);
    }
};

TEST_F(SmsScreensTest, CouponsGoToTypedNumbersAndMembersAndOnlyAcceptedOnesAreStored)
{
    // T1 gives 10 off a spend of 50, is valid 7 days from sending, allows one per member, and has
    // a message with both marks. T2's message has no code mark. M3 already holds the one T1 coupon
    // allowed.
    Exec(QStringLiteral(
        "insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT, TIMELIMIT, INCDAY, GETLIMIT, MSG, CREATEDATE) values "
        "('T1', N'十元券', 10, 50, 3, 7, 1, N'券号{券号}，{有效期}', '2026-01-01'), "
        "('T2', N'五元券', 5, 5, 1, 0, 0, N'无券号', '2026-02-01') "
        "insert into T_L_CLIENT(ID, CODE, NAME, MOBILE) values ('M1', 'C1', N'甲', '13800000001'), "
        "('M2', 'C2', N'乙', '13800000002'), ('M3', 'C3', N'丙', '13800000003') "
        "insert into T_L_COUPON(T_L_COUPON_TYPE_ID, CODE, ISSEND, T_L_CLIENT_ID) values ('T1', 'old', 1, 'M3')"));
    // CouponID preselects T2 in the type box.
    Param.Insert(QStringLiteral("CouponID"), QStringLiteral("T2"));
    CouponWindow window;
    auto *type = Find<QComboBox>(window.form.get(), QStringLiteral("cbxCoupon"));
    EXPECT_EQ(type->currentText(), QStringLiteral("五元券"));
    // T2's message lacks the code mark, so the send is refused.
    EXPECT_EQ(window.Send({QMessageBox::Ok}), QStringList{QStringLiteral("短信内容中没有券号信息！")});
    type->setCurrentIndex(type->findText(QStringLiteral("十元券")));
    EXPECT_EQ(Find<QLabel>(window.form.get(), QStringLiteral("lblInfo1"))->text(),
              QStringLiteral("券金额：10，最低消费额：50，时间：从下发之日起7天内有效"));
    // Sent 1 counts the coupon M3 already holds.
    EXPECT_EQ(Find<QLabel>(window.form.get(), QStringLiteral("lblInfo2"))->text(), QStringLiteral("已发：1，已用：0"));
    EXPECT_EQ(window.Send({QMessageBox::Ok}), QStringList{QStringLiteral("没有待发送号码！")});

    // Four lines, one of them empty; the confirmation counts all 4.
    SetText(window.form.get(), QStringLiteral("mmoNum"), QStringLiteral("13900000001\n\n13900000002\n13900000003"));
    // Replies for the first, the empty and the second number. The third reply, 102, fails the
    // second number, and the last number is never tried.
    Script({"100", "100", "102"});
    const QStringList texts = window.Send({QMessageBox::Ok, QMessageBox::No});
    EXPECT_EQ(texts.value(0),
              QStringLiteral("即将发送券名称为[十元券]，发送模式为：[导入发送]，发送条数为：4，确认发送？"));
    // "102" (no balance left) stops the run before the fourth number.
    EXPECT_EQ(texts.value(1), QStringLiteral("短信发送操作已执行！\r\n短信发送2条成功，失败1条！\r\n"
                                             "网关应答“102”，其余号码未发送。\r\n是否查看发送日志？"));
    EXPECT_EQ(LogRows(), (QStringList{"|13900000001|100|1", "||100|1", "|13900000002|102|0"}));
    EXPECT_EQ(Column(QStringLiteral("select distinct CONTENT from T_L_SMSLOG")),
              QStringList{QStringLiteral("券号{券号}，{有效期}")});
    // Two coupons are stored without a member, one for each accepted send, and none is left unsent
    // with ISSEND 0.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COUPON where T_L_COUPON_TYPE_ID='T1' and "
                                   "T_L_CLIENT_ID is null")),
              2);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COUPON where ISSEND=0")), 0);
    const QString sentCode = Scalar(QStringLiteral("select top 1 CODE from T_L_COUPON where T_L_CLIENT_ID is null"));
    const QStringList sent = Targets();
    ASSERT_EQ(sent.size(), 3);
    EXPECT_TRUE(sent[0].contains(QStringLiteral("13900000001")));
    // The code stored for a number appears in the decoded text of one of the two accepted
    // requests.
    EXPECT_TRUE(QUrl::fromPercentEncoding(sent[0].toLatin1()).contains(sentCode)
                || QUrl::fromPercentEncoding(sent[1].toLatin1()).contains(sentCode));

    // Members: M3 holds the one coupon a member may get; the others receive theirs.
    Find<QTabWidget>(window.form.get(), QStringLiteral("pgcSend"))->setCurrentIndex(1);
    // On the member tab nothing can be sent before Find.
    EXPECT_EQ(window.Send({QMessageBox::Ok}), QStringList{QStringLiteral("没有待发送会员信息！")});
    Click(window.form.get(), QStringLiteral("btnFind"));
    auto *grid = Find<GridView>(window.form.get(), QStringLiteral("grdData"));
    ASSERT_EQ(grid->Data()->RecordCount(), 3);
    Find<QAction>(window.form.get(), QStringLiteral("actSelAll"))->trigger();
    Shot(window.form.get(), "send-coupon-members.png");
    // All three members are selected but two are sent. M3, already at the limit, is skipped
    // without being counted as a failure.
    EXPECT_EQ(window.Send({QMessageBox::Ok, QMessageBox::No}).value(1),
              QStringLiteral("短信发送操作已执行！\r\n短信发送2条成功，失败0条！\r\n是否查看发送日志？"));
    EXPECT_EQ(Column(QStringLiteral("select T_L_CLIENT_ID from T_L_COUPON where T_L_CLIENT_ID is not null "
                                    "order by T_L_CLIENT_ID")),
              (QStringList{"M1", "M2", "M3"}));
    Click(window.form.get(), QStringLiteral("btnCancel"));
    // Cancel clears CouponID.
    EXPECT_TRUE(Param.GetString(QStringLiteral("CouponID")).isEmpty());
    ExpectNoSecret();
}

// Two workstations reserving coupons of one type at once never hold more
// than its QTY between them.
TEST_F(SmsScreensTest, TwoConnectionsNeverClaimMoreCouponsThanTheTypeAllows)
{
    Exec(QStringLiteral("insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT, QTY) values('T', N'限量', 5, 5, 30)"));
    // A server over the fixture's Data folder. Each thread opens its own connection to it.
    const SqlServer server(home.path() + QStringLiteral("/Data"));
    std::atomic<int> claimed = 0;
    const auto claim = [&](int workstation) {
        const std::unique_ptr<SqlConnection> own = server.connect(QString::fromLatin1(ShopDatabase::kName));
        // 25 claims per thread, 50 in all, against a QTY of 30. A refused claim throws SqlError
        // and is not counted.
        for (int i = 0; i < 25; ++i) {
            try {
                own->execute(
                    ClaimCouponSql(QStringLiteral("T"), QString(), QStringLiteral("w%1-%2").arg(workstation).arg(i)));
                ++claimed;
            } catch (const SqlError &) {
            }
        }
    };
    std::thread first(claim, 1);
    std::thread second(claim, 2);
    first.join();
    second.join();
    // Exactly 30 claims succeed and 30 rows exist: the claims never exceed QTY, and every success
    // is stored.
    EXPECT_EQ(claimed.load(), 30);
    EXPECT_EQ(Count(QStringLiteral("select count(*) from T_L_COUPON where T_L_COUPON_TYPE_ID='T'")), 30);
}
