#include "database/CouponRoutines.h"

#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDate>
#include <QRandomGenerator>

namespace {

qint64 Number(SqlConnection &db, const QString &sql, const SqlParameters &parameters)
{
    return db.query(sql, parameters).rows.value(0).value(0).toLongLong();
}

CouponGrant Grant(RoutineCall &call)
{
    SqlConnection &db = call.connection();
    const QString type = call.text(QStringLiteral("@T_L_COUPON_TYPE_ID"));
    const QString member = call.text(QStringLiteral("@T_L_CLIENT_ID"));
    const ResultSet limits =
        db.query(QStringLiteral("select QTY, isnull(GETLIMIT,0), isnull(DAYGETLIMIT,0) from T_L_COUPON_TYPE where ID=:t"),
                 {{QStringLiteral("t"), type}});
    if (limits.rows.isEmpty())
        return CouponGrant::UnknownType;
    const QVariantList &limit = limits.rows.first();
    const SqlParameters keys{{QStringLiteral("t"), type}, {QStringLiteral("m"), member}};
    if (Number(db, QStringLiteral("select count(*) from T_L_COUPON where T_L_COUPON_TYPE_ID=:t and ISSEND=1"), keys)
        >= limit.value(0).toLongLong())
        return CouponGrant::AllSent;
    const QString mine =
        QStringLiteral("select count(*) from T_L_COUPON where T_L_COUPON_TYPE_ID=:t and ISSEND=1 and T_L_CLIENT_ID=:m");
    const qint64 getLimit = limit.value(1).toLongLong(), dayLimit = limit.value(2).toLongLong();
    if (getLimit > 0 && Number(db, mine, keys) >= getLimit)
        return CouponGrant::MemberLimit;
    SqlParameters today = keys;
    today.insert(QStringLiteral("d"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    if (dayLimit > 0 && Number(db, mine + QStringLiteral(" and CREATEDATE>=:d"), today) >= dayLimit)
        return CouponGrant::DayLimit;
    return CouponGrant::Allowed;
}

QString NewCode(RoutineCall &call)
{
    for (;;) {
        const QString code = QString::number(QRandomGenerator::system()->bounded(100000000000LL, 999999999999LL));
        if (Number(call.connection(), QStringLiteral("select count(*) from T_L_COUPON where CODE=:c"),
                   {{QStringLiteral("c"), code}})
            == 0)
            return code;
    }
}

}  // namespace

void RegisterCouponRoutines(RoutineSet &routines)
{
    routines.addScalarFunction(QStringLiteral("FUN_GETCOUPON"),
                               {{QStringLiteral("@T_L_COUPON_TYPE_ID"), QStringLiteral("NVARCHAR(50)")},
                                {QStringLiteral("@T_L_CLIENT_ID"), QStringLiteral("NVARCHAR(50)")}},
                               [](RoutineCall &call) { return QVariant(int(Grant(call))); });
    routines.addScalarFunction(QStringLiteral("FUN_GETCOUPONCODE"), {},
                               [](RoutineCall &call) { return QVariant(NewCode(call)); });
}
