/*
 * Tests TAlipay against the fake payment peer that the PayServiceTest fixture provides as `peer`.
 * Before each call the test writes a journal entry with PaymentJournal or RefundClaim, and the
 * service checks that journal before it sends anything. The peer records every request it gets,
 * with its fields, path and whether the signature checked out. It keeps a ledger of bookings and
 * answers the next request as Next scripts it: a code, a raw body, overridden members, a drop, a
 * hold or a redirect. The tests cover the sent fields, the mapping from reply to result code,
 * queries and refunds, refusals before sending, and rows saved to T_L_ALIPAY.
 */
#include "PayTestSupport.h"

#include "core/data/Globals.h"
#include "services/Alipay.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <future>

#include <gtest/gtest.h>

namespace {

// Appends n to a fixed prefix, so each index gives its own trade number. Journal entries, expected
// biz_content and ledger checks call it with the same index so that they match.
QString TradeNo(int n)
{
    return QStringLiteral("T2026121400%1").arg(n);
}

}   // namespace

using AlipayTest = PayServiceTest;

// Each round pays one amount, then inspects the last request the peer recorded and the ledger
// entry it booked.
TEST_F(AlipayTest, SendsTheSignedFieldsWithExactAmountsAndEscapedSubject)
{
    // Each pair holds a Currency amount and the exact text total_amount must carry. 100 and 12.5
    // go out without trailing zeros. The sum 0.1 + 0.2 must come out as exactly 0.3, so Currency
    // may not show binary floating-point drift.
    const QList<QPair<Currency, QString>> amounts{{Yuan("12.5"), QStringLiteral("12.5")},
                                                  {Yuan("100"), QStringLiteral("100")},
                                                  {Yuan("0.01"), QStringLiteral("0.01")},
                                                  {Yuan("0.1") + Yuan("0.2"), QStringLiteral("0.3")}};
    for (int i = 0; i < amounts.size(); ++i) {
        // A fresh service each round, so nothing from the previous amount carries over. Its
        // journal entry uses the same trade number and the same amount text as the call.
        TAlipay alipay;
        alipay.JournalId = PaymentJournal(PayService::Alipay, TradeNo(i), amounts[i].second.toLatin1().constData());
        QString error;
        EXPECT_EQ(alipay.CallAlipay(QStringLiteral("28763443825664394"), TradeNo(i), amounts[i].first, error), 0)
            << error.toStdString();
        // The peer keeps requests across rounds, so last() is the one this round just sent.
        const FakePayPeer::Request seen = peer->Requests().last();
        EXPECT_TRUE(seen.signatureOk);
        // This app id is also the APPID that the saved-row test expects in T_L_ALIPAY.
        EXPECT_EQ(seen.fields.value(QStringLiteral("app_id")), QStringLiteral("2016000000000001"));
        EXPECT_EQ(seen.fields.value(QStringLiteral("method")), QStringLiteral("alipay.trade.pay"));
        EXPECT_EQ(seen.fields.value(QStringLiteral("sign_type")), QStringLiteral("RSA"));
        EXPECT_EQ(seen.fields.value(QStringLiteral("charset")), QStringLiteral("utf-8"));
        EXPECT_EQ(seen.fields.value(QStringLiteral("biz_content")),
                  QStringLiteral("{\"auth_code\":\"28763443825664394\",\"out_trade_no\":\"%1\",\"scene\":\"bar_code\","
                                 "\"subject\":\"\\u4f1a\\u5458\\u6d88\\u8d39\",\"total_amount\":\"%2\","
                                 "\"timeout_express\":\"1m\"}")
                      .arg(TradeNo(i), amounts[i].second));
        // The ledger holds fen, so the sent text must parse back to the same integer. For example,
        // 12.5 yuan books 1250 fen, the same as ToFen.
        EXPECT_EQ(peer->Ledger().last().fen, amounts[i].first.ToFen());
    }
}

// Prepare only builds the PayRequest. The request is copied into the lambda and sent by
// SendPayRequest on a std::async thread, and Read parses the answer back on the test thread. No
// service state is touched between the two steps.
TEST_F(AlipayTest, TheExchangeRunsOffTheGuiThread)
{
    TAlipay alipay;
    alipay.JournalId = PaymentJournal(PayService::Alipay, TradeNo(7), "3");
    PayRequest request;
    QString error;
    ASSERT_TRUE(alipay.Prepare(TAlipay::Pay, QStringLiteral("2876"), request, error)) << error.toStdString();
    auto exchange = std::async(std::launch::async, [request] {
        QByteArray answer;
        QString error;
        const bool sent = SendPayRequest(request, answer, error);
        return std::make_pair(sent, answer);
    });
    const auto [sent, answer] = exchange.get();
    // The braced argument is the expectation Read checks the answer against: this trade number, an
    // empty middle member and the amount of 3 yuan.
    EXPECT_EQ(alipay.Read(TAlipay::Pay, sent, answer, {TradeNo(7), {}, Yuan("3")}, error), 0) << error.toStdString();
}

TEST_F(AlipayTest, PayStepResults)
{
    using Script = FakePayPeer::Script;
    // Both the dropped connection and the held reply end in -8 with this same text.
    const QString networkError = QStringLiteral("请求异常，请检查网络连接！");
    // Each case gives a name, the peer's scripted reply, the expected result and an error text.
    // Read from the cases: 10000 gives 0, and an invalid-signature sub_code gives -3 while other
    // 40002 replies give -4. 10003 gives -5, 20000 gives -6, and 40004 or a mismatched trade or
    // amount gives -7. A body that isn't the pay response with a code gives -2, and no reply gives
    // -8. Codes are matched exactly, so "success" in lower case falls to -7. Without a sub_msg,
    // the error text falls back to the bare code.
    const QList<StepCase<int>> cases{
        {"paid", {}, 0, {}},
        {"trailing newline",
         Script::Body(R"({"alipay_trade_pay_response":{"code":"10000","trade_no":"2026","out_trade_no":"T20261214000",)"
                      R"("total_amount":"2.00"}})"
                      "\n"),
         0,
         {}},
        {"signature rejected", Script::Code("40002", "isv.invalid-signature"), -3, QStringLiteral("业务出错")},
        {"bad parameters", Script::Code("40002", "isv.missing-app-id"), -4, QStringLiteral("业务出错")},
        {"rejected without a text",
         Script::Body(R"({"alipay_trade_pay_response":{"code":"40002","sub_code":"isv.invalid-signature"}})"), -3,
         QStringLiteral("支付宝返回错误：40002")},
        {"buyer confirming", Script::Code("10003"), -5, {}},
        {"state unknown", Script::Code("20000"), -6, {}},
        {"code expired", Script::Code("40004", "ACQ.PAYMENT_AUTH_CODE_INVALID"), -7,
         QStringLiteral("获取顾客账户信息失败，请顾客刷新付款码后重新收款")},
        {"other code", Script::Code("40004", "ACQ.TRADE_HAS_CLOSE"), -7, QStringLiteral("业务出错")},
        {"lower-case success is no code", Script::Code("success"), -7, {}},
        {"not JSON", Script::Body("<html>busy</html>"), -2, QStringLiteral("支付宝返回的数据无法识别！")},
        {"another member", Script::Body(R"({"error_response":{"code":"40001"}})"), -2, {}},
        {"no code", Script::Body(R"({"alipay_trade_pay_response":{"msg":"x"}})"), -2, {}},
        {"another trade", Script::Override({{"out_trade_no", "T999"}}), -7,
         QStringLiteral("支付宝返回的交易与本次交易不符！")},
        {"another amount", Script::Override({{"total_amount", "1.00"}}), -7,
         QStringLiteral("支付宝返回的交易与本次交易不符！")},
        {"dropped after booking", Script::Drop(), -8, networkError},
        {"time-out", Script::Hold(), -8, networkError},
    };
    // One journal entry serves every case. The call lambda sets it on each service it is handed.
    const QString journal = PaymentJournal(PayService::Alipay, TradeNo(0), "2");
    ExpectCodedStepResults<TAlipay>(
        *peer, cases,
        [&journal](TAlipay &alipay, QString &error) {
            alipay.JournalId = journal;
            return alipay.CallAlipay(QStringLiteral("2876"), TradeNo(0), Yuan("2"), error);
        },
        [](const TAlipay &alipay, const StepCase<int> &c) {
            // The service keeps the response string only for a paid trade, so it must be empty
            // exactly when the result is non-zero.
            EXPECT_EQ(alipay.ResponseString.isEmpty(), c.result != 0) << c.name;
        });
    // The next reply redirects to another path on the same peer. The call must fail with -8, not
    // follow it.
    peer->Next(FakePayPeer::Script::Redirect(peer->Url(QStringLiteral("/pay/orderquery"))));
    TAlipay redirected;
    redirected.JournalId = journal;
    QString error;
    EXPECT_EQ(redirected.CallAlipay(QStringLiteral("2876"), TradeNo(0), Yuan("2"), error), -8);
    EXPECT_EQ(peer->Requests().last().path, QStringLiteral("/gateway.do")) << "a redirect is not followed";
}

TEST_F(AlipayTest, QueryIsPaidOnlyForACompletedTradeAndRefundMarksTheLedger)
{
    // With this script, the pay call returns -5, the first query 3 (waiting for the buyer) and the
    // second query 0.
    peer->Next(FakePayPeer::Script::Pending(2));
    TAlipay alipay;
    const QString journal = PaymentJournal(PayService::Alipay, TradeNo(1), "12.5");
    alipay.JournalId = journal;
    QString error;
    ASSERT_EQ(alipay.CallAlipay(QStringLiteral("2876"), TradeNo(1), Yuan("12.5"), error), -5);
    // Query results seen in this test: 3 while waiting, 0 once paid, 5 for a trade the peer
    // doesn't have or has closed, 6 when the journal refuses the query before sending.
    EXPECT_EQ(alipay.CallQuery(TradeNo(1), Yuan("12.5"), error), 3);
    EXPECT_EQ(error, QStringLiteral("请求等待，原因：等待用户确认"));
    EXPECT_EQ(alipay.CallQuery(TradeNo(1), Yuan("12.5"), error), 0);
    EXPECT_EQ(QJsonDocument::fromJson(alipay.ResponseString.toUtf8()).object().value("trade_status").toString(),
              QStringLiteral("TRADE_SUCCESS"));
    // Saves the successful query's response. Afterwards a query for this trade is refused with 6,
    // as checked further down.
    ASSERT_TRUE(alipay.SaveDataToDB(alipay.ResponseString, error)) << error.toStdString();
    alipay.JournalId = PaymentJournal(PayService::Alipay, TradeNo(404), "1");
    // TradeNo(404) was never booked with the peer, so the query gets 5.
    EXPECT_EQ(alipay.CallQuery(TradeNo(404), std::nullopt, error), 5);

    // Books a trade that is already Closed straight into the peer's ledger, so the query sees a
    // closed trade rather than an unknown one.
    peer->Book({QStringLiteral("alipay"), TradeNo(2), QStringLiteral("A2"), 100, FakePayPeer::State::Closed, 0});
    alipay.JournalId = PaymentJournal(PayService::Alipay, TradeNo(2), "1");
    EXPECT_EQ(alipay.CallQuery(TradeNo(2), std::nullopt, error), 5);
    EXPECT_EQ(error, QStringLiteral("交易已关闭，支付未完成！"));

    // The refund is the open claim's: its trade number and amount.
    const QString alipayNo = peer->Ledger().first().tradeNo;
    alipay.JournalId = RefundClaim(PayService::Alipay, alipayNo, "12.5");
    // A successful refund returns 0, flips the ledger entry to Refunded and sends the claim's
    // amount as the text "12.5".
    EXPECT_EQ(alipay.CallReturn(alipayNo, error), 0);
    EXPECT_EQ(peer->Ledger().first().state, FakePayPeer::State::Refunded);
    EXPECT_EQ(QJsonDocument::fromJson(peer->Requests().last().fields.value("biz_content").toUtf8())
                  .object()
                  .value("refund_amount")
                  .toString(),
              QStringLiteral("12.5"));
    // A reply naming another trade_no doesn't match the claim, so CallReturn answers 5.
    peer->Next(FakePayPeer::Script::Override({{"trade_no", "someone else's"}}));
    EXPECT_EQ(alipay.CallReturn(alipayNo, error), 5);
    // A query of a settled payment and a refund of a payment without a claim are not made.
    alipay.JournalId = journal;
    EXPECT_EQ(alipay.CallQuery(TradeNo(1), Yuan("12.5"), error), 6);
    EXPECT_EQ(error, QStringLiteral("交易日志中这笔交易已处理完毕，不能再次发起请求！"));
    EXPECT_EQ(alipay.CallReturn(alipayNo, error), 6);
    EXPECT_EQ(error, QStringLiteral("交易日志中没有这笔交易，不能发起请求！"));
}

// Each case breaks one setting, and the call must then return -8 with that case's text. Afterwards
// the peer has seen no request and booked nothing, so every refusal comes before any request
// reaches it.
TEST_F(AlipayTest, RefusesBeforeSendingWithoutAppIdKeyOrATrustedHttpsPeer)
{
    const QString journal = PaymentJournal(PayService::Alipay, TradeNo(3), "1");
    // A plain-http gateway is refused with the same text as an empty one. Clearing the CA file
    // gives the network error text instead. Removing the seal key file gives its own text, apart
    // from an empty key option.
    ExpectRefusals<TAlipay, int>(
        {
            {"plain http", [this](TAlipay &a) { a.GatewayURL = peer->Url().replace("https:", "http:"); },
             QStringLiteral("未设置支付宝网关地址（https），请在系统设置中填写！")},
            {"no address", [](TAlipay &a) { a.GatewayURL.clear(); },
             QStringLiteral("未设置支付宝网关地址（https），请在系统设置中填写！")},
            {"untrusted certificate", [](TAlipay &a) { a.Options.caFile.clear(); },
             QStringLiteral("请求异常，请检查网络连接！")},
            {"no seal key file", [this](TAlipay &) { QFile::remove(home.file(QStringLiteral("Data/PaySeal.key"))); },
             QStringLiteral("支付密钥无法读取，请在系统设置中重新填写！")},
            {"no key", [this](TAlipay &) { SetOption(QStringLiteral("APPKey"), QString()); },
             QStringLiteral("未设置支付密钥，请在系统设置中填写！")},
            {"no app id", [this](TAlipay &) { SetOption(QStringLiteral("APAppID"), QString()); },
             QStringLiteral("未设置支付宝APPID，请在系统设置中填写！")},
        },
        -8, [&journal](TAlipay &alipay, QString &error) {
            alipay.JournalId = journal;
            return alipay.CallAlipay(QStringLiteral("2876"), TradeNo(3), Yuan("1"), error);
        });
    EXPECT_TRUE(peer->Requests().isEmpty());
    EXPECT_TRUE(peer->Ledger().isEmpty());
}

TEST_F(AlipayTest, SavesOneRowPerTradeWithExactAmounts)
{
    // Each row gives a name, a trade number, the journal amount text, the response to save and
    // whether saving must succeed. Only T1's first row and T3 are kept.
    ExpectRows<TAlipay>(
        PayService::Alipay,
        {
            {"missing member", QStringLiteral("T1"), "0.01",
             R"({"trade_no":"A1","out_trade_no":"T1","total_amount":"0.01","receipt_amount":"0.01","buyer_pay_amount":"0.01","gmt_payment":"2026-12-14 10:00:00"})",
             true},
            {"hostile amount", QStringLiteral("T2"), "1",
             R"j({"trade_no":"A2","out_trade_no":"T2","total_amount":"1,(select 1)"})j", false},
            {"second row for one trade", QStringLiteral("T1"), "5",
             R"({"trade_no":"A1","out_trade_no":"T1","total_amount":"5"})", false},
            {"apostrophes", QStringLiteral("T3"), "100",
             R"({"trade_no":"A3","out_trade_no":"T3","store_name":"Tom's shop","total_amount":"100"})", true},
            {"another amount than asked", QStringLiteral("T4"), "100",
             R"({"trade_no":"A4","out_trade_no":"T4","total_amount":"10"})", false},
        });
    // Two rows: a second save for T1 doesn't replace the first.
    EXPECT_EQ(Count("select count(*) from T_L_ALIPAY"), 2);
    // The first row's 0.01 survives the rejected second row for T1, which carried 5.
    EXPECT_EQ(Scalar("select total_amount from T_L_ALIPAY where out_trade_no='T1'"), QStringLiteral("0.01"));
    // Members missing from the JSON are stored as NULL. CREATEUSER and the shop are stored as
    // '-1', and APPID is the app id sent in the requests.
    EXPECT_EQ(Count("select count(*) from T_L_ALIPAY where out_trade_no='T1' and buyer_user_id is null and "
                    "point_amount is null and CREATEUSER='-1' and T_L_SHOP_ID='-1' and APPID='2016000000000001'"),
              1);
    // The apostrophe reaches the database intact, so values are quoted or bound, not spliced in
    // raw.
    EXPECT_EQ(Scalar("select store_name from T_L_ALIPAY where out_trade_no='T3'"), QStringLiteral("Tom's shop"));
}
