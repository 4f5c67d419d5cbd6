// The SMS windows through the real program on a fresh database, Config.ini
// naming a gateway on 127.0.0.1: "短信账号设置" saves the account once the
// gateway accepts it, "短信群发" sends to two of three found members and
// opens the send log with both rows.
#include "RoadSupport.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "core/data/WebUtils.h"
#include "platform/base/AnsiCodec.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/ui/GridView.h"
#include "tests/platform/net/LocalHttpServer.h"

#include <QLineEdit>
#include <QTabWidget>

#include <mutex>

namespace {

// The same password is typed into the login window and later checked in two places: the stored
// option and the tail of each send URL both carry its MD5 hex.
const QString kPassword = QStringLiteral("pw-0815");

struct Gateway {
    Gateway()
    {
        // One handler serves both routes and records every request target, query string included,
        // before choosing its reply by path.
        const auto answer = [this](const httplib::Request &request, httplib::Response &response) {
            const std::lock_guard<std::mutex> lock(mutex);
            targets << QString::fromStdString(request.target);
            // The balance route answers "100||500"; the login window's first box is expected to
            // report 500 messages from it.
            std::string reply = request.path == "/mm/" ? "100||500" : "100";
            // Send requests take queued replies first, in order. Once the queue is empty they fall
            // back to "100". Example: with {"100", "102"} queued, the first send gets 100, the
            // second 102 and any third 100.
            if (request.path == "/tx/" && !sendReplies.empty()) {
                reply = sendReplies.front();
                sendReplies.erase(sendReplies.begin());
            }
            response.set_content(reply, "text/plain");
        };
        server.server().Get("/tx/", answer);
        server.server().Get("/mm/", answer);
        server.start();
    }
    // Returns a copy taken under the lock, so the caller can iterate it while the server keeps
    // appending.
    QStringList Targets()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return targets;
    }
    LocalHttpServer server;
    std::mutex mutex;
    QStringList targets;
    // Filled by the test before the coupon run, under the mutex.
    std::vector<std::string> sendReplies;
};

// Marks each listed record by setting SEL to 1. Each row is posted before SetRecNo moves on, so
// every mark is kept. The numbers are record numbers as SetRecNo takes them: {1, 3} out of three
// found rows picks the first and the last.
void TickRows(DataSet *rows, std::initializer_list<int> recNos)
{
    for (const int recNo : recNos) {
        rows->SetRecNo(recNo);
        rows->Edit();
        rows->FieldByName(QStringLiteral("SEL")).SetValue(1);
        rows->Post();
    }
}

}

TEST(SmsScreensRoad, TheAccountIsCheckedAndMembersGetTheirMessage)
{
    Gateway gateway;
    // Prepares the program folder: appends both gateway URLs to Config.ini and seeds the database
    // with the account name and three members.
    LoggedInProgram run([&gateway](const TempProgramFolder &home) {
        QFile config(home.file(QStringLiteral("Config.ini")));
        ASSERT_TRUE(config.open(QIODevice::Append));
        // Sends go to the /tx/ route and the balance query goes to the /mm/ route.
        config.write(("[MsgConfig]\nSendMsgURL=" + gateway.server.url(QStringLiteral("/tx/"))
                      + "\n[MsgCongfig]\nYECX=" + gateway.server.url(QStringLiteral("/mm/")) + "\n")
                         .toUtf8());
        auto db = SqlServer(home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
        // The stored account name matches the one typed into the login window below.
        db->execute(QStringLiteral("update T_F_ACCOPT set VALUE='shop' where NAME='SmsUserName'"));
        // All three member codes begin with "V0", so the search below finds all three.
        db->execute(QStringLiteral("insert into T_L_CLIENT(ID, CODE, NAME, MOBILE) values "
                                   "('M1', 'V01', N'甲', '13800000001'), ('M2', 'V02', N'乙', '13800000002'), "
                                   "('M3', 'V03', N'丙', '13800000003')"));
    });
    ASSERT_TRUE(run.window);

    // Two boxes are expected in this order, each answered Ok: the balance, then the save
    // confirmation.
    OnMenuForm(run.window, "TfrmF_SmsLogin", [](QWidget *form) {
        SetText(form, "edtSmsUserName", "shop");
        Type(form, "edtSmsPassWord", kPassword);
        EXPECT_EQ(ClickAnswering(form, "btnOK", {QMessageBox::Ok, QMessageBox::Ok}),
                  (QStringList{"剩余短信：500条！", "数据保存成功！"}));
    });
    // The password is stored as "MD5:" followed by the hex digest, not as typed.
    EXPECT_EQ(MainConn->Direct().query("select VALUE from T_F_ACCOPT where NAME='SmsPassWord'").rows.value(0).value(0),
              QStringLiteral("MD5:") + Md5Hex(kPassword));

    const QString content = QStringLiteral("会员日快乐");
    OnMenuForm(run.window, "TfrmF_SmsSend", [&content](QWidget *form) {
        // Tab index 1 holds the member search used here.
        Find<QTabWidget>(form, "pgcSend")->setCurrentIndex(1);
        SetText(form, "edtCode", "V0");
        Click(form, "btnFind");
        DataSet *rows = Find<GridView>(form, "grdData")->Data();
        // The search must find all three members. Ticking records 1 and 3 selects 甲 and 丙, giving
        // the two sends checked below.
        ASSERT_EQ(rows->RecordCount(), 3);
        TickRows(rows, {1, 3});
        SetText(form, "mmoContent", content);
        // The send window itself is the modal one while the run goes on.
        int logRows = -1;
        QStringList texts;
        {
            // Every modal passes through here, the send form included, which is skipped. The first
            // message box gets Ok and any later one gets Yes. Any other modal is taken to be the
            // send log: its rows are counted and it is closed with btnExit.
            ModalAnswers answers([&](QWidget *modal) {
                if (modal == form)
                    return;
                if (qobject_cast<QMessageBox *>(modal)) {
                    texts << MessageBoxText(modal);
                    Press(texts.size() == 1 ? QMessageBox::Ok : QMessageBox::Yes)(modal);
                    return;
                }
                logRows = Find<GridView>(modal, "grdData")->Data()->RecordCount();
                Click(modal, "btnExit");
            });
            // The click returns only after the whole run, so the answers object must stay alive
            // around it. Leaving the block stops the answering.
            Click(form, "btnOK");
        }
        ASSERT_EQ(texts.size(), 2);
        EXPECT_TRUE(texts[1].contains("短信发送2条成功，失败0条！"));
        EXPECT_EQ(logRows, 2);
        Click(form, "btnCancel");
    });
    QStringList sends;
    // Balance queries are recorded too, so only /tx/ targets count as sends.
    for (const QString &target : gateway.Targets())
        if (target.startsWith(QStringLiteral("/tx/")))
            sends << target;
    ASSERT_EQ(sends.size(), 2);
    // The first send carries the hashed password, the first ticked member's mobile and the content
    // URL-encoded from its ANSI bytes. Only the tail is compared, so the query parameters before
    // pwd are left unchecked.
    EXPECT_TRUE(sends[0].endsWith(QStringLiteral("&pwd=") + Md5Hex(kPassword)
                                  + QStringLiteral("&mobile=13800000001&content=")
                                  + UrlEncodeAnsi(ToAnsi(content), true)));
    // Both sends are logged with the status 已发送.
    EXPECT_EQ(
        MainConn->Direct().query("select count(*) from T_L_SMSLOG where DISCRIBE=N'已发送'").rows.value(0).value(0), 2);

    // E-coupons to two typed numbers: the one the gateway refuses keeps no coupon.
    MainConn->Direct().execute(QStringLiteral("insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT, MSG) values "
                                              "('T1', N'十元券', 10, 10, N'券号{券号}，{有效期}')"));
    {
        // The server thread reads this queue, so it is replaced under the lock. The first coupon
        // message is accepted with "100"; the second gets "102", which the run reports as one
        // failure.
        const std::lock_guard<std::mutex> lock(gateway.mutex);
        gateway.sendReplies = {"100", "102"};
    }
    OnMenuForm(run.window, "TfrmF_SendCoupon", [](QWidget *form) {
        SetText(form, "mmoNum", "13900000001\n13900000002");
        // The run paces its messages: every box it shows is answered as it comes.
        QStringList texts;
        {
            ModalAnswers answers([&](QWidget *modal) {
                // Only message boxes are answered here. The coupon form's own modality passes
                // through unanswered.
                if (!qobject_cast<QMessageBox *>(modal))
                    return;
                texts << MessageBoxText(modal);
                // Ok to the first box, No to every later one.
                Press(texts.size() == 1 ? QMessageBox::Ok : QMessageBox::No)(modal);
            });
            Click(form, "btnOK");
        }
        ASSERT_EQ(texts.size(), 2);
        EXPECT_TRUE(texts[1].contains("短信发送1条成功，失败1条！"));
        Click(form, "btnCancel");
    });
    // Only the accepted number keeps a coupon, and that coupon is marked as sent.
    EXPECT_EQ(MainConn->Direct().query("select count(*) from T_L_COUPON where ISSEND=1").rows.value(0).value(0), 1);
    EXPECT_EQ(MainConn->Direct().query("select count(*) from T_L_COUPON").rows.value(0).value(0), 1);
    // Four log rows: two from the member send and two from the coupon run, the refused one
    // included.
    EXPECT_EQ(MainConn->Direct().query("select count(*) from T_L_SMSLOG").rows.value(0).value(0), 4);
    EXPECT_TRUE(run.Exit());
}
