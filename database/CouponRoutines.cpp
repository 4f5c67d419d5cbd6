/*
 * Registers three routines that share one check of a member against a coupon type's limits.
 * FUN_GETCOUPON returns that check's result as a number. PRO_CLAIMCOUPON repeats the check in its
 * own call, then inserts the coupon unsent. FUN_GETCOUPONCODE draws random codes until one is
 * unused. All three read and write T_L_COUPON and T_L_COUPON_TYPE through the call's connection.
 */
#include "database/CouponRoutines.h"

#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDate>
#include <QRandomGenerator>

namespace {

// Reads the first column of the first row as a whole number; a query with no rows gives 0.
qint64 Number(SqlConnection &db, const QString &sql, const SqlParameters &parameters)
{
    return db.query(sql, parameters).rows.value(0).value(0).toLongLong();
}

// Counts every coupon of a type. Adding " and ..." narrows it to a member or a day.
const QString kCoupons = QStringLiteral("select count(*) from T_L_COUPON where T_L_COUPON_TYPE_ID=:t");

// Every coupon of the type counts, reserved or sent: two senders at once
// cannot pass a limit together.
CouponGrant Grant(SqlConnection &db, const QString &type, const QString &member)
{
    // Missing GETLIMIT and DAYGETLIMIT read as 0, which means no limit. A missing TIMELIMIT reads
    // as 1, which skips the end-date test.
    const ResultSet limits = db.query(QStringLiteral("select QTY, isnull(GETLIMIT,0), isnull(DAYGETLIMIT,0), "
                                                     "isnull(TIMELIMIT,1), ENDDATE from T_L_COUPON_TYPE where ID=:t"),
                                      {{QStringLiteral("t"), type}});
    if (limits.rows.isEmpty())
        return CouponGrant::UnknownType;
    const QVariantList &limit = limits.rows.first();
    const SqlParameters keys{{QStringLiteral("t"), type}, {QStringLiteral("m"), member}};
    // QTY is tested before the date, so a type with QTY 100 and 100 coupons answers AllSent even
    // when it is also out of date.
    if (Number(db, kCoupons, keys) >= limit.value(0).toLongLong())
        return CouponGrant::AllSent;
    // The end date is tested only when TIMELIMIT is 2. It is compared by calendar day, so the type
    // stays usable through its end day.
    if (limit.value(3).toInt() == 2 && limit.value(4).toDateTime().date() < QDate::currentDate())
        return CouponGrant::OutOfDate;
    // Without a member, only QTY and the date range apply.
    if (member.isEmpty())
        return CouponGrant::Allowed;
    const QString mine = kCoupons + QStringLiteral(" and T_L_CLIENT_ID=:m");
    const qint64 getLimit = limit.value(1).toLongLong(), dayLimit = limit.value(2).toLongLong();
    if (getLimit > 0 && Number(db, mine, keys) >= getLimit)
        return CouponGrant::MemberLimit;
    SqlParameters today = keys;
    today.insert(QStringLiteral("d"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    // Counts only this member's coupons created since midnight today.
    if (dayLimit > 0 && Number(db, mine + QStringLiteral(" and CREATEDATE>=:d"), today) >= dayLimit)
        return CouponGrant::DayLimit;
    return CouponGrant::Allowed;
}

void ClaimCoupon(RoutineCall &call)
{
    SqlConnection &db = call.connection();
    const QString type = call.text(QStringLiteral("@T_L_COUPON_TYPE_ID"));
    const QString member = call.text(QStringLiteral("@T_L_CLIENT_ID")).trimmed();
    const CouponGrant grant = Grant(db, type, member);
    // AllSent is tested first, so an exhausted type gets its own message. Every other refusal
    // shares the general one.
    if (grant == CouponGrant::AllSent)
        call.refuse(CouponClaimText::AllSent);
    if (grant != CouponGrant::Allowed)
        call.refuse(CouponClaimText::Refused);
    // An empty member is stored as null rather than as ''.
    db.execute(QStringLiteral("insert into T_L_COUPON(T_L_COUPON_TYPE_ID, CODE, ISSEND, T_L_CLIENT_ID) "
                              "values(:t, :c, 0, :m)"),
               {{QStringLiteral("t"), type},
                {QStringLiteral("c"), call.text(QStringLiteral("@CODE")).trimmed()},
                {QStringLiteral("m"), member.isEmpty() ? QVariant() : QVariant(member)}});
}

QString NewCode(RoutineCall &call)
{
    for (;;) {
        // bounded's upper end is exclusive, so every code has twelve digits.
        const QString code = QString::number(QRandomGenerator::system()->bounded(100000000000LL, 999999999999LL));
        // Each candidate costs one lookup. The loop ends only when the code is on no existing
        // coupon.
        if (Number(call.connection(), QStringLiteral("select count(*) from T_L_COUPON where CODE=:c"),
                   {{QStringLiteral("c"), code}})
            == 0)
            return code;
    }
}

}   // namespace

void RegisterCouponRoutines(RoutineSet &routines)
{
    routines.addScalarFunction(QStringLiteral("FUN_GETCOUPON"),
                               {{QStringLiteral("@T_L_COUPON_TYPE_ID"), QStringLiteral("NVARCHAR(50)")},
                                {QStringLiteral("@T_L_CLIENT_ID"), QStringLiteral("NVARCHAR(50)")}},
                               [](RoutineCall &call) {
                                   // The answer is the CouponGrant value as an int, so 0 means
                                   // allowed.
                                   return QVariant(
                                       int(Grant(call.connection(), call.text(QStringLiteral("@T_L_COUPON_TYPE_ID")),
                                                 call.text(QStringLiteral("@T_L_CLIENT_ID")).trimmed())));
                               });
    routines.addProcedure(QStringLiteral("PRO_CLAIMCOUPON"),
                          {{QStringLiteral("@T_L_COUPON_TYPE_ID"), QStringLiteral("NVARCHAR(50)")},
                           {QStringLiteral("@T_L_CLIENT_ID"), QStringLiteral("NVARCHAR(50)")},
                           {QStringLiteral("@CODE"), QStringLiteral("NVARCHAR(50)")}},
                          ClaimCoupon);
    routines.addScalarFunction(QStringLiteral("FUN_GETCOUPONCODE"), {},
                               [](RoutineCall &call) { return QVariant(NewCode(call)); });
}
