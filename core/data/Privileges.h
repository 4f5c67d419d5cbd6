#pragma once
#include <QString>

// Whether the operator may do what the privilege code guards: an operator
// who holds every privilege (HoldsEveryPrivilege) may do everything, a code not listed in
// T_L_PRI restricts nobody, otherwise a T_L_USERPRI row is needed. A query
// that fails refuses and is written to ErrorLog.txt.
bool HasPrivilege(const QString &userId, const QString &code);
