/*
 * Looks up members and decides whether a business operation may proceed for them. PRO_CHECKCARD
 * searches by card number, then card face number, then mobile. PRO_CHECKCARDID searches by ID.
 * Both pass the row through MemberOf into Refusal and answer with the same four-column result.
 * PRO_CHECKCLIENTPASS compares a password under a per-member CheckPace turn. An opening step
 * replaces the member password triggers whenever KeepsHashShapedPasswords finds the table without
 * the newer trigger.
 */
#include "database/MemberRoutines.h"

#include "database/MemberPasswordScripts.h"
#include "database/OperatorRoutines.h"

#include "platform/base/CheckPace.h"
#include "platform/base/SystemRows.h"
#include "platform/sqlengine/PasswordHash.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QDate>
#include <QDateTime>

#include <optional>

namespace {

// The column order is the one MemberOf reads by index. The left join together with isnull gives a
// member without a level a noCharge of false. The trailing space lets a "where" clause be appended
// directly.
const QString kMemberColumns = QStringLiteral(
    "select C.ID, C.NAME, isnull(C.ISSTOP,0), isnull(C.BBACK,0), C.ENDDATE, isnull(L.NOTCHARGE,0) "
    "from T_L_CLIENT C left join T_L_CLIENTLEVEL L on L.ID=C.T_L_CLIENTLEVEL_ID ");

// A default Member, with an empty id and name, stands for the ambiguous row of CheckCard.
struct Member {
    QString id;
    QString name;
    bool stopped = false;
    bool returned = false;
    QVariant endDate;
    bool noCharge = false;
};

Member MemberOf(const QVariantList &row)
{
    return {row.value(0).toString(),
            row.value(1).toString(),
            row.value(2).toInt() == 1,
            row.value(3).toInt() == 1,
            row.value(4),
            row.value(5).toInt() == 1};
}

// The column is bracketed into the SQL rather than bound, so callers pass only fixed names: CODE,
// CARDBACKNO, MOBILE or ID.
QList<QVariantList> MembersWhere(RoutineCall &call, const QString &column, const QString &value)
{
    return call.connection()
        .query(kMemberColumns + QStringLiteral("where C.[%1]=:v").arg(column), {{QStringLiteral("v"), value}})
        .rows;
}

bool IsExpired(const QVariant &endDate)
{
    // A null or blank end date never expires, and neither does one that converts to no valid date.
    if (endDate.isNull() || endDate.toString().trimmed().isEmpty())
        return false;
    const QDateTime end = endDate.toDateTime();
    // The date must be strictly before today, so a card that ends today still passes.
    return end.isValid() && end.date() < QDate::currentDate();
}

// The refusal for the member and business code; empty accepts.
QString Refusal(const Member &member, const QString &businessCode)
{
    // The code is trimmed and upper-cased, so " charge " is treated as CHARGE.
    const QString code = businessCode.trimmed().toUpper();
    // The walk-in member is checked first: only GOODSCOST and FASTCOST pass for it, whatever its
    // other flags say.
    if (member.id == kWalkInMemberId)
        return code == QLatin1String("GOODSCOST") || code == QLatin1String("FASTCOST") ? QString()
                                                                                       : MemberCheckText::WalkIn;
    // EDITCLIENT accepts any other member, even a stopped, returned or expired one, because it
    // returns before those checks.
    if (code == QLatin1String("EDITCLIENT"))
        return {};
    if (member.stopped)
        return MemberCheckText::Stopped;
    if (member.returned)
        return MemberCheckText::Returned;
    // CHANGEENDDATE and BACKCARD still work on an expired card, so it can be renewed or returned.
    if (IsExpired(member.endDate) && code != QLatin1String("CHANGEENDDATE") && code != QLatin1String("BACKCARD"))
        return MemberCheckText::Expired;
    if (member.noCharge && (code == QLatin1String("CHARGE") || code == QLatin1String("JCCHARGE")))
        return MemberCheckText::NoCharge;
    return {};
}

ResultSet CheckResult()
{
    ResultSet result;
    for (const char *name : {"MSG", "T_L_CLIENT_ID", "NAME", "PASSWORD"})
        result.columns << ResultColumn{QLatin1String(name), QStringLiteral("NVARCHAR(200)"), ColumnType::Text};
    return result;
}

// The password is never handed out: the column stays for the callers that read it.
void AddCheckRow(ResultSet &result, const QString &message, const Member &member)
{
    result.rows << QVariantList{message, member.id, member.name, QString()};
}

void CheckCard(RoutineCall &call)
{
    // SQL Server's "=" ignored trailing blanks; the text is trimmed for every lookup.
    const QString text = call.text(QStringLiteral("@CODE")).trimmed();
    // With no match, or with blank text, the result keeps its columns but has no rows.
    ResultSet result = CheckResult();
    if (!text.isEmpty()) {
        // The first column that finds any rows decides the answer, and the later columns are not
        // tried. For example, a text that matches one card number and also one mobile answers for
        // the card.
        for (const char *column : {"CODE", "CARDBACKNO", "MOBILE"}) {
            const QList<QVariantList> rows = MembersWhere(call, QLatin1String(column), text);
            if (rows.isEmpty())
                continue;
            // Several members sharing the value give the Ambiguous message with an empty ID and
            // name, so no member is chosen.
            if (rows.size() > 1)
                AddCheckRow(result, MemberCheckText::Ambiguous, Member{});
            else
                AddCheckRow(result, Refusal(MemberOf(rows.first()), call.text(QStringLiteral("@MODALTYPE"))),
                            MemberOf(rows.first()));
            break;
        }
    }
    call.addResultSet(result);
}

std::optional<Member> MemberById(RoutineCall &call, const QString &id)
{
    const QList<QVariantList> rows = MembersWhere(call, QStringLiteral("ID"), id.trimmed());
    // Zero rows and duplicate IDs both count as no member.
    if (rows.size() != 1)
        return std::nullopt;
    return MemberOf(rows.first());
}

void CheckCardId(RoutineCall &call)
{
    ResultSet result = CheckResult();
    // An unknown member leaves the result without rows.
    if (const std::optional<Member> member = MemberById(call, call.text(QStringLiteral("@ID"))))
        AddCheckRow(result, Refusal(*member, call.text(QStringLiteral("@MODALTYPE"))), *member);
    call.addResultSet(result);
}

// The member row found for a typed ID (blind to letter case and trailing
// blanks, as the lookups are) and the subject its checks are slowed by: the
// row's ID, or for an ID that finds none its folded spelling, so that
// spellings of one ID share one member's pace.
struct PasswordRow {
    std::optional<QString> hash;
    QString subject;
};

// The typed ID is trimmed before the lookup. With no single row, the subject is the upper-cased
// ID, so " abc " and "ABC" share one pace. A found row uses its ID as stored.
PasswordRow MemberPasswordRow(RoutineCall &call, const QString &typedId)
{
    const QString id = typedId.trimmed();
    const ResultSet rows = call.connection().query(QStringLiteral("select ID, PASSWORD from T_L_CLIENT where ID=:id"),
                                                   {{QStringLiteral("id"), id}});
    if (rows.rows.size() != 1)
        return {std::nullopt, id.toUpper()};
    return {rows.rows.first().value(1).toString(), rows.rows.first().value(0).toString()};
}

void CheckClientPassword(RoutineCall &call)
{
    const PasswordRow row = MemberPasswordRow(call, call.text(QStringLiteral("@ID")));
    // Compared and slowed as operators' passwords are, per member.
    const QString entry = FoldedPassword(call.text(QStringLiteral("@PASSWORD")));
    // The database name is part of the key, so members with the same ID in different databases are
    // paced apart.
    CheckPace::Turn turn(call.connection().databaseName().toUpper() + QStringLiteral("/member/") + row.subject);
    // Without a turn, the answer is given with the second flag set, without comparing the password
    // and without ending the turn.
    if (!turn.Granted())
        return call.addResultSet(PasswordCheckResult(false, true));
    // An unknown member never matches. A row with an empty hash matches only an empty entry, and
    // any other row goes through CheckPassword.
    const bool match = row.hash && (row.hash->isEmpty() ? entry.isEmpty() : CheckPassword(entry, *row.hash));
    // The outcome is passed to the turn before the answer is added.
    turn.End(match);
    call.addResultSet(PasswordCheckResult(match, false));
}

// Whether a shop database keeps the password triggers of an older program,
// which left a text shaped like a hash as written.
bool KeepsHashShapedPasswords(SqlConnection &db)
{
    // Both counts come from one row of sqlite_schema. The second count matches only the trigger
    // whose SQL contains the IS NOT OLD.PASSWORD test.
    const ResultSet found = db.query(QStringLiteral(
        "select (select count(*) from sqlite_schema where type='table' and name='T_L_CLIENT'), "
        "(select count(*) from sqlite_schema where type='trigger' and name='T_L_CLIENT_PASSWORD_CHANGED' "
        "and sql like '%IS NOT OLD.PASSWORD%')"));
    const QVariantList counts = found.rows.value(0);
    // The step runs only when T_L_CLIENT exists and that trigger does not. A database without the
    // table is left alone.
    return counts.value(0).toInt() == 1 && counts.value(1).toInt() != 1;
}

void HashEveryNewPassword(SqlConnection &db)
{
    // Both old triggers are dropped before the schema script runs.
    db.executeNative(QStringLiteral("DROP TRIGGER IF EXISTS T_L_CLIENT_PASSWORD_NEW; "
                                    "DROP TRIGGER IF EXISTS T_L_CLIENT_PASSWORD_CHANGED;"));
    db.executeNative(QString::fromUtf8(MemberPasswordScripts::kSchema));
}

}   // namespace

std::optional<QString> MemberRefusal(RoutineCall &call, const QString &member, const QString &businessCode)
{
    // Unlike PRO_CHECKCARDID's empty result, an unknown member here is told apart from an accepted
    // one: nullopt against an empty string.
    const std::optional<Member> found = MemberById(call, member);
    if (!found)
        return std::nullopt;
    return Refusal(*found, businessCode);
}

void RegisterMemberRoutines(RoutineSet &routines)
{
    routines.addProcedure(QStringLiteral("PRO_CHECKCARD"),
                          {{QStringLiteral("@CODE"), QStringLiteral("NVARCHAR(50)")},
                           {QStringLiteral("@MODALTYPE"), QStringLiteral("NVARCHAR(50)")}},
                          CheckCard);
    routines.addProcedure(QStringLiteral("PRO_CHECKCARDID"),
                          {{QStringLiteral("@ID"), QStringLiteral("NVARCHAR(50)")},
                           {QStringLiteral("@MODALTYPE"), QStringLiteral("NVARCHAR(50)")}},
                          CheckCardId);
    routines.addProcedure(QStringLiteral("PRO_CHECKCLIENTPASS"),
                          {{QStringLiteral("@ID"), QStringLiteral("NVARCHAR(50)")},
                           {QStringLiteral("@PASSWORD"), QStringLiteral("NVARCHAR(50)")}},
                          CheckClientPassword);
    // The test and the action are registered as one pair.
    routines.addOpeningStep({KeepsHashShapedPasswords, HashEveryNewPassword});
}
