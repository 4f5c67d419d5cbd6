#pragma once
#include "platform/base/ErrorKind.h"
#include "platform/sqlengine/SqlTypes.h"

#include <QString>

class RoutineSet;
class SqlConnection;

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
//     when it matches the stored one ("旧密码不正确，请重新输入！"); an empty
//     or blank new password is refused ("新密码不能为空，请输入！"): no login
//     takes one;
//   PRO_CHECKEMPLOYPASS(@EMPLOYID, @CODE, @PASSWORD): one row, MATCHED 1 when
//     the typed password is that of the operator of the ID (or, with a NULL
//     ID, of the code) and he is not stopped, else 0 (MatchingOperator), and
//     MSG: empty, or CheckPace::kRefusedText for a check refused unchecked.
//     The desktop's password checks ask it: sessions never read a stored hash.
void RegisterOperatorRoutines(RoutineSet &routines);

// The ID of the working operator, found by ID or by code, whose stored
// password the typed one matches (both folded: letter case and trailing
// blanks aside); empty when not. An empty or blank typed password, an
// operator without a stored password and an unknown one never match (the
// unknown one costs a check all the same). Failed checks slow the next
// ones of the operator and of the peer (CheckPace): a failure's answer
// waits, held by the server's gate or, where none holds it, slept for by
// a Slowed check (a Counted one, made inside a write transaction, never
// sleeps); a peer with too many answers waiting is refused unchecked
// (`refused`, no ID). Reads the stored hash: run as a routine.
enum class OperatorKey { Id, Code };
enum class Pace { Slowed, Counted };
struct OperatorMatch {
    QString id;
    bool refused = false;
};
OperatorMatch MatchingOperator(SqlConnection &db, OperatorKey key, const QString &value, const QString &typedPassword,
                               Pace pace = Pace::Slowed);

// The answer of a password check procedure: MATCHED 1 or 0, and MSG, empty
// or CheckPace::kRefusedText for a check refused unchecked.
ResultSet PasswordCheckResult(bool matched, bool refused);

namespace OperatorText {
inline const QString &SystemOperator = RefusalText::SystemRow;
inline const QString &Held = RefusalText::HeldRow;
}

// The hash an unknown operator's password is checked against: made as
// PWDENCRYPT makes the stored ones, so of the same cost.
const QString &StandInPasswordHash();
