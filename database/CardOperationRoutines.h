#pragma once
#include "database/kit/Texts.h"

class RoutineSet;

// PRO_SAVECHANGEAMT (ID, member, shop, operator, current, after, change,
// remark), PRO_SAVECHANGEJF (ID, member, shop, operator, current, change,
// after, remark), PRO_SAVEMOVEAMT and PRO_SAVEMOVEJF (ID, member, shop,
// operator, amount, receiving member, remark): each in one transaction over
// the guarded balance and points changes, recorded under the ID; a repeated
// ID with the same member and amount changes nothing and succeeds.
//
// PRO_SAVECHANGEJC (ID, count goods, member, shop, operator, current, after,
// change, remark): the member's count of the goods changed in T_L_JC_LAST
// (a row made when there is none), recorded in T_L_CHANGEJC.
//
// PRO_SAVERETURNCARD (ID, member, shop, operator, refund, deposit paid back,
// remark): the card returned (BBACK 1, balance 0, deposit lowered), the
// record in T_L_BACK and the money paid back as negative "BACKCARD" cash
// rows; points and counts stay.
//
// PRO_SAVECHANGESHOP (ID, member, shop, operator, old shop, new shop,
// remark): the member moved to the new shop, recorded in T_L_CHANGESHOP.
//
// PRO_SAVECHANGERECORD (ID, member, shop, operator, old number, new number,
// fee, remark, then optionally blacklist 0/1 and new face number): the
// member's CODE and CARDBACKNO (NULL when empty) replaced, the old numbers
// recorded in T_L_CHANGERECORD, the fee as a "CHANGECARD" cash row.
void RegisterCardOperationRoutines(RoutineSet &routines);
