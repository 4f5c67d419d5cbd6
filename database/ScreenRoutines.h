#pragma once

class RoutineSet;

// The delete rule of the dictionary screens: PRO_CHECK_DEL (module, ID)
// returns one row per table and column that still holds the record, from
// the declaration T_DD_HOLDER, the dictionary's FKMOD references of stored
// tables (a lookup view such as VIW_T_B_GOODS standing for its table; a
// report's columns hold nothing) and a tree's PID, and the record's own
// holdings (a member's balance, points or deposit not 0: T_L_CLIENT and the
// column); a stock row holds only while not zero, a coupon only once used;
// FUN_ISHELD (module, ID) is 1 when any does, for the VIW_DELETE_ views.
void RegisterScreenRoutines(RoutineSet &routines);
