#pragma once
#include "appserver/CloudDirectory.h"
#include "core/data/ServerProtocol.h"
#include "database/kit/RoutineDeclarations.h"
#include "platform/base/ErrorKind.h"
#include "platform/dataset/Delta.h"
#include "platform/sqlengine/SessionAnswer.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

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
// Admits every operator; no privilege code reads so (RoutineRights' entries
// use it too).
inline const QString kAnyOperator = QString::fromLatin1(Procedure::kAnyOperator);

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
    // The primary key: a change packet finds its rows by it alone.
    QString key = QStringLiteral("ID");
};

// Every rule, one per table.
const QList<Rule> &All();
// Declares the rule of a table that the program running the server adds of
// its own (the tests' scratch tables), before the server starts.
void DeclareOwnTable(const Rule &rule);
// The rule of a table (letter case ignored); null when none is declared.
const Rule *Of(const QString &table);

// The privileges an operator holds, read once for a worker's connection: the
// administrator (a negative ID) holds all; anyone else the codes granted in
// T_L_USERPRI that T_L_PRI lists, so a code not in T_L_PRI refuses everyone
// but the administrator.
struct Holder {
    QString operatorId;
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

// The dictionary modules the program ships, whose rows the delete rule
// keeps whatever T_DD_MOD_TABLE lists.
QStringList ShippedModules();
// The row checks the engine makes with triggers on a session's connection:
// held columns inserted non-zero; check-ins, held sales, saved searches,
// housekeeping rows and members' stops as the session may make them; in
// the shipped modules and those of `modules` (T_DD_MOD_TABLE) no system
// row deleted, renumbered or stopped, by statement, packet or procedure,
// and no row deleted by statement or packet while the delete rule finds it
// held; in every table of `idTables` (those with an ID) no system row
// deleted, renumbered, inserted or made by renumbering, by statement or
// packet, flags 0 or 1, and an inserted row under the session's operator;
// no member, operator or shop renumbered, and no member's password set empty.
QList<SqlConnection::RowCheck> RowChecks(const QStringList &modules, const QStringList &idTables);
// What the row checks ask of the holder's session (engine_session): its
// operator, his privileges, the session's shop (the one its login read), and
// whether a change packet is being saved (`savingPacket`: its rows are
// decided by PacketRefusal).
SessionAnswer SessionAnswerOf(const Holder &holder, const QString &loginShop, bool savingPacket = false);

// Why the holder may not save a change packet to the table; empty when he
// may. Every packet finds its rows by the table's key and writes no row
// under another operator. A table written only by checked packets is
// decided here row by row on the rows as stored, whatever the packet says
// of them (the server then saves it as a routine of its own); any other
// table's statements meet the engine's guard. Raises SqlError.
QString PacketRefusal(SqlConnection &db, const Holder &holder, const QString &table, const QString &keyField,
                      const Delta &delta);
// Whether the delete rule finds a row of the module held (a system row never is).
bool IsHeld(SqlConnection &db, const QString &table, const QVariant &id);

// A cloud session's directory statement (recognised by CloudDirectory as one
// of the program's on the session's own account): the account's WeChat
// secrets are shown and written only with the WeChat settings' privilege.
inline const QString kDirectorySecretsRight = QStringLiteral("TfrmF_WeiXin");
// `holds` answers whether the session's operator holds a privilege.
enum class DirectoryDecision { AsAsked, WithoutSecrets, Refused };
DirectoryDecision DecideDirectory(CloudDirectory::Statement::Secrets secrets,
                                  const std::function<bool(const QString &code)> &holds);

// Every privilege code the rules name.
QStringList NamedCodes();

// The texts of the refusals, each with its code.
using ServerProtocol::kNoRight;
inline const QString &kSystemRow = RefusalText::SystemRow;
inline const QString &kSystemRowStop = RefusalText::SystemRowStop;
inline const QString &kHeld = RefusalText::HeldRow;
using ServerProtocol::kOtherOperator;

}   // namespace WriteRules
