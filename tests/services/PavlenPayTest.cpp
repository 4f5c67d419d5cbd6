/*
 * Checks TPavlenPay against the fake peer one step at a time: the pay call, a query prepared from
 * a database procedure and read back, saving the answer as a row, and refunds that need an open
 * journal claim of the same amount. One table of scripted answers fixes each pay call's result and
 * error text. Another covers refusals for bad addresses, missing settings and an unverifiable
 * certificate, and a last one shows which answers become rows. The peer and helpers such as Yuan,
 * PaymentJournal and RefundClaim come from the PayServiceTest fixture.
 */
#include "PayTestSupport.h"

#include "core/data/Globals.h"
#include "services/PavlenPay.h"

#include <QUrl>

#include <gtest/gtest.h>

using PavlenPayTest = PayServiceTest;

TEST_F(PavlenPayTest, FetchesTheSignedUrlTheDatabaseMakes)
{
    TPavlenPay pavlen;
    QString stepError;
    // The subject's apostrophe and Chinese text must reach the peer unchanged, as the field check
    // below shows.
    EXPECT_TRUE(pavlen.CallPavlenPay(QStringLiteral("Tom's 云POS支付"), Yuan("12.5"), QStringLiteral("1345"),
                                     QStringLiteral("P1"), stepError))
        << stepError.toStdString();
    // The peer recorded the request, including whether its signature checked out.
    const FakePayPeer::Request seen = peer->Requests().last();
    EXPECT_TRUE(seen.signatureOk);
    EXPECT_EQ(seen.path, QStringLiteral("/pavlen/pay"));
    EXPECT_EQ(seen.fields.value(QStringLiteral("subject")), QStringLiteral("Tom's 云POS支付"));
    // The amount goes out in yuan as "12.5", while the peer's answer carries it in fen as 1250.
    EXPECT_EQ(seen.fields.value(QStringLiteral("amount")), QStringLiteral("12.5"));
    EXPECT_EQ(seen.fields.value(QStringLiteral("shop_id")), QStringLiteral("S001"));
    // The account field is sent even though it is empty.
    EXPECT_TRUE(seen.fields.contains(QStringLiteral("account")));
    EXPECT_EQ(seen.fields.value(QStringLiteral("account")), QString());
    EXPECT_TRUE(pavlen.ResponseString.contains(QStringLiteral("<trade_money><![CDATA[1250]]></trade_money>")));

    PayRequest query;
    // The query is prepared from the procedure's output for shop S001 and trade P1; Read then
    // checks the answer against P1 and 1250 fen.
    ASSERT_TRUE(pavlen.Prepare(QStringLiteral("EXEC PRO_MAKEPAYURL_QUERY 'S001','','P1'"), query, stepError));
    QByteArray answer;
    QString error;
    EXPECT_TRUE(SendPayRequest(query, answer, error)) << error.toStdString();
    EXPECT_TRUE(pavlen.Read(true, answer, QStringLiteral("P1"), 1250, stepError)) << stepError.toStdString();
    EXPECT_EQ(peer->Requests().last().path, QStringLiteral("/pavlen/query"));
    EXPECT_TRUE(peer->Requests().last().signatureOk);

    // A refund URL is made only for an open claim of the trade and its amount.
    pavlen.JournalId = PaymentJournal(PayService::Pavlen, QStringLiteral("P1"), "12.5");
    // The row is saved under a journal entry for P1 of 12.5.
    ASSERT_TRUE(pavlen.SaveDataToDB(pavlen.ResponseString, stepError)) << stepError.toStdString();
    // A saved payment alone is not enough: with no refund claim in the journal, the refund is
    // refused before any request.
    EXPECT_FALSE(pavlen.CallReturn(Yuan("12.5"), QStringLiteral("P1"), stepError));
    EXPECT_EQ(stepError, QStringLiteral("交易日志中没有这笔交易，不能发起请求！"));
    RefundClaim(PayService::Pavlen, QStringLiteral("P1"), "12.5");
    // A claim exists now, but 12 is not its 12.5, so the refund is still refused.
    EXPECT_FALSE(pavlen.CallReturn(Yuan("12"), QStringLiteral("P1"), stepError));
    EXPECT_TRUE(pavlen.CallReturn(Yuan("12.5"), QStringLiteral("P1"), stepError)) << stepError.toStdString();
    EXPECT_EQ(peer->Requests().last().path, QStringLiteral("/pavlen/refund"));
    EXPECT_TRUE(peer->Requests().last().signatureOk);
    // The successful refund marks the peer's only trade refunded.
    EXPECT_EQ(peer->Ledger().first().state, FakePayPeer::State::Refunded);
}

// Each scripted answer to one pay call has the result and error text it must give. An answer
// dropped or held after booking gives the general data failure, not a trade result.
TEST_F(PavlenPayTest, StepResults)
{
    using Script = FakePayPeer::Script;
    const QString dataFailure = QStringLiteral("数据处理失败，请联系管理员！");
    const QList<StepCase<bool>> cases{
        {"paid", {}, true, {}},
        {"refused", Script::Code("2001"), false, QStringLiteral("业务出错")},
        {"not JSON", Script::Body("<html/>"), false, QStringLiteral("移动支付返回的数据无法识别！")},
        {"no ErrMsg", Script::Body(R"({"ErrCode":"9"})"), false, QStringLiteral("移动支付返回错误：9")},
        {"another trade", Script::Override({{"out_trade_no", "P999"}}), false,
         QStringLiteral("移动支付返回的交易与本次交易不符！")},
        {"another amount", Script::Override({{"trade_money", "1"}}), false,
         QStringLiteral("移动支付返回的交易与本次交易不符！")},
        {"dropped after booking", Script::Drop(), false, dataFailure},
        {"time-out", Script::Hold(), false, dataFailure},
    };
    // The call is the same for every case; only the peer's script differs.
    ExpectStepResults<TPavlenPay, bool>(*peer, cases, [](TPavlenPay &pavlen, QString &error) {
        return pavlen.CallPavlenPay(QStringLiteral("x"), Yuan("3"), QStringLiteral("1345"), QStringLiteral("P2"),
                                    error);
    });
}

TEST_F(PavlenPayTest, TakesOnlyAnHttpsUrlUnderTheSetAddressFromATrustedPeer)
{
    // Each case changes one URL or setting, and the call must fail with the given text. Plain http
    // is refused even when the set address is also http, and "/pav" is refused because it is not
    // under "/pavlen".
    ExpectRefusals<TPavlenPay, bool>(
        {
            {"outside the address", [](TPavlenPay &p) { p.PavlenURL = QStringLiteral("https://127.0.0.1:1/pavlen"); },
             QStringLiteral("支付地址不在设置的移动支付服务地址之下，已拒绝请求！")},
            {"a sibling path", [this](TPavlenPay &p) { p.PavlenURL = peer->Url(QStringLiteral("/pav")); },
             QStringLiteral("支付地址不在设置的移动支付服务地址之下，已拒绝请求！")},
            {"plain http",
             [this](TPavlenPay &p) {
                 SetOption(QStringLiteral("PavlenURL"),
                           peer->Url(QStringLiteral("/pavlen")).replace("https:", "http:"));
                 p.PavlenURL = AccOpt.GetString(QStringLiteral("PavlenURL"));
             },
             QStringLiteral("支付地址不在设置的移动支付服务地址之下，已拒绝请求！")},
            {"no address", [this](TPavlenPay &) { SetOption(QStringLiteral("PavlenURL"), QString()); },
             QStringLiteral("未设置支付服务地址，请在系统设置中填写！")},
            {"no key",
             [this](TPavlenPay &) {
                 SetOption(QStringLiteral("PavlenURL"), peer->Url(QStringLiteral("/pavlen")));
                 SetOption(QStringLiteral("PavlenKey"), QString());
             },
             QStringLiteral("未设置支付密钥，请在系统设置中填写！")},
        },
        false, [](TPavlenPay &pavlen, QString &error) {
            return pavlen.CallPavlenPay(QStringLiteral("x"), Yuan("1"), QStringLiteral("1345"), QStringLiteral("P3"),
                                        error);
        });
    // The key is restored, so the last refusal comes from the certificate alone.
    SetOption(QStringLiteral("PavlenKey"), kPavlenKey);
    TPavlenPay untrusting;
    // Without the CA file the peer's certificate cannot be verified, so the connection fails
    // before any request arrives and nothing is booked.
    untrusting.Options.caFile.clear();
    QString error;
    EXPECT_FALSE(
        untrusting.CallPavlenPay(QStringLiteral("x"), Yuan("1"), QStringLiteral("1345"), QStringLiteral("P3"), error));
    EXPECT_EQ(error, QStringLiteral("数据处理失败，请联系管理员！"));
    EXPECT_TRUE(peer->Requests().isEmpty());
    EXPECT_TRUE(peer->Ledger().isEmpty());
}

// Each answer is saved for its trade and amount, with whether a row must result; only the first P1
// and P2 rows are kept.
TEST_F(PavlenPayTest, SavesOneRowPerTradeWithEmptyTextsForMissingElements)
{
    ExpectRows<TPavlenPay>(
        PayService::Pavlen,
        {
            {"no coupon, no openid", QStringLiteral("P1"), "12.5",
             "<xml><out_trade_no>P1</out_trade_no><trade_money>1250</trade_money></xml>", true},
            {"one fen", QStringLiteral("P2"), "0.01",
             "<xml><out_trade_no>P2</out_trade_no><trade_money>1</trade_money><attach>it's</attach></xml>", true},
            {"hostile amount", QStringLiteral("P3"), "1",
             "<xml><out_trade_no>P3</out_trade_no><trade_money>1,1);--</trade_money></xml>", false},
            {"second row for one trade", QStringLiteral("P1"), "12.5",
             "<xml><out_trade_no>P1</out_trade_no><trade_money>5</trade_money></xml>", false},
            {"not XML", QStringLiteral("P4"), "1", "{}", false},
        });
    EXPECT_EQ(Count("select count(*) from T_L_PAVLENPAY"), 2);
    // The missing coupon and openid become 0 and empty text, and 1250 fen is stored as 12.5 yuan,
    // with creator -1 and no return date.
    EXPECT_EQ(Count("select count(*) from T_L_PAVLENPAY where out_trade_no='P1' and total_fee=12.5 and coupon_fee=0 "
                    "and openid='' and RETURNDATE is null and CREATEUSER='-1' and CREATEDATE is not null"),
              1);
    // One fen is stored as 0.01 yuan, and the apostrophe in attach is stored as sent.
    EXPECT_EQ(Scalar("select total_fee from T_L_PAVLENPAY where out_trade_no='P2'"), QStringLiteral("0.01"));
    EXPECT_EQ(Scalar("select attach from T_L_PAVLENPAY where out_trade_no='P2'"), QStringLiteral("it's"));
}
