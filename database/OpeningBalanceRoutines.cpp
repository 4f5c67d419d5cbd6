#include "database/OpeningBalanceRoutines.h"

#include "database/ConsumptionRoutines.h"
#include "database/kit/Kit.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

#include <QUuid>

using namespace Procedure;

namespace {

const QString kOpeningPointsType = QStringLiteral("期初积分");

QString MemberArg(RoutineCall &call)
{
    const QString member = call.text(QStringLiteral("@T_L_CLIENT_ID"));
    if (member == QLatin1String("-1"))
        call.refuse(OpeningText::WalkIn);
    return member;
}

// The opening now (0 without a row) and the opening counted as stored.
struct Opening {
    QVariant now;
    QVariant counted;
};

Opening ReadOpening(RoutineCall &call, const QString &member, const char *table, const char *column,
                    const char *countedColumn)
{
    SqlConnection &db = call.connection();
    const QVariantMap id{{QStringLiteral("id"), member}};
    const ResultSet counted = db.query(
        QStringLiteral("select %1 from T_L_CLIENT where ID=:id").arg(StoredNumber(QLatin1String(countedColumn))), id);
    if (counted.rows.isEmpty())
        call.refuse(ConsumptionText::UnknownMember);
    const ResultSet now = db.query(QStringLiteral("select %1 from %2 where T_L_CLIENT_ID=:id")
                                       .arg(StoredNumber(QLatin1String(column)), QLatin1String(table)),
                                   id);
    return {now.rows.value(0).value(0), counted.rows.first().value(0)};
}

// The counted opening written back only while it is still the one read, so
// two resets at once cannot both count the same difference.
void RecordCounted(RoutineCall &call, const QString &member, const char *column, const QVariant &old,
                   const QVariant &now)
{
    const qint64 written = call.connection()
                               .execute(QStringLiteral("update T_L_CLIENT set %1=:now where ID=:id and %2=:old")
                                            .arg(QLatin1String(column), StoredNumber(QLatin1String(column))),
                                        {{QStringLiteral("now"), now},
                                         {QStringLiteral("id"), member},
                                         {QStringLiteral("old"), old}})
                               .rowsAffected;
    if (written != 1)
        call.refuse(ConsumptionText::MemberChanged);
}

void ResetAmt(RoutineCall &call)
{
    const QString member = MemberArg(call);
    const Opening opening = ReadOpening(call, member, "T_L_STARTAMT", "AMT", "STARTAMT");
    const Currency now = StoredOrZero(opening.now);
    const Currency change = now - StoredOrZero(opening.counted);
    if (change == Currency())
        return;
    // Raising never overdraws; only a lowering may leave too little.
    ChangeMemberBalance(call, member, change, change > Currency());
    RecordCounted(call, member, "STARTAMT", opening.counted, now.ToText());
}

QString KnownMemberArg(RoutineCall &call)
{
    const QString member = MemberArg(call);
    if (call.connection()
            .query(QStringLiteral("select 1 from T_L_CLIENT where ID=:id"), {{QStringLiteral("id"), member}})
            .rows.isEmpty())
        call.refuse(ConsumptionText::UnknownMember);
    return member;
}

// The opening amount is written by these two alone: a session's statements
// may not write T_L_STARTAMT on the application server.
void SaveStartAmt(RoutineCall &call)
{
    const QString member = KnownMemberArg(call);
    const QVariantMap values{{QStringLiteral("id"), member}, {QStringLiteral("amt"), MoneyArg(call, "@AMT").ToText()}};
    SqlConnection &db = call.connection();
    // The member's row keeps its ID when it exists.
    if (db.execute(QStringLiteral("update T_L_STARTAMT set AMT=:amt where T_L_CLIENT_ID=:id"), values).rowsAffected
        == 0)
        db.execute(QStringLiteral("insert into T_L_STARTAMT(ID, T_L_CLIENT_ID, AMT) values(newid(), :id, :amt)"),
                   values);
}

// The editor's 0: the member has no opening amount.
void ClearStartAmt(RoutineCall &call)
{
    call.connection().execute(QStringLiteral("delete from T_L_STARTAMT where T_L_CLIENT_ID=:id"),
                              {{QStringLiteral("id"), KnownMemberArg(call)}});
}

// The list's delete: the row whatever member it names, one long gone too.
void DeleteStartAmt(RoutineCall &call)
{
    call.connection().execute(QStringLiteral("delete from T_L_STARTAMT where ID=:id"),
                              {{QStringLiteral("id"), call.text(QStringLiteral("@ID"))}});
}

void ResetJF(RoutineCall &call)
{
    const QString member = MemberArg(call);
    const Opening opening = ReadOpening(call, member, "T_L_STARTJF", "JF", "STARTJF");
    const qint64 now = StoredOrZero(opening.now).ToWhole(Rounding::HalfEven);
    const qint64 change = now - StoredOrZero(opening.counted).ToWhole(Rounding::HalfEven);
    if (change == 0)
        return;
    ChangeMemberPoints(
        call, {member, change, kOpeningPointsType, QUuid::createUuid().toString(QUuid::WithoutBraces), member});
    RecordCounted(call, member, "STARTJF", opening.counted, now);
}

}   // namespace

void RegisterOpeningBalanceRoutines(RoutineSet &routines)
{
    Register(routines, kResetAmt, ResetAmt);
    Register(routines, kResetJf, ResetJF);
    Register(routines, kSaveStartAmt, SaveStartAmt);
    Register(routines, kClearStartAmt, ClearStartAmt);
    Register(routines, kDeleteStartAmt, DeleteStartAmt);
}
