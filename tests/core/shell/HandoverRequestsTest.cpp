/*
 * Checks that PayWindowRequest and InputClientPassRequest write to a Pkg only the keys their kind
 * carries. It also checks that FromParam reads back whatever is there, including keys an earlier
 * caller left.
 */
#include "core/shell/InputClientPassHandover.h"
#include "core/shell/PayWindowHandover.h"
#include "platform/base/Pkg.h"

#include <gtest/gtest.h>

// A refund names no pay code and no earlier attempt, and a payment may name
// no title: what the request does not hand stays as the last caller left it.
TEST(PayWindowHandover, ARequestWritesOnlyWhatItsKindHands)
{
    // The title is set before either request, so the test can tell whether a request writes over
    // it.
    const QString checkoutTitle = QStringLiteral("【业务：商品消费 | 会员：张三】");
    Pkg param;
    param.Insert(QStringLiteral("UserKey"), QStringLiteral("28763443825664394"));
    param.Insert(QStringLiteral("LastTradeNo"), QStringLiteral("W1"));
    param.Insert(QStringLiteral("Title"), checkoutTitle);

    PayWindowRequest refund;
    refund.refund = true;
    refund.tradeNo = QStringLiteral("W2");
    // 2550 fen is written as Amt 25.5, with no trailing zero.
    refund.amt = Currency::FromFen(2550);
    // A refund sets bAlipayReturn and leaves UserKey, LastTradeNo and Title as they were.
    refund.ToParam(param);
    EXPECT_TRUE(param.GetBool(QStringLiteral("bAlipayReturn")));
    EXPECT_EQ(param.GetString(QStringLiteral("Amt")), QStringLiteral("25.5"));
    EXPECT_EQ(param.GetString(QStringLiteral("UserKey")), QStringLiteral("28763443825664394"));
    EXPECT_EQ(param.GetString(QStringLiteral("LastTradeNo")), QStringLiteral("W1"));
    EXPECT_EQ(param.GetString(QStringLiteral("Title")), checkoutTitle);

    PayWindowRequest payment;
    payment.tradeNo = QStringLiteral("W3");
    payment.amt = Currency::FromFen(8650);
    payment.userKey = QStringLiteral("134567");
    payment.lastTradeNo = QStringLiteral("W2");
    // The payment sets no title, so FromParam returns the checkout title still in param, and
    // refund reads false again.
    payment.ToParam(param);
    const PayWindowRequest read = PayWindowRequest::FromParam(param);
    EXPECT_FALSE(read.refund);
    EXPECT_EQ(read.title, checkoutTitle);
    EXPECT_EQ(read.tradeNo, QStringLiteral("W3"));
    EXPECT_EQ(read.amt, Currency::FromFen(8650));
    EXPECT_EQ(read.userKey, QStringLiteral("134567"));
    EXPECT_EQ(read.lastTradeNo, QStringLiteral("W2"));
}

// Only a request naming the card replaces the card the dialog shows, and
// with it empties ClientPassword.
TEST(InputClientPassHandover, OnlyANamedCardReplacesTheCardShown)
{
    Pkg param;
    param.Insert(QStringLiteral("ClientCode"), QStringLiteral("C001"));
    param.Insert(QStringLiteral("ClientName"), QStringLiteral("张三"));
    param.Insert(QStringLiteral("ClientPassword"), QStringLiteral("left by an earlier dialog"));

    // With no card named, FromParam still returns a card built from the ClientCode already
    // present, and ClientPassword is untouched.
    InputClientPassRequest{QStringLiteral("M2"), std::nullopt}.ToParam(param);
    InputClientPassRequest read = InputClientPassRequest::FromParam(param);
    EXPECT_EQ(read.memberId, QStringLiteral("M2"));
    EXPECT_EQ(read.card->code, QStringLiteral("C001"));
    EXPECT_EQ(param.GetString(QStringLiteral("ClientPassword")), QStringLiteral("left by an earlier dialog"));

    // Naming card C003 replaces both the code and the name, and empties ClientPassword.
    InputClientPassRequest{QStringLiteral("M3"),
                           InputClientPassRequest::Card{QStringLiteral("C003"), QStringLiteral("王五")}}
        .ToParam(param);
    read = InputClientPassRequest::FromParam(param);
    EXPECT_EQ(read.card->code, QStringLiteral("C003"));
    EXPECT_EQ(read.card->name, QStringLiteral("王五"));
    EXPECT_EQ(param.GetString(QStringLiteral("ClientPassword")), QString());

    // ClearPasswordMember empties the member id that FromParam reads.
    ClearPasswordMember(param);
    EXPECT_EQ(InputClientPassRequest::FromParam(param).memberId, QString());
}
