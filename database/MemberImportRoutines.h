#pragma once
#include <QString>

class RoutineSet;

namespace MemberImportText {
inline const QString NotNew = QStringLiteral("只能为刚导入、尚无储值和积分的会员写入导入的储值和积分！");
}

// PRO_IMPORTCLIENTAMT (member, AMT, JF, optionally shop and operator of the
// points' ledger row): the stored value and points the Excel import read for
// a member it has just inserted by a statement of the call's own batch (no
// state of the connection proves it), so the balances are
// written by a routine and not by the statement: as the member's openings,
// through the member ledger with their records. Any other member (the
// walk-in member, an unknown one, one made earlier or holding anything
// already) is refused, as is an amount that is no number of two decimals or
// points that are not whole.
void RegisterMemberImportRoutines(RoutineSet &routines);
