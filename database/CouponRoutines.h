#pragma once

class RoutineSet;

// What FUN_GETCOUPON answers: 0 lets the member receive a coupon of the
// type now; the others say why not.
enum class CouponGrant { Allowed = 0, UnknownType = 1, AllSent = 2, MemberLimit = 3, DayLimit = 4 };

// FUN_GETCOUPON(type, member): the type's QTY, GETLIMIT and DAYGETLIMIT
// against the coupons sent (a member's own counted for the limits; a
// stopped type may still be sent). FUN_GETCOUPONCODE(): a new twelve-digit
// code no coupon has, drawn from the system's random source so codes
// cannot be guessed from one another.
void RegisterCouponRoutines(RoutineSet &routines);
