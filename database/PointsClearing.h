#pragma once
#include <QString>

class RoutineSet;

// The refusals of the points clearing.
namespace PointsClearingText {
inline const QString BelowZero = QStringLiteral("积分不能小于0！");
inline const QString UnknownMember = QStringLiteral("会员不存在，积分未修改！");
inline const QString IdTaken = QStringLiteral("此积分记录编号已用于另一次修改，积分未修改！");
}

// PRO_SAVECLEARJF (ID, member, shop, operator, old points, new points,
// change, remark): the member's points become the new value and one points
// ledger row under ID records the change from the stored points. A call
// repeated with the same ID changes nothing; it succeeds when the saved row
// is the same member's and the member holds the new value, else it is refused.
void RegisterPointsClearingRoutines(RoutineSet &routines);
