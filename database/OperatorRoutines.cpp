/*
 * Registers the stored procedures that edit operators' privileges, shop grants and passwords, and
 * the procedure that checks a password; each runs with a RoutineCall whose arguments are read by
 * name. Comma-separated ID or code lists pass through Items before each row is written or deleted.
 * Both password procedures use MatchingOperator. It folds the typed password, takes a CheckPace
 * turn keyed by database and operator, and checks the password against the stored hash, or against
 * a hash made once per process when no operator is found. Two opening steps each pair a check of a
 * database's schema with the script that makes what the check finds lacking.
 */
#include "database/OperatorRoutines.h"

#include "database/RightsVersionScripts.h"
#include "database/SystemOperatorScripts.h"
#include "platform/base/CheckPace.h"
#include "platform/base/ErrorKind.h"
#include "platform/base/SystemRows.h"
#include "platform/sqlengine/PasswordHash.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QUuid>

namespace {

// Refusal texts of SetPassword: the old password does not match, the operator ID is unknown, the
// new password is blank.
const QString kWrongOldPassword = QStringLiteral("旧密码不正确，请重新输入！");
const QString kNoOperator = QStringLiteral("操作员不存在！");
const QString kEmptyPassword = QStringLiteral("新密码不能为空，请输入！");

// Splits a comma-separated list into trimmed items and drops empty and blank ones: " a, ,b,,"
// gives ["a","b"]. Duplicates are kept, so a code listed twice is handled twice.
QStringList Items(const QString &list)
{
    QStringList items;
    for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!item.trimmed().isEmpty())
            items << item.trimmed();
    return items;
}

// Revokes run before grants, so a code listed in both @REVOKE and @GRANT ends up granted. The
// insert's not-exists guard keeps one row per operator and code, so granting a code already held
// adds nothing.
void SaveUserPrivileges(RoutineCall &call)
{
    SqlConnection &db = call.connection();
    const QString employee = call.text(QStringLiteral("@EMPLOYID"));
    for (const QString &code : Items(call.text(QStringLiteral("@REVOKE"))))
        db.execute(QStringLiteral("delete from T_L_USERPRI where USERID=:u and PRI=:p"),
                   {{QStringLiteral("u"), employee}, {QStringLiteral("p"), code}});
    for (const QString &code : Items(call.text(QStringLiteral("@GRANT"))))
        db.execute(QStringLiteral("insert into T_L_USERPRI(ID,USERID,PRI) select newid(),:u,:p "
                                  "where not exists(select 1 from T_L_USERPRI where USERID=:u and PRI=:p)"),
                   {{QStringLiteral("u"), employee}, {QStringLiteral("p"), code}});
}

// The operator's privileges become the other's: those the other lacks go,
// those he lacks come. From an operator to himself nothing changes.
void CopyUserPrivileges(RoutineCall &call)
{
    SqlConnection &db = call.connection();
    const SqlParameters ids{{QStringLiteral("u"), call.text(QStringLiteral("@EMPLOYID"))},
                            {QStringLiteral("f"), call.text(QStringLiteral("@FROMID"))}};
    // Deleting first and inserting second leaves exactly the source's codes; if the source holds
    // no privileges, the not-in over an empty set removes every row of the operator.
    db.execute(QStringLiteral("delete from T_L_USERPRI where USERID=:u and PRI not in (select PRI from T_L_USERPRI "
                              "where USERID=:f)"),
               ids);
    // distinct gives one candidate row per code even when the source holds a code twice.
    db.execute(QStringLiteral("insert into T_L_USERPRI(ID,USERID,PRI) select newid(),:u,F.PRI from (select distinct "
                              "PRI from T_L_USERPRI where USERID=:f) F where not exists(select 1 from T_L_USERPRI "
                              "where USERID=:u and PRI=F.PRI)"),
               ids);
}

// A system row is never deleted, however the ID is spelled.
void DeleteOperators(RoutineCall &call)
{
    SqlConnection &db = call.connection();
    // IDs are checked and deleted one at a time, in the order listed.
    for (const QString &id : Items(call.text(QStringLiteral("@IDS")))) {
        const ResultSet rows = db.query(QStringLiteral("select ID from T_L_EMPLOY where ID=:u"),
                                        {{QStringLiteral("u"), id}});
        // The stored ID of any matching row is checked as well as the ID as passed, because the
        // lookup can match a row whose stored spelling differs from the one in @IDS.
        bool system = IsSystemRowId(id);
        for (const QVariantList &row : rows.rows)
            system = system || IsSystemRowId(row.value(0).toString());
        if (system)
            call.refuse(OperatorText::SystemOperator);
        // The held test runs in the database through FUN_ISHELD; the query returns a row only when
        // that function answers 1.
        if (!db.query(QStringLiteral("select 1 as HELD where dbo.FUN_ISHELD('T_L_EMPLOY', :u)=1"),
                      {{QStringLiteral("u"), id}})
                 .rows.isEmpty())
            call.refuse(OperatorText::Held);
        db.execute(QStringLiteral("delete from T_L_EMPLOY where ID=:u"), {{QStringLiteral("u"), id}});
    }
}

// Replaces the operator's shop grants wholesale: every row is deleted, then one is inserted per
// listed shop, so an empty @SHOPS leaves no shop granted.
void SaveShopPrivileges(RoutineCall &call)
{
    SqlConnection &db = call.connection();
    const QString employee = call.text(QStringLiteral("@EMPLOYID"));
    db.execute(QStringLiteral("delete from T_L_SHOP_PRI where T_L_EMPLOY_ID=:u"), {{QStringLiteral("u"), employee}});
    for (const QString &shop : Items(call.text(QStringLiteral("@SHOPS"))))
        db.execute(QStringLiteral("insert into T_L_SHOP_PRI(T_L_SHOP_ID, T_L_EMPLOY_ID) values(:s, :u)"),
                   {{QStringLiteral("s"), shop}, {QStringLiteral("u"), employee}});
}

// A new operator has no password stored, which no old password matches:
// his first one is set by a holder of the operators' edit right.
void SetPassword(RoutineCall &call)
{
    SqlConnection &db = call.connection();
    const QString employee = call.text(QStringLiteral("@EMPLOYID"));
    // The operator must exist before the password is looked at.
    if (db.query(QStringLiteral("select 1 from T_L_EMPLOY where ID=:u"), {{QStringLiteral("u"), employee}})
            .rows.isEmpty())
        call.refuse(kNoOperator);
    // The new password is folded before the blank test and the hash, just as MatchingOperator
    // folds typed passwords, so later logins compare like with like.
    const QString password = FoldedPassword(call.text(QStringLiteral("@NEWPASSWORD")));
    if (password.trimmed().isEmpty())
        call.refuse(kEmptyPassword);
    // A NULL @OLDPASSWORD skips the old-password test. A non-null empty one never matches, because
    // MatchingOperator returns no ID for a blank password, so it is refused with
    // kWrongOldPassword.
    const QVariant old = call.arg(QStringLiteral("@OLDPASSWORD"));
    // Inside the write lock: no sleeping, the failure still counts.
    if (!old.isNull()) {
        const OperatorMatch match = MatchingOperator(db, OperatorKey::Id, employee, old.toString(), Pace::Counted);
        // A refused turn is reported before a mismatch, because in that case the password was
        // never compared.
        if (match.refused)
            call.refuse(CheckPace::kRefusedText);
        if (match.id.isEmpty())
            call.refuse(kWrongOldPassword);
    }
    // PWDENCRYPT hashes inside the statement: the folded password travels as a parameter and only
    // its hash is stored.
    db.execute(QStringLiteral("update T_L_EMPLOY set PASSWORD=PWDENCRYPT(:p) where ID=:u"),
               {{QStringLiteral("u"), employee}, {QStringLiteral("p"), password}});
}

void CheckOperatorPassword(RoutineCall &call)
{
    // A NULL @EMPLOYID selects the lookup by @CODE. Any non-null ID, even an empty one, is looked
    // up by ID and @CODE is ignored. Both checks use the default Slowed pace.
    const QVariant id = call.arg(QStringLiteral("@EMPLOYID"));
    const OperatorMatch match = id.isNull() ? MatchingOperator(call.connection(), OperatorKey::Code,
                                                               call.text(QStringLiteral("@CODE")),
                                                               call.text(QStringLiteral("@PASSWORD")))
                                            : MatchingOperator(call.connection(), OperatorKey::Id, id.toString(),
                                                               call.text(QStringLiteral("@PASSWORD")));
    call.addResultSet(PasswordCheckResult(!match.id.isEmpty(), match.refused));
}

// Whether a shop database has T_L_EMPLOY without the system-operator
// triggers raising the system-row refusals with their code and words (a file
// of an older program).
bool LacksSystemOperatorTriggers(SqlConnection &db)
{
    // Counts the T_L_EMPLOY table, and those of its three named triggers whose SQL contains the
    // matching refusal text; a trigger carrying other text is not counted.
    const ResultSet found = db.query(
        QStringLiteral(
            "select (select count(*) from sqlite_schema where type='table' and name='T_L_EMPLOY'), "
            "(select count(*) from sqlite_schema where type='trigger' and tbl_name='T_L_EMPLOY' and "
            "((name in ('T_L_EMPLOY_SYSTEM_KEPT', 'T_L_EMPLOY_SYSTEM_NUMBERED') and charindex(:kept, sql)>0) "
            "or (name='T_L_EMPLOY_SYSTEM_WORKING' and charindex(:working, sql)>0)))"),
        {{QStringLiteral("kept"), RefusalText::SystemRow}, {QStringLiteral("working"), RefusalText::SystemRowStop}});
    // The step is needed only when the table exists and not all three triggers qualify; a database
    // without T_L_EMPLOY is left alone.
    return found.rows.value(0).value(0).toInt() == 1 && found.rows.value(0).value(1).toInt() != 3;
}

// The triggers made as the shipped script makes them.
void MakeSystemOperatorTriggers(SqlConnection &db)
{
    db.executeNative(QString::fromUtf8(SystemOperatorScripts::kSchema));
}

// The triggers that move the rights' version, one per table and kind of write.
QStringList RightsVersionTriggers()
{
    // Nine quoted names, from 'T_L_USERPRI_RIGHTS_INSERT' to 'T_L_EMPLOY_RIGHTS_DELETE', ready to
    // be joined into an SQL in-list.
    QStringList names;
    for (const char *table : {"T_L_USERPRI", "T_L_PRI", "T_L_EMPLOY"})
        for (const char *write : {"INSERT", "UPDATE", "DELETE"})
            names << QStringLiteral("'%1_RIGHTS_%2'").arg(QLatin1String(table), QLatin1String(write));
    return names;
}

// Whether a shop database lacks the rights' version or one of the triggers
// that move it (a file of an older program).
bool LacksRightsVersion(SqlConnection &db)
{
    const QStringList triggers = RightsVersionTriggers();
    const ResultSet found = db.query(
        QStringLiteral("select (select count(*) from sqlite_schema where type='table' and name='T_L_EMPLOY'), "
                       "(select count(*) from sqlite_schema where type='table' and name='T_S_RIGHTSVERSION'), "
                       "(select count(*) from sqlite_schema where type='trigger' and name in (%1))")
            .arg(triggers.join(QLatin1Char(','))));
    const QVariantList counts = found.rows.value(0);
    // Needed when T_L_EMPLOY exists and either T_S_RIGHTSVERSION is missing or fewer than all nine
    // triggers exist; a count missing from the result reads as 0.
    return counts.value(0).toInt() == 1 && (counts.value(1).toInt() != 1 || counts.value(2).toInt() != triggers.size());
}

void MakeRightsVersion(SqlConnection &db)
{
    db.executeNative(QString::fromUtf8(RightsVersionScripts::kSchema));
}

// Declares a routine parameter as NVARCHAR(50) unless a type is given; the lists and the passwords
// are given wider types.
RoutineParameter Text(const char *name, const char *type = "NVARCHAR(50)")
{
    return {QLatin1String(name), QLatin1String(type)};
}

}   // namespace

const QString &StandInPasswordHash()
{
    // Made once per process from a random UUID, so no typed password is expected to match it; the
    // first check of an unknown operator pays for making it.
    static const QString hash = MakePasswordHash(QUuid::createUuid().toString());
    return hash;
}

ResultSet PasswordCheckResult(bool matched, bool refused)
{
    ResultSet result;
    // MATCHED is an integer 1 or 0, and MSG is an empty string rather than NULL when the check was
    // not refused.
    result.columns << ResultColumn{QStringLiteral("MATCHED"), QStringLiteral("INT"), ColumnType::Integer}
                   << ResultColumn{QStringLiteral("MSG"), QStringLiteral("NVARCHAR(200)"), ColumnType::Text};
    result.rows << QVariantList{qlonglong(matched ? 1 : 0), refused ? CheckPace::kRefusedText : QString()};
    return result;
}

OperatorMatch MatchingOperator(SqlConnection &db, OperatorKey key, const QString &value, const QString &typedPassword,
                               Pace pace)
{
    const QString folded = FoldedPassword(typedPassword);
    // A blank password returns before any lookup or turn, so it neither costs a hash check nor
    // counts as a failure.
    if (folded.trimmed().isEmpty())
        return {};
    const ResultSet rows = db.query(
        QStringLiteral("select ID, PASSWORD, ISNULL(ISSTOP,0) as STOPPED from T_L_EMPLOY where ")
            + (key == OperatorKey::Id ? QStringLiteral("ID=:v") : QStringLiteral("CODE=:v")),
        {{QStringLiteral("v"), value}});
    // Two operators sharing a code count as not found, the same as none.
    const bool found = rows.rows.size() == 1;
    const QString id = found ? rows.value(0, QStringLiteral("ID")).toString() : QString();
    // An unknown name takes turns as a known one does: a refusal's time tells
    // nothing. Its letter case is folded, as the lookup folds it.
    CheckPace::Turn turn(db.databaseName().toUpper()
                             + (found ? QLatin1Char('/') + id : QStringLiteral("/?") + value.trimmed().toUpper()),
                         pace == Pace::Slowed ? CheckPace::Turn::Wait::Allowed : CheckPace::Turn::Wait::Never);
    // A refused turn returns with refused set and no ID, before any hash is compared.
    if (!turn.Granted())
        return {QString(), true};
    const bool matched = found && CheckPassword(folded, rows.value(0, QStringLiteral("PASSWORD")).toString());
    if (!found)
        CheckPassword(folded, StandInPasswordHash());
    // The turn learns the outcome, which is how a failed check slows the next ones under this key.
    turn.End(matched);
    // A stopped operator whose password matches gets no ID, yet his turn was ended as a match.
    return {matched && rows.value(0, QStringLiteral("STOPPED")).toInt() == 0 ? id : QString()};
}

void RegisterOperatorRoutines(RoutineSet &routines)
{
    // Registers six procedures with their parameter declarations, then two opening steps, each
    // pairing a check with the maker of what it finds lacking.
    routines.addProcedure(QStringLiteral("PRO_SAVEUSERPRI"),
                          {Text("@EMPLOYID"), Text("@GRANT", "NVARCHAR(MAX)"), Text("@REVOKE", "NVARCHAR(MAX)")},
                          SaveUserPrivileges);
    routines.addProcedure(QStringLiteral("PRO_COPYUSERPRI"), {Text("@EMPLOYID"), Text("@FROMID")}, CopyUserPrivileges);
    routines.addProcedure(QStringLiteral("PRO_DELETEEMPLOY"), {Text("@IDS", "NVARCHAR(MAX)")}, DeleteOperators);
    routines.addProcedure(QStringLiteral("PRO_SAVESHOPPRI"), {Text("@EMPLOYID"), Text("@SHOPS", "NVARCHAR(MAX)")},
                          SaveShopPrivileges);
    routines.addProcedure(
        QStringLiteral("PRO_SETPASSWORD"),
        {Text("@EMPLOYID"), Text("@OLDPASSWORD", "NVARCHAR(200)"), Text("@NEWPASSWORD", "NVARCHAR(200)")}, SetPassword);
    routines.addProcedure(QStringLiteral("PRO_CHECKEMPLOYPASS"),
                          {Text("@EMPLOYID"), Text("@CODE"), Text("@PASSWORD", "NVARCHAR(200)")},
                          CheckOperatorPassword);
    routines.addOpeningStep({LacksSystemOperatorTriggers, MakeSystemOperatorTriggers});
    routines.addOpeningStep({LacksRightsVersion, MakeRightsVersion});
}
