#pragma once

class RoutineSet;

// Points, counts and periods that older files keep as a float, money or text
// (a goods' 兑换积分 DHJF, a level's 获得积分 JFGET and period count ENDQTY,
// a timed item's 获得积分 JF) become whole-number columns as a file opens.
// A price or rate never goes down: DHJF and JF round up; a level's JFGET
// with a fraction takes the smallest whole pair JFCOST/JFGET of the same
// ratio (0.5 per 1 becomes 1 per 2), or rounds up when that pair would make
// the step more than 100 times longer. ENDQTY goes toward zero; what is no
// number or beyond the column becomes 0. Each change is written to
// ErrorLog.txt and kept in T_F_ACCOPT's WholeNumberNote until the
// administrator has been shown it (PRO_CLEARWHOLENUMBERNOTE).
void RegisterWholeNumberColumns(RoutineSet &routines);
