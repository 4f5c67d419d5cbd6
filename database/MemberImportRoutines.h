#pragma once
#include <QString>

class RoutineSet;

namespace MemberImportText {
inline const QString NotNew = QStringLiteral("只能为刚导入、尚无储值和积分的会员写入导入的储值和积分！");
}

// PRO_IMPORTCLIENTAMT (member, AMT, JF): the stored value and points the
// Excel import read for a member it has just inserted, in the same batch, so
// the balances are written by a routine and not by the statement. Only a
// member whose balance and points are still 0 takes them; the walk-in
// member, an unknown member, one holding either already and an amount that
// is no number are refused.
void RegisterMemberImportRoutines(RoutineSet &routines);
