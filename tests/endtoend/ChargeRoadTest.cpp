// The road of a stored-value top-up in the real program: the menu, the card
// dialog, the gift rule, the checkout, the save, the balance, the receipt and
// the notice SMS through a gateway on 127.0.0.1.
#include "RoadSupport.h"
#include "tests/platform/net/LocalHttpServer.h"

#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/ui/PrintService.h"
#include "support/PdfText.h"

#include <QDir>
#include <QLineEdit>

#include <mutex>

TEST(ChargeRoad, ATopUpOf500WithTheRuleGiftOf100)
{
    // The SMS gateway runs on its own thread, so each mobile number it receives is recorded under
    // the mutex. It replies with 100, the same value later expected in the CODE column of
    // T_L_SMSLOG.
    LocalHttpServer gateway;
    std::mutex mutex;
    QStringList mobiles;
    gateway.server().Get("/tx/", [&](const httplib::Request &request, httplib::Response &response) {
        const std::lock_guard<std::mutex> lock(mutex);
        mobiles << QString::fromStdString(request.get_param_value("mobile"));
        response.set_content("100", "text/plain");
    });
    gateway.start();
    // Setup before login: it appends the gateway URL to Config.ini, adds member 8001 with balance
    // 0 and a rule giving 100 on a top-up of 500, and turns on the charge receipt and charge SMS
    // options. A failed ASSERT inside this lambda only returns from the lambda.
    LoggedInProgram run([&gateway](const TempProgramFolder &home) {
        QFile config(home.file(QStringLiteral("Config.ini")));
        ASSERT_TRUE(config.open(QIODevice::Append));
        config.write(("[MsgConfig]\nSendMsgURL=" + gateway.url(QStringLiteral("/tx/")) + "\n").toUtf8());
        RunTool(home, QStringLiteral(
                          "insert into T_L_CLIENTLEVEL(ID, NAME, DISCRATE) values('lv', N'金卡', 1) "
                          "insert into T_L_CLIENT(ID, CODE, NAME, AMT, MOBILE, T_L_CLIENTLEVEL_ID) values('c1', "
                          "'8001', N'李雷', 0, '13800138000', 'lv') "
                          "insert into T_L_CHARGE_RULE(ID, AMT, GIFTAMT) values('r1', 500, 100) "
                          "update T_F_ACCOPT set VALUE='1' where NAME in ('VIW_PRINT_CHARGE', 'VIW_PRINT_CHARGETIMES', "
                          "'SMSCHARGE') "
                          "update T_F_ACCOPT set VALUE='shop' where NAME in ('SmsUserName', 'SmsPassWord') "
                          "update T_F_CORP set VALUE=N'岚禾小店' where NAME='CORPNAME'"));
        qputenv("TESSVIK_PDF_PRINTER", home.file(QStringLiteral("pdf")).toLocal8Bit());
        InstallPrintService(nullptr);
    });
    TfrmF_Main *window = run.window;
    ASSERT_NE(window, nullptr) << "the login did not lead to the main window";

    QString boxes;
    // The four handlers serve the modals in the order they open: card dialog, charge form,
    // checkout, then the final message box.
    ModalChain chain({[](QWidget *cardDialog) {
                          Type(cardDialog, QStringLiteral("edtCODE"), QStringLiteral("8001"));
                          Click(cardDialog, QStringLiteral("btnOK"));
                      },
                      [&](QWidget *form) {
                          Type(form, QStringLiteral("edtActualAmt"), QStringLiteral("500"));
                          // Reads the boxes after 500 is typed: the rule's gift of 100 should give
                          // a charge of 500 + 100 = 600.
                          for (const char *box : {"edtActualAmt", "edtGiftAMT", "edtChargeAMT"})
                              boxes += Find<QLineEdit>(form, QLatin1String(box))->text() + QLatin1Char('/');
                          Click(form, QStringLiteral("btnOK"));
                      },
                      [](QWidget *checkout) { Click(checkout, QStringLiteral("btnOk")); }, Press(QMessageBox::Ok)});
    window->FindMenuItemByCode(QStringLiteral("TfrmF_Charge"))->trigger();
    EXPECT_TRUE(chain.Done());
    // Index 3 is the text of the fourth modal, the message box pressed with Ok.
    EXPECT_EQ(chain.Texts().value(3), QStringLiteral("恭喜，充值成功！"));
    EXPECT_EQ(boxes, QStringLiteral("500/100/600/"));
    {
        // Locked again, since the server thread owns the list while it can still take requests.
        const std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(mobiles, QStringList{QStringLiteral("13800138000")}) << "the notice went out with the top-up";
    }

    ASSERT_TRUE(run.Exit());
    qunsetenv("TESSVIK_PDF_PRINTER");
    const auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    const auto row = [&db](const QString &sql) { return FirstRowText(*db, sql); };
    // Balance 0 + 500 paid + 100 gift = 600.
    EXPECT_EQ(row("select AMT from T_L_CLIENT where ID='c1'"), "600");
    // Only the 500 paid in cash is a till row; the gift is not.
    EXPECT_EQ(row("select PAYTYPE, AMT, CALLTYPE from T_D_COSTCASH"), "CASH 500 CZCZ");
    const QString billCode = row("select BILLCODE from T_L_CHARGE");
    EXPECT_TRUE(billCode.startsWith(QStringLiteral("CZ"))) << billCode.toStdString();
    // The top-up should leave no log row with this description.
    EXPECT_EQ(row("select count(*) from T_L_LOG where DESCRIPTION like '%会员储值充值%'"), "0");
    EXPECT_EQ(row("select NAME, CODE, CONTENT from T_L_SMSLOG"),
              QStringLiteral("李雷 100 尊敬的李雷，您的会员卡8001充值500元，赠送100元，当前余额600元。岚禾小店"));

    // Exactly one receipt should be printed, and it must name the shop, the member, the card, the
    // bill code and all three amounts.
    const QDir pdfs(run.home.file(QStringLiteral("pdf")));
    const QStringList printed = pdfs.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    ASSERT_EQ(printed.size(), 1);
    const QString receipt = PdfText(pdfs.filePath(printed.first()));
    for (const QString &shown : {QStringLiteral("岚禾小店"), QStringLiteral("李雷"), QStringLiteral("8001"), billCode,
                                 QStringLiteral("500"), QStringLiteral("100"), QStringLiteral("600")})
        EXPECT_TRUE(receipt.contains(shown)) << shown.toStdString() << " in " << receipt.toStdString();
}
