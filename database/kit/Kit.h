#pragma once
#include "database/kit/Signature.h"
#include "platform/dataset/Currency.h"
#include "platform/sqlengine/Routines.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

// The engine side of the procedure kit: registration from a signature,
// typed argument readers and nested calls.
namespace Procedure {

// The engine's parameter list of a signature: every parameter of a trailing
// group optional, blank by default.
QList<RoutineParameter> EngineParameters(const Signature &signature);
// A procedure whose signature names @T_L_SHOP_ID refuses a shop that does
// not exist before its body runs.
void Register(RoutineSet &routines, const Signature &signature, ProcedureBody body);
// Refuses with UnknownShop a shop no T_L_SHOP row has.
void RefuseUnknownShop(RoutineCall &call, const QString &shop);

// Money has at most two decimals (trailing zeros aside); nothing is rounded.
inline constexpr int kMoneyDecimals = 2;
// The exact value of a decimal text with at most `decimals` places; false
// for any other text.
bool ParseExact(const QString &text, int decimals, Currency &out);

// One blank rule for every number: a blank or missing argument is 0; any
// other text that is not an exact decimal of at most two places is refused
// with NotANumber, never rounded.
Currency MoneyArg(const RoutineCall &call, const char *name);
// A whole number by the same rule; a fraction (even one past the fourth
// place) is refused with `notWhole`.
qint64 WholeArg(const RoutineCall &call, const char *name, const QString &notWhole);
qint64 WholeArg(const RoutineCall &call, const char *name);
// What a column holds, checked before anything is stored so that every view
// and receipt reads the value back; beyond it the call is refused with
// ValueTooLarge. An INT column: -2,147,483,648 to 2,147,483,647.
qint64 FitsInt(const RoutineCall &call, qint64 value);
// A MONEY (or DECIMAL(18,4)) column: at most Currency::kMostAmount of
// either sign, what the column keeps to the fen.
Currency FitsMoney(const RoutineCall &call, Currency value);
// Whole points kept in a MONEY column, as an amount.
Currency WholeMoney(const RoutineCall &call, qint64 value);

// A moment as a date and time value or its text; none when it is neither.
std::optional<QDateTime> MomentArg(const QVariant &value);

// A stored amount or quantity, read as the text the engine gives it, never
// as a binary fraction: `column` wrapped for the select list.
QString StoredNumber(const QString &column);
// The value such a column gave; false when the text is not a number.
bool ReadStored(const QVariant &value, Currency &out);
Currency StoredOrZero(const QVariant &value);

// Another procedure's body run as a call on the caller's connection and
// transaction, its arguments by name (the rest blank), never as SQL text.
void CallNested(RoutineCall &outer, const Signature &signature, const QVariantMap &arguments,
                const ProcedureBody &body);

// An account option's value, trimmed (empty when it has no row).
QString AccountText(SqlConnection &db, const QString &name);
bool AccountOptionIsOn(SqlConnection &db, const QString &name);
qint64 AccountNumber(SqlConnection &db, const QString &name);

}   // namespace Procedure
