/*
 * Drives the WeChat Pay client against the fake HTTPS peer, which checks each request's signature
 * and records it: paying, querying, refunding, refusing to send, and saving answers as rows.
 * Expected signs come from MD5 in a separate python3 process, so they do not rest on the hashing
 * of the code under test. Answer bodies are built here as plain or signed XML and handed to the
 * peer as scripts. Each call returns a numeric code and fills an error text; the tests check both.
 */
#include "PayTestSupport.h"

#include "services/WXPay.h"
#include "support/Waits.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Only regular files are listed, so a before and after snapshot of a folder shows whether a call
// left a file behind.
QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

QString PythonMd5(const QString &text)
{
    // The text goes to python3 as one argument, is hashed as UTF-8 and printed as upper-case hex;
    // if python3 is missing or outlasts kProcessWaitMs, nothing is read and an empty string comes
    // back, which fails any comparison with a real sign.
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import hashlib,sys; print(hashlib.md5(sys.argv[1].encode()).hexdigest().upper())"),
                  text});
    python.waitForFinished(kProcessWaitMs);
    return QString::fromLatin1(python.readAllStandardOutput()).trimmed();
}

using Elements = QList<QPair<QString, QString>>;

// Trade W0 and 200 fen match the call in PayStepResults (W0, Yuan("2")), so a case that overrides
// one field is judged on that field alone.
const Elements WellFormedPayAnswer{{"return_code", "SUCCESS"},
                                   {"result_code", "SUCCESS"},
                                   {"out_trade_no", "W0"},
                                   {"transaction_id", "4200001"},
                                   {"total_fee", "200"}};

// Values go into the XML exactly as given, without escaping, so a test can hand the client any raw
// markup.
QByteArray UnsignedBody(const Elements &elements)
{
    QString xml = QStringLiteral("<xml>");
    for (const auto &[name, value] : elements)
        xml += QStringLiteral("<%1>%2</%1>").arg(name, value);
    return (xml + QStringLiteral("</xml>")).toUtf8();
}

// Signed as the service signs, the sign made by a tool we did not write.
QByteArray SignedBody(Elements elements)
{
    // The sign covers the sorted name=value lines joined by '&', followed by "&key=" and the shop
    // key; the sign element is appended only afterwards, so it is never part of what it signs.
    QStringList lines;
    for (const auto &[name, value] : elements)
        lines << name + QLatin1Char('=') + value;
    lines.sort();
    elements.append(
        {QStringLiteral("sign"), PythonMd5(lines.join(QLatin1Char('&')) + QStringLiteral("&key=") + kWxKey)});
    return UnsignedBody(elements);
}

}   // namespace

using WXPayTest = PayServiceTest;

TEST_F(WXPayTest, SendsTheSignedBodyFromMemoryWithAmountsInFen)
{
    // A snapshot of the working folder and home, compared at the end to show that paying writes no
    // request file.
    const QStringList before = FilesIn(QDir::currentPath()) + FilesIn(home.path());
    // Each amount in yuan and the fen text the peer must see: 0.29 gives 29, 12.5 gives 1250, 100
    // gives 10000.
    const QList<QPair<Currency, QString>> amounts{{Yuan("0.29"), QStringLiteral("29")},
                                                  {Yuan("12.5"), QStringLiteral("1250")},
                                                  {Yuan("100"), QStringLiteral("10000")}};
    for (int i = 0; i < amounts.size(); ++i) {
        // A new client and journal for each amount, so no state carries over from one payment to
        // the next.
        TWXPay pay;
        QString error;
        const QString tradeNo = QStringLiteral("W%1").arg(i);
        pay.JournalId = PaymentJournal(PayService::WXPay, tradeNo, amounts[i].first.ToText().toLatin1().constData());
        EXPECT_EQ(pay.CallWXPay(QStringLiteral("134567890123456789"), tradeNo, amounts[i].first, error), 0)
            << error.toStdString();
        const FakePayPeer::Request seen = peer->Requests().last();
        EXPECT_TRUE(seen.signatureOk);
        EXPECT_EQ(seen.path, QStringLiteral("/pay/micropay"));
        EXPECT_EQ(seen.fields.value(QStringLiteral("total_fee")), amounts[i].second);
        EXPECT_EQ(seen.fields.value(QStringLiteral("body")), QStringLiteral("Tessvik Pay No:") + tradeNo);
        EXPECT_EQ(seen.fields.value(QStringLiteral("auth_code")), QStringLiteral("134567890123456789"));
        EXPECT_FALSE(seen.fields.contains(QStringLiteral("sub_mch_id")));
        // The exact start of the serialized body, including the space after the root tag.
        EXPECT_TRUE(seen.body.startsWith("<xml> <appid>wx2421b1c4370ec43b</appid>"));
        EXPECT_TRUE(seen.body.contains("<body><![CDATA[Tessvik Pay No:" + tradeNo.toLatin1() + "]]></body>"));
    }
    const FakePayPeer::Request last = peer->Requests().last();
    // The sign is recomputed from the last request's own fields, skipping sign, and joined in the
    // order the fields container yields them, whereas SignedBody sorts its lines.
    QStringList lines;
    for (auto it = last.fields.begin(); it != last.fields.end(); ++it)
        if (it.key() != QLatin1String("sign"))
            lines << it.key() + QLatin1Char('=') + it.value();
    EXPECT_EQ(last.fields.value(QStringLiteral("sign")),
              PythonMd5(lines.join(QLatin1Char('&')) + QStringLiteral("&key=") + kWxKey));
    EXPECT_EQ(FilesIn(QDir::currentPath()) + FilesIn(home.path()), before) << "no request file is written";
}

TEST_F(WXPayTest, ProviderModeLeavesAnEmptySubMerchantOut)
{
    // Provider mode, with the peer now checking signatures against the provider key.
    SetOption(QStringLiteral("SpecialShop"), QStringLiteral("1"));
    peer->SetWxKey(kWxProviderKey);
    TWXPay pay;
    pay.JournalId = PaymentJournal(PayService::WXPay, QStringLiteral("W9"), "1");
    QString error;
    EXPECT_EQ(pay.CallWXPay(QStringLiteral("1345"), QStringLiteral("W9"), Yuan("1"), error), 0) << error.toStdString();
    const FakePayPeer::Request seen = peer->Requests().last();
    EXPECT_TRUE(seen.signatureOk);
    EXPECT_EQ(seen.fields.value(QStringLiteral("appid")), QStringLiteral("wxprovider0000001"));
    EXPECT_EQ(seen.fields.value(QStringLiteral("mch_id")), QStringLiteral("19000001"));
    EXPECT_FALSE(seen.body.contains("sub_mch_id"));
    // The sub-merchant is set only after paying; the next query sends it and is still signed
    // correctly, so the client reads this option when it makes the call.
    SetOption(QStringLiteral("WXSubShop"), QStringLiteral("1900000109"));
    EXPECT_EQ(pay.CallQuery(QStringLiteral("W9"), std::nullopt, error), 0);
    EXPECT_EQ(peer->Requests().last().fields.value(QStringLiteral("sub_mch_id")), QStringLiteral("1900000109"));
    EXPECT_TRUE(peer->Requests().last().signatureOk);
}

TEST_F(WXPayTest, PayStepResults)
{
    using Script = FakePayPeer::Script;
    const QString networkError = QStringLiteral("请求异常，请检查网络连接！");
    const QString unreadable = QStringLiteral("微信支付返回的数据无法识别！");
    const QString badSign = QStringLiteral("微信支付返回的数据签名不正确！");
    // Each case is a name, the peer's scripted answer, the expected code and the expected error
    // text. Here 0 means paid, 2 a FAIL return code, 3 a refused or mismatched trade, 5 a system
    // or bank error, 6 the user still paying, and 8 an answer that is unsigned, unreadable,
    // missing or never arrives. Lower-case success and a trailing newline are still accepted; an
    // entity declared in the body is not expanded, so its value never reads as SUCCESS.
    const QList<StepCase<int>> cases{
        {"paid", {}, 0, {}},
        {"lower-case success", Script::Override({{"return_code", "success"}, {"result_code", "success"}}), 0, {}},
        {"trailing newline", Script::Body(SignedBody(WellFormedPayAnswer) + "\n"), 0, {}},
        {"unsigned", Script::Body(UnsignedBody(WellFormedPayAnswer)), 8, badSign},
        {"return FAIL", Script::Override({{"return_code", "FAIL"}, {"return_msg", "参数错误"}}), 2,
         QStringLiteral("请求失败，原因：参数错误")},
        {"return unknown", Script::Override({{"return_code", "MAYBE"}}), 8, unreadable},
        {"system error", Script::Code("SYSTEMERROR"), 5, QStringLiteral("请求失败，原因：业务出错")},
        {"bank error", Script::Code("BANKERROR"), 5, QStringLiteral("请求失败，原因：业务出错")},
        {"user paying", Script::Code("USERPAYING"), 6, QStringLiteral("请求等待，原因：业务出错")},
        {"other error", Script::Code("AUTHCODEEXPIRE"), 3, QStringLiteral("请求失败，原因：业务出错")},
        {"missing element", Script::Body(SignedBody({{"return_code", "SUCCESS"}})), 8, networkError},
        {"not XML", Script::Body("{\"return_code\":\"SUCCESS\"}"), 8, networkError},
        {"an entity is not expanded",
         Script::Body("<!DOCTYPE xml [<!ENTITY ok \"SUCCESS\">]><xml><return_code>&ok;</return_code></xml>"), 8,
         unreadable},
        {"another trade", Script::Override({{"out_trade_no", "W999"}}), 3,
         QStringLiteral("微信支付返回的交易与本次交易不符！")},
        {"another amount", Script::Override({{"total_fee", "1"}}), 3,
         QStringLiteral("微信支付返回的交易与本次交易不符！")},
        {"dropped after booking", Script::Drop(), 8, networkError},
        {"time-out", Script::Hold(), 8, networkError},
    };
    // One journal line is shared by every case, each case paying the same trade W0 for 2 yuan.
    const QString journal = PaymentJournal(PayService::WXPay, QStringLiteral("W0"), "2");
    ExpectCodedStepResults<TWXPay>(*peer, cases, [&journal](TWXPay &pay, QString &error) {
        pay.JournalId = journal;
        return pay.CallWXPay(QStringLiteral("1345"), QStringLiteral("W0"), Yuan("2"), error);
    });
    // The peer now holds a different key and rejects the signature, so it answers FAIL and the
    // client returns 2 with the peer's reason.
    peer->SetWxKey(QStringLiteral("not the shop's key"));
    TWXPay pay;
    pay.JournalId = journal;
    QString error;
    EXPECT_EQ(pay.CallWXPay(QStringLiteral("1345"), QStringLiteral("W0"), Yuan("2"), error), 2);
    EXPECT_EQ(error, QStringLiteral("请求失败，原因：签名错误"));
}

TEST_F(WXPayTest, QueryWaitsForTheUserAndRefundSendsTheWholeAmount)
{
    // Pending(2) covers two answers: the payment returns 6, the first query returns 6 as well, and
    // the second query finds the trade paid and returns 0.
    peer->Next(FakePayPeer::Script::Pending(2));
    TWXPay pay;
    pay.JournalId = PaymentJournal(PayService::WXPay, QStringLiteral("W1"), "12.5");
    QString error;
    ASSERT_EQ(pay.CallWXPay(QStringLiteral("1345"), QStringLiteral("W1"), Yuan("12.5"), error), 6);
    EXPECT_EQ(pay.CallQuery(QStringLiteral("W1"), Yuan("12.5"), error), 6);
    EXPECT_EQ(error, QStringLiteral("请求等待，原因：等待用户确认"));
    EXPECT_EQ(pay.CallQuery(QStringLiteral("W1"), Yuan("12.5"), error), 0);
    EXPECT_TRUE(pay.ResponseString.contains(QStringLiteral("<trade_state><![CDATA[SUCCESS]]>")));
    // The raw answer of the successful query is saved as the row for trade W1.
    ASSERT_TRUE(pay.SaveDataToDB(pay.ResponseString, error)) << error.toStdString();
    pay.JournalId = PaymentJournal(PayService::WXPay, QStringLiteral("W2"), "1");
    peer->Next(FakePayPeer::Script::Code("SYSTEMERROR"));
    // During a query SYSTEMERROR means wait (6), whereas a payment maps the same code to 5.
    EXPECT_EQ(pay.CallQuery(QStringLiteral("W2"), std::nullopt, error), 6);
    // A trade booked as closed makes the query return 1, with the peer's state in the message.
    peer->Book(
        {QStringLiteral("wxpay"), QStringLiteral("W2"), QStringLiteral("4200W2"), 100, FakePayPeer::State::Closed, 0});
    EXPECT_EQ(pay.CallQuery(QStringLiteral("W2"), std::nullopt, error), 1);
    EXPECT_EQ(error, QStringLiteral("支付未完成，交易状态：CLOSED"));

    // The refund is the open claim's: its number and its whole amount.
    const QString transactionId = peer->Ledger().first().tradeNo;
    // The refund claim is recorded under the transaction number of the first booked trade.
    pay.JournalId = RefundClaim(PayService::WXPay, transactionId, "12.5");
    EXPECT_EQ(pay.CallReturn(transactionId, Yuan("12.5"), error), 0) << error.toStdString();
    const FakePayPeer::Request refund = peer->Requests().last();
    EXPECT_EQ(refund.path, QStringLiteral("/secapi/pay/refund"));
    // Total and refund are both 1250 fen for 12.5 yuan, since the whole amount is returned.
    EXPECT_EQ(refund.fields.value(QStringLiteral("total_fee")), QStringLiteral("1250"));
    EXPECT_EQ(refund.fields.value(QStringLiteral("refund_fee")), QStringLiteral("1250"));
    EXPECT_EQ(refund.fields.value(QStringLiteral("out_refund_no")), transactionId);
    EXPECT_EQ(refund.fields.value(QStringLiteral("op_user_id")), QStringLiteral("001"));
    EXPECT_EQ(peer->Ledger().first().state, FakePayPeer::State::Refunded);
    peer->Next(FakePayPeer::Script::Code("SYSTEMERROR"));
    // On refund, SYSTEMERROR gives 3 and NOTENOUGH gives 4, each on a trade the peer already shows
    // as refunded.
    EXPECT_EQ(pay.CallReturn(transactionId, Yuan("12.5"), error), 3);
    peer->Next(FakePayPeer::Script::Code("NOTENOUGH"));
    EXPECT_EQ(pay.CallReturn(transactionId, Yuan("12.5"), error), 4);
}

TEST_F(WXPayTest, RefusesBeforeSendingWithoutSettingsKeyOrATrustedHttpsPeer)
{
    const QString journal = PaymentJournal(PayService::WXPay, QStringLiteral("W3"), "1");
    // Each refusal changes one setting on a fresh client; every one must return 8 with its own
    // message, and the peer must see no request at all.
    ExpectRefusals<TWXPay, int>(
        {
            {"plain http", [this](TWXPay &p) { p.BaseURL = peer->Url().replace("https:", "http:"); },
             QStringLiteral("未设置微信支付接口地址（https），请在系统设置中填写！")},
            {"untrusted certificate", [](TWXPay &p) { p.Options.caFile.clear(); },
             QStringLiteral("请求异常，请检查网络连接！")},
            {"no key", [this](TWXPay &) { SetOption(QStringLiteral("WXSecret"), QString()); },
             QStringLiteral("未设置支付密钥，请在系统设置中填写！")},
            {"no app id", [this](TWXPay &) { SetOption(QStringLiteral("WXAppID"), QString()); },
             QStringLiteral("未设置微信支付AppId或商户号，请在系统设置中填写！")},
        },
        8, [&journal](TWXPay &pay, QString &error) {
            pay.JournalId = journal;
            return pay.CallWXPay(QStringLiteral("1345"), QStringLiteral("W3"), Yuan("1"), error);
        });
    EXPECT_TRUE(peer->Requests().isEmpty());
}

TEST_F(WXPayTest, SavesOneRowPerTradeInYuan)
{
    // Each row case is a name, the trade, its amount in yuan, the answer to save and whether
    // saving must succeed; a duplicate trade, a missing transaction number, a non-numeric fee and
    // a body that is not XML are all refused.
    ExpectRows<TWXPay>(
        PayService::WXPay,
        {
            {"missing openid", QStringLiteral("W1"), "0.01",
             "<xml><out_trade_no>W1</out_trade_no><transaction_id>4201</transaction_id><total_fee>1</total_fee>"
             "<cash_fee>1</cash_fee></xml>",
             true},
            {"fen to yuan", QStringLiteral("W2"), "12.5",
             "<xml><out_trade_no>W2</out_trade_no><transaction_id>4202</transaction_id><openid>o1</openid>"
             "<total_fee>1250</total_fee></xml>",
             true},
            {"hostile amount", QStringLiteral("W3"), "1",
             "<xml><out_trade_no>W3</out_trade_no><total_fee>1);delete from T_L_WXPAY;--</total_fee></xml>", false},
            {"second row for one trade", QStringLiteral("W1"), "0.01",
             "<xml><out_trade_no>W1</out_trade_no><transaction_id>4201</transaction_id><total_fee>1</total_fee></xml>",
             false},
            {"no transaction number", QStringLiteral("W4"), "0.01",
             "<xml><out_trade_no>W4</out_trade_no><total_fee>1</total_fee></xml>", false},
            {"not XML", QStringLiteral("W5"), "1", "not xml", false},
        });
    // Only W1 and W2 are saved; the refused answers leave nothing behind, the injected delete
    // included.
    EXPECT_EQ(Count("select count(*) from T_L_WXPAY"), 2);
    EXPECT_EQ(Scalar("select total_fee from T_L_WXPAY where out_trade_no='W1'"), QStringLiteral("0.01"));
    // The missing openid and coupon fee are stored as null, not as empty text.
    EXPECT_EQ(Count("select count(*) from T_L_WXPAY where out_trade_no='W1' and openid is null and coupon_fee is null"),
              1);
    EXPECT_EQ(Scalar("select total_fee from T_L_WXPAY where out_trade_no='W2'"), QStringLiteral("12.5"));
}
