#pragma once
#include <QString>

class RoutineSet;

// The writes of operators' rights and passwords, which the application
// server lets no statement of a session make (the privilege each needs is
// checked by the server before the procedure runs):
//   PRO_SAVEUSERPRI(@EMPLOYID, @GRANT, @REVOKE): the privilege codes of
//     @GRANT (comma-separated) granted to the operator, those of @REVOKE taken;
//   PRO_COPYUSERPRI(@EMPLOYID, @FROMID): the operator's privileges become
//     those of the other operator (from himself: nothing changes);
//   PRO_DELETEEMPLOY(@IDS): the operators of the comma-separated IDs
//     deleted; a system row (IsSystemRowId) never (OperatorText::SystemOperator),
//     nor one the delete rule finds held (FUN_ISHELD, OperatorText::Held);
//   PRO_SAVESHOPPRI(@EMPLOYID, @SHOPS): the operator's granted shops become
//     the comma-separated shop IDs;
//   PRO_SETPASSWORD(@EMPLOYID, @OLDPASSWORD, @NEWPASSWORD): the password
//     hash of the folded new password; with an old password (not null) only
//     when it matches the stored one ("旧密码不正确，请重新输入！").
void RegisterOperatorRoutines(RoutineSet &routines);

namespace OperatorText {
inline const QString SystemOperator = QStringLiteral("系统默认数据不允许删除！");
inline const QString Held = QStringLiteral("数据有已被使用，不能删除！");
}
