// The coupon objects the checkout reads: FUN_CHECKCOUPON's refusals and the
// usable coupons of VIW_T_L_COUPON, through the checkout's own calls.
#include "cashier/CheckoutModel.h"
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "database/CheckoutRoutines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <QDate>

namespace {

// Goes through fen: 60 yuan becomes 6000 fen. The qint64 cast keeps the product from overflowing
// int.
Currency Yuan(int yuan)
{
    return Currency::FromFen(qint64(yuan) * 100);
}

class CouponCheckTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // Every date is set relative to today, so the verdicts do not depend on the day the test
        // runs.
        const QDate today = QDate::currentDate();
        const auto day = [&today](int offset) { return today.addDays(offset).toString(Qt::ISODate); };
        // Placeholders: %1 is 30 days ago, %2 is 30 days ahead, %3 is yesterday, %4 is today, %5
        // is ten days ago, %6 is two days ago and %7 is three days ago. CT needs a spend of 50 for
        // 10 off, STOP is stopped, OLD's range ended yesterday, DAYS allows 3 days from issue, and
        // ONCE1 was already used today.
        MainConn->Direct().execute(
            QStringLiteral(
                "insert into T_L_CLIENT(ID, CODE, NAME) values('M1', 'C1', N'甲'), ('M2', 'C2', N'乙') "
                "insert into T_L_COUPON_TYPE(ID, NAME, AMT, AMTLIMIT, TIMELIMIT, BEGINDATE, ENDDATE, INCDAY, "
                "DAYUSELIMIT, ISSTOP) values"
                "('CT', N'十元券', 10, 50, 2, '%1', '%2', 0, 0, 0),"
                "('STOP', N'停用券', 10, 10, 1, NULL, NULL, 0, 0, 1),"
                "('OLD', N'过期券', 10, 10, 2, '%1', '%3', 0, 0, 0),"
                "('DAYS', N'三天券', 10, 10, 3, NULL, NULL, 3, 0, 0),"
                "('ONCE', N'每日一次', 5, 5, 1, NULL, NULL, 0, 1, 0) "
                "insert into T_L_COUPON(T_L_COUPON_TYPE_ID, CODE, ISSEND, T_L_CLIENT_ID, CREATEDATE, ISUSED, USEDATE) "
                "values"
                "('CT', 'OK1', 1, 'M1', '%4', 0, NULL),"
                "('CT', 'FREE', 1, NULL, '%4', 0, NULL),"
                "('CT', 'UNSENT', 0, 'M1', '%4', 0, NULL),"
                "('CT', 'USED', 1, 'M1', '%4', 1, '%4'),"
                "('STOP', 'STOP1', 1, 'M1', '%4', 0, NULL),"
                "('OLD', 'OLD1', 1, 'M1', '%4', 0, NULL),"
                "('DAYS', 'LATE', 1, 'M1', '%5', 0, NULL),"
                "('DAYS', 'FRESH', 1, 'M1', '%6', 0, NULL),"
                "('DAYS', 'THIRD', 1, 'M1', '%7', 0, NULL),"
                "('ONCE', 'ONCE1', 1, 'M1', '%4', 1, '%4'),"
                "('ONCE', 'ONCE2', 1, 'M1', '%4', 0, NULL)")
                .arg(day(-30), day(30), day(-1), day(0), day(-10), day(-2), day(-3)));
    }
};

TEST_F(CouponCheckTest, RefusalsAndAcceptance)
{
    struct Case {
        const char *code, *member;
        int amount;
        QString refusal;
    };
    // Worked limits: for OK1, 50 equals CT's least spend and passes while 49 is refused. FRESH's
    // spend of 10 meets DAYS's limit of 10. FREE has no member, so M2 may use it, while "-1" is
    // refused like any other member. ONCE2 is refused because ONCE1 was used today.
    const Case cases[] = {
        {"OK1", "M1", 60, QString()},
        {"OK1", "M1", 50, QString()},
        {"FREE", "M2", 60, QString()},
        {"FRESH", "M1", 10, QString()},
        {"NOSUCH", "M1", 60, CouponCheckText::Unknown},
        {"UNSENT", "M1", 60, CouponCheckText::Unknown},
        {"USED", "M1", 60, CouponCheckText::Used},
        {"STOP1", "M1", 60, CouponCheckText::Stopped},
        {"OLD1", "M1", 60, CouponCheckText::OutOfDate},
        {"LATE", "M1", 60, CouponCheckText::OutOfDate},
        {"THIRD", "M1", 60, CouponCheckText::OutOfDate},   // three days counted from the day of issue
        {"OK1", "M1", 49, CouponCheckText::BelowLimit},
        {"OK1", "M2", 60, CouponCheckText::OtherMember},
        {"OK1", "-1", 60, CouponCheckText::OtherMember},
        {"ONCE2", "M1", 60, CouponCheckText::DayLimit},
        {"x' or '1'='1", "M1", 60, CouponCheckText::Unknown},
    };
    for (const Case &c : cases) {
        const CouponVerdict verdict = CheckCoupon(QLatin1String(c.code), QLatin1String(c.member), Yuan(c.amount));
        // failed reports whether the call itself failed; an empty text means the coupon is
        // accepted.
        EXPECT_FALSE(verdict.failed);
        EXPECT_EQ(verdict.text.toStdString(), c.refusal.toStdString()) << c.code << " " << c.member;
    }
}

TEST_F(CouponCheckTest, LookupFindsOnlyUsableCoupons)
{
    // Only OK1 is sent, unused and of an active type; its amount is CT's 10 yuan.
    const CouponLookup found = LookupCoupon(QStringLiteral("OK1"));
    ASSERT_TRUE(found.amount);
    EXPECT_EQ(*found.amount, Yuan(10));
    // UNSENT, USED and STOP1 exist but are not usable, and they get the same warning as a code
    // that does not exist or one holding a quote.
    for (const char *code : {"UNSENT", "USED", "STOP1", "NOSUCH", "O'K1"}) {
        const CouponLookup missing = LookupCoupon(QLatin1String(code));
        EXPECT_FALSE(missing.amount) << code;
        EXPECT_EQ(missing.warning, CheckoutText::CouponUnknown) << code;
    }
}

}   // namespace
