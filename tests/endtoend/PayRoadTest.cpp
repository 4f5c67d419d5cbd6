// A scanned payment and its refund through the running program on a fresh
// shipped database, the merchant settings set with tessvik-sql and Config.ini
// [Pay] trusting the fake payment peer: "商品消费" paid by an Alipay scan, then
// "支付宝交易记录" refunds it and cancels the sale.
#include "RoadSupport.h"

#include "../services/PayTestSupport.h"
#include "core/data/DBPkg.h"
#include "platform/base/SqlLiteral.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "screens/forms/BaseReport.h"
#include "support/FakePayPeer.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Answers the card entry dialog with the member's code.
std::function<void(QWidget *)> TypePayCard(const QString &card)
{
    return [card](QWidget *form) {
        SetText(form, QStringLiteral("edtCODE"), card);
        Click(form, QStringLiteral("btnOK"));
    };
}

// Scans the goods and pays the whole sale with the buyer's Alipay code.
std::function<void(QWidget *)> SellPaidByAlipay(QStringList &seen)
{
    // The goods barcode is typed and Return adds G1 to the sale. The checkout chain is set up
    // before F10, and it answers the dialog F10 opens. The form is activated and waited on first
    // so that the key press reaches it.
    return [&seen](QWidget *form) {
        Type(form, QStringLiteral("edtGoods"), QStringLiteral("690001"));
        QTest::keyClick(Find<QLineEdit>(form, QStringLiteral("edtGoods")), Qt::Key_Return);
        ModalChain checkout({[](QWidget *dialog) {
                                 // In the checkout, Alipay is picked and the buyer's code typed;
                                 // Return submits the payment. The success box text is recorded
                                 // into seen.
                                 Click(dialog, QStringLiteral("imgAlipay"));
                                 SetText(dialog, QStringLiteral("edtAlipayText"), QStringLiteral("28763443825664394"));
                                 QTest::keyClick(Find<QLineEdit>(dialog, QStringLiteral("edtAlipayText")),
                                                 Qt::Key_Return);
                             },
                             AfterSelfClosing(Press(QMessageBox::Ok), seen)});
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        QTest::keyClick(form, Qt::Key_F10);
    };
}

}   // namespace

TEST(PayRoad, AnAlipayScanPaysASaleAndTheReportRefundsItAndCancelsTheSale)
{
    // The peer needs the folder path, so it is created inside the preparation step. It is declared
    // outside so the test can read its ledger.
    std::unique_ptr<FakePayPeer> peer;
    LoggedInProgram run([&peer](const TempProgramFolder &home) {
        peer = std::make_unique<FakePayPeer>(home.path());
        peer->SetAlipayPublicKey(TestKey().publicPem);
        // Config.ini gets a [Pay] section naming the peer's CA file.
        QFile config(home.file(QStringLiteral("Config.ini")));
        ASSERT_TRUE(config.open(QIODevice::Append));
        config.write("[Pay]\nCAFile=" + peer->CaFile().toUtf8() + "\n");
        config.close();
        // Level, member, goods at price 35 and a stock of 10 are inserted. The merchant settings
        // are then pointed at the peer's URL and the test key. QuotedStr makes the URL and the PEM
        // text into SQL literals.
        RunTool(home, QStringLiteral(
                          "insert into T_L_CLIENTLEVEL(ID, CODE, NAME, DISCRATE, JFCOST, JFGET) values('LV1', '01', "
                          "N'金卡', 1, 10, 1) insert into T_L_CLIENT(ID, CODE, NAME, AMT, JF, T_L_CLIENTLEVEL_ID) "
                          "values('M1', '8001', N'张三', 0, 0, 'LV1') insert into T_L_GOODS(ID, CODE, NAME, BARCODE, "
                          "SPRICE, DISCRATE) values('G1', '1001', N'可乐', '690001', 35, 1) "
                          "insert into T_L_STOCK(T_L_SHOP_ID, T_L_GOODS_ID, QTY) values('-1', 'G1', 10) "
                          "update T_F_ACCOPT set VALUE='2016000000000001' where NAME='APAppID' "
                          "update T_F_ACCOPT set VALUE=%1 where NAME='AlipayURL' "
                          "update T_F_ACCOPT set VALUE=%2 where NAME='APPKey'")
                          .arg(QuotedStr(peer->Url()), QuotedStr(QString::fromLatin1(TestKey().privatePem))));
    });
    ASSERT_TRUE(run.window);
    QStringList seen;
    // The card dialog comes first, then the sale form.
    PickItem(run.window, QStringLiteral("商品消费"), {TypePayCard(QStringLiteral("8001")), SellPaidByAlipay(seen)});
    EXPECT_EQ(seen, QStringList{QStringLiteral("恭喜，消费成功！")});
    // The peer saw exactly one trade, and it ended paid.
    ASSERT_EQ(peer->Ledger().size(), 1);
    EXPECT_EQ(peer->Ledger().first().state, FakePayPeer::State::Paid);

    auto *report = OpenFromMenu<TfrmBaseReport>(run.window, QStringLiteral("支付宝交易记录"));
    ASSERT_TRUE(report);
    Click(report, QStringLiteral("btnFind"));
    // The report lists the one payment.
    ASSERT_EQ(report->pData->GetDS()->RecordCount(), 1);
    // The payment row and the sale carrying its trade number.
    const auto field = [report](const char *name) {
        return report->pData->GetDS()->FieldByName(QLatin1String(name)).AsString();
    };
    // The report row carries the same trade number the peer recorded.
    EXPECT_EQ(field("out_trade_no"), peer->Ledger().first().outTradeNo);
    EXPECT_EQ(field("BILLTYPE"), QStringLiteral("商品消费"));
    EXPECT_EQ(field("T_L_CLIENT_CODE"), QStringLiteral("8001"));
    QStringList refunded;
    // Steps in order: the confirmation box, the remark dialog, then the success box, whose text
    // goes into refunded.
    ModalChain refund({Press(QMessageBox::Ok),
                       [](QWidget *dialog) {
                           SetText(dialog, QStringLiteral("edtRemark"), QStringLiteral("顾客退货"));
                           Click(dialog, QStringLiteral("btnOK"));
                       },
                       AfterSelfClosing(Press(QMessageBox::Ok), refunded)});
    Click(report, QStringLiteral("btnDelete"));
    EXPECT_TRUE(refund.Done());
    EXPECT_EQ(refunded, QStringList{QStringLiteral("单据撤销成功！")});
    EXPECT_EQ(peer->Ledger().first().state, FakePayPeer::State::Refunded);
    EXPECT_TRUE(run.Exit());

    auto db = SqlServer(run.home.file(QStringLiteral("Data"))).connect(QStringLiteral("PV_TESSVIK"));
    const auto scalar = [&db](const char *sql) { return db->query(QString::fromUtf8(sql)).rows.value(0).value(0); };
    // After the exit the payment row is marked returned with the full 35. The sale row is gone,
    // the stock is back to 10, the member's points are 0, and the log carries the remark.
    EXPECT_EQ(scalar("select IsReturn from T_L_ALIPAY").toInt(), 1);
    EXPECT_EQ(scalar("select ReturnAmt from T_L_ALIPAY").toDouble(), 35);
    EXPECT_EQ(scalar("select count(*) from T_L_COST").toInt(), 0);
    EXPECT_EQ(scalar("select QTY from T_L_STOCK where T_L_GOODS_ID='G1'").toDouble(), 10);
    EXPECT_EQ(scalar("select JF from T_L_CLIENT where ID='M1'").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from T_L_LOG where DESCRIPTION like N'用户申请支付宝退款并撤销了单据%顾客退货%'")
                  .toInt(),
              1);
}
