#pragma once
#include "platform/base/ErrorKind.h"
#include "platform/dataset/Delta.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// What a session may write, table by table: every table of the shop
// database has one rule here, and a write no rule allows is refused, so a
// table added later stays closed until it is declared (WriteRules::All).
namespace WriteRules {

enum class Kind {
    Privilege,   // a statement or change packet needs the code the desktop checks before that write
    AnyOperator,   // housekeeping the desktop writes without a check, only the statement kinds it uses
    RoutinesOnly,   // money held or counted, bills, rights: written by the database's procedures alone
    ServerOnly,   // the server's own bookkeeping
};

// Who may write by statement or change packet: any of the privilege codes,
// kAnyOperator, or nobody when empty.
using Who = QStringList;
inline const QString kAnyOperator = QStringLiteral("*");

struct Rule {
    QString table{};
    Kind kind = Kind::RoutinesOnly;
    Who insert{}, update{}, remove{};
    // An update of these columns needs this instead of `update` (empty: nobody).
    QMap<QString, Who> columns{};
    // Money held or counted: written only by procedures; a row inserted with
    // one of them set (not null and not 0) is refused too.
    QStringList held{};
    // Written only by change packets whose rows the server checks one by one
    // (PacketRefusal); statements are refused.
    bool byPacket = false;
};

// Every rule, one per table.
const QList<Rule> &All();
// Declares the rule of a table that the program running the server adds of
// its own (the tests' scratch tables), before the server starts.
void DeclareOwnTable(const Rule &rule);
// The rule of a table (letter case ignored); null when none is declared.
const Rule *Of(const QString &table);

// The privileges an operator holds, read at the start of each request: the
// administrator (a negative ID) holds all; anyone else the codes granted in
// T_L_USERPRI that T_L_PRI lists, so a code not in T_L_PRI refuses everyone
// but the administrator.
struct Holder {
    bool administrator = false;
    QSet<QString> codes;   // upper-cased
    bool Holds(const QString &code) const;
    bool Admits(const Who &who) const;
    // Tells two holders apart for the statement cache.
    QString Fingerprint() const;
};
// Raises SqlError when the database cannot be read.
Holder HolderOf(SqlConnection &db, const QString &operatorId);

// Why a statement of the holder's session may not write the table (the
// column for an update); empty when the rules allow it. Answered from memory.
QString Refusal(const Holder &holder, SqlConnection::WriteKind kind, const QString &table, const QString &column);

// The row checks the engine makes with triggers on a session's connection:
// held columns inserted non-zero, a timed check-in settled, and the delete
// rule of the dictionary modules (listed in `modules`, the tables of
// T_DD_MOD_TABLE): no row with a negative ID deleted or stopped, by
// statement, packet or procedure, and no row deleted by statement or packet
// while the delete rule finds it held.
QList<SqlConnection::RowCheck> RowChecks(const QStringList &modules);

// Whether the packet of a table written only by change packets may be saved
// by the holder; the refusal text, empty when it may (then the server saves
// it as a routine of its own).
QString PacketRefusal(const Holder &holder, const QString &table, const Delta &delta);

// The texts of the refusals, each with its code.
inline const QString &kNoRight = RefusalText::NoRight;
inline const QString &kSystemRow = RefusalText::SystemRow;
inline const QString &kHeld = RefusalText::HeldRow;

}   // namespace WriteRules
