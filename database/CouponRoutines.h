#pragma once
#include <QString>

class RoutineSet;

// What FUN_GETCOUPON answers: 0 lets the member receive a coupon of the
// type now; the others say why not.
enum class CouponGrant {
    Allowed = 0,
    UnknownType = 1,
    AllSent = 2,
    MemberLimit = 3,
    DayLimit = 4,
    OutOfDate = 5,
};

namespace CouponClaimText {
inline const QString Refused = QStringLiteral("该会员不能再领取此电子券！");
inline const QString AllSent = QStringLiteral("电子券已发完！");
}

// FUN_GETCOUPON(type, member): the type's QTY, GETLIMIT and DAYGETLIMIT
// against its coupons, reserved ones counted, and a date range already
// over; a stopped type may still be sent. FUN_GETCOUPONCODE(): a new
// twelve-digit code no coupon has, from the system's random source so codes
// cannot be guessed from one another. PRO_CLAIMCOUPON(type, member or '',
// code): in its transaction the same limits again (a typed number: QTY
// alone), then the code reserved as an unsent coupon (ISSEND 0) that the
// sender confirms after the gateway's "100" or removes.
void RegisterCouponRoutines(RoutineSet &routines);
