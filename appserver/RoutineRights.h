#pragma once
#include "platform/dataset/Delta.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QString>

// What the server holds for the desktop's privileges: a saving procedure runs only for an operator who holds the
// privilege guarding its form, with the session's operator as its @USERID.
namespace RoutineRights {

// The privilege code guarding the form of a saving procedure, read from the
// call where the form is a module (a stock bill's @TABLE); empty when the
// procedure saves nothing that needs one.
QString PrivilegeOf(const Routine &routine, const RoutineCall &call);

// Whether the operator holds the privilege, as HasPrivilege tells it on the
// desktop (the administrator holds all, a code not in T_L_PRI restricts
// nobody), except that a failed query refuses. Raises nothing.
bool Holds(SqlConnection &db, const QString &operatorId, const QString &code);

// Admits a procedure that a statement of the operator's session calls, or
// refuses it (RoutineCall::refuse): "操作员与登录用户不符！" when its
// @USERID is another operator, "您无权限执行此操作！" without the privilege.
void Admit(const QString &operatorId, const Routine &routine, const RoutineCall &call);

// The texts of the refusals.
inline const QString kOtherOperator = QStringLiteral("操作员与登录用户不符！");
inline const QString kNoRight = QStringLiteral("您无权限执行此操作！");

}   // namespace RoutineRights
