#pragma once

class RoutineSet;

// Points, counts and periods that older files keep as a float, money or text
// (a goods' 兑换积分 DHJF, a level's 获得积分 JFGET and period count ENDQTY,
// a timed item's 获得积分 JF) become whole-number columns as a file opens:
// a fraction rounds toward zero, what is no number or beyond the column
// becomes 0, and each changed row is written to ErrorLog.txt.
void RegisterWholeNumberColumns(RoutineSet &routines);
