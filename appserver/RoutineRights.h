#pragma once
#include "appserver/WriteRules.h"
#include "core/data/ServerProtocol.h"
#include "database/kit/RoutineDeclarations.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the server holds for the desktop's privileges: a procedure, and a
// function of the database a statement uses, runs only for an operator its
// entry admits, a procedure with the session's operator as the operator it
// writes under. (What statements and change packets write is
// decided by the write rules, WriteRules.h.)
namespace RoutineRights {

// Who may call a routine (procedure or function) from a session: the callers
// of its declaration (database/kit/RoutineDeclarations.h; a routine without
// one is refused). Nothing when the routine has no declaration.
using WriteRules::kAnyOperator;
inline const QString kAdministratorOnly = QString::fromLatin1(Procedure::kAdministratorOnly);
std::optional<QStringList> EntryOf(const QString &routineName);
// Every privilege code the declarations name (a stock bill's for each module).
QStringList NamedCodes();

// Why a statement of the holder's session may not use a function of the
// database in an expression or FROM: "您无权限执行此操作！" without an
// entry or its privilege; empty when it may. Answered from memory.
QString FunctionRefusal(const WriteRules::Holder &holder, const Routine &function);

// What an admitted call changes beyond its own rows: the stored ID of the
// operator whose password it sets (empty when none).
struct Admitted {
    QString passwordOf;
};
// The session a call comes from: its operator with the rights read for the
// request, and the shop its login read.
struct Caller {
    const WriteRules::Holder &holder;
    QString loginShop;
};
// Admits a procedure that a statement of the operator's session calls, or
// refuses it (RoutineCall::refuse): "您无权限执行此操作！" without an entry
// or its privilege; "操作员与登录用户不符！" when the operator it writes
// under (its declared writer: its @USERID, a stock bill's CREATEUSER) is not
// the session's operator exactly as stored. PRO_SETPASSWORD: one's own
// password with the old one, another's with T_L_EMPLOY_EDIT, an administrator's only in his
// own session. A call is refused, too, for the shops it names
// (SessionShopRefusal, database/ShopAdmission.h).
Admitted Admit(const Caller &caller, const Routine &routine, const RoutineCall &call);

// The texts of the refusals.
using ServerProtocol::kNoRight;
using ServerProtocol::kOtherOperator;

}   // namespace RoutineRights
