#include "cashier/GoodsCostHandover.h"
#include "cashier/QueryGoodsHandover.h"
#include "platform/base/Pkg.h"

#include <gtest/gtest.h>

// A suspended sale is resumed only while bHangup says so: the sale clears
// the flag as it closes and leaves HangupID behind, and the list's pick
// leaves the member the chain names.
TEST(GoodsCostHandover, ASuspendedSaleIsResumedOnlyWhilePicked)
{
    Pkg param;
    GoodsCostRequest{QStringLiteral("M1"), QStringLiteral("H1")}.ToParam(param);
    GoodsCostRequest request = GoodsCostRequest::FromParam(param);
    EXPECT_EQ(request.memberId, QStringLiteral("M1"));
    EXPECT_EQ(request.hangupId, QStringLiteral("H1"));

    ClearGoodsCostRequest(param);
    EXPECT_EQ(param.GetString(QStringLiteral("HangupID")), QStringLiteral("H1"));
    request = GoodsCostRequest::FromParam(param);
    EXPECT_EQ(request.memberId, QString());
    EXPECT_EQ(request.hangupId, std::nullopt);

    param.Insert(QStringLiteral("CostClientID"), QStringLiteral("M2"));
    SuspendedSalePick{QStringLiteral("H2")}.ToParam(param);
    request = GoodsCostRequest::FromParam(param);
    EXPECT_EQ(request.memberId, QStringLiteral("M2"));
    EXPECT_EQ(request.hangupId, QStringLiteral("H2"));
}

// The points exchange names no member: the prices of the member an earlier
// sale named stay; the picked goods come back in the order ticked.
TEST(QueryGoodsHandover, TheRequestKeepsAMemberItDoesNotName)
{
    Pkg param;
    QueryGoodsRequest{QStringLiteral("kl"), QPoint(80, 120), QStringLiteral("M1")}.ToParam(param);
    QueryGoodsRequest{QStringLiteral("6900"), QPoint(10, 20), std::nullopt, true}.ToParam(param);
    const QueryGoodsRequest read = QueryGoodsRequest::FromParam(param);
    EXPECT_EQ(read.text, QStringLiteral("6900"));
    EXPECT_EQ(read.at, QPoint(10, 20));
    EXPECT_EQ(read.memberId, QStringLiteral("M1"));
    EXPECT_TRUE(read.pointsOnly);

    QueryGoodsPick{{QStringLiteral("G3"), QStringLiteral("G1"), QStringLiteral("G2")}}.ToParam(param);
    EXPECT_EQ(param.GetString(QStringLiteral("GoodsID")), QStringLiteral("G3,G1,G2"));
    EXPECT_EQ(QueryGoodsPick::FromParam(param).goodsIds,
              (QStringList{QStringLiteral("G3"), QStringLiteral("G1"), QStringLiteral("G2")}));
}
