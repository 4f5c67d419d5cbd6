#pragma once

class RoutineSet;

// The desktop's small writes of coupons and count balances, which the
// application server lets no statement of a session make:
//   PRO_SETCOUPONSENT(@CODE, @SENT): a reserved, unsent coupon confirmed as
//     sent now (@SENT 1) or given up (0);
//   PRO_DELETECOUPONTYPE(@ID): the coupon type and every coupon of a type
//     that no longer exists;
//   PRO_SETJCENDDATE(@ID, @ENDDATE): a count balance's end date (null: none),
//   after which its top-up lines saved before no longer decide it.
void RegisterCouponCountRoutines(RoutineSet &routines);
