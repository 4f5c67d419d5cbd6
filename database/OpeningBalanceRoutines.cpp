#include "database/OpeningBalanceRoutines.h"

#include "database/ConsumptionRoutines.h"
#include "platform/dataset/Currency.h"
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
        QStringLiteral("select isnull(%1,0) from T_L_CLIENT where ID=:id").arg(QLatin1String(countedColumn)), id);
    if (counted.rows.isEmpty())
        call.refuse(ConsumptionText::UnknownMember);
    const ResultSet now = db.query(
        QStringLiteral("select %1 from %2 where T_L_CLIENT_ID=:id").arg(QLatin1String(column), QLatin1String(table)),
        id);
    return {now.rows.value(0).value(0), counted.rows.first().value(0)};
}

// The counted opening written back only while it is still the one read, so
// two resets at once cannot both count the same difference.
void RecordCounted(RoutineCall &call, const QString &member, const char *column, const QVariant &old,
                   const QVariant &now)
{
    const qint64 written = call.connection()
                               .execute(
                                   QStringLiteral("update T_L_CLIENT set %1=:now where ID=:id and isnull(%1,0)=:old")
                                       .arg(QLatin1String(column)),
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
    const Currency now = Currency::FromDouble(opening.now.toDouble());
    const Currency change = now - Currency::FromDouble(opening.counted.toDouble());
    if (change == Currency())
        return;
    // Raising never overdraws; only a lowering may leave too little.
    ChangeMemberBalance(call, member, change, change > Currency());
    RecordCounted(call, member, "STARTAMT", opening.counted, now.ToText());
}

void ResetJF(RoutineCall &call)
{
    const QString member = MemberArg(call);
    const Opening opening = ReadOpening(call, member, "T_L_STARTJF", "JF", "STARTJF");
    const qint64 now = qRound64(opening.now.toDouble());
    const qint64 change = now - qRound64(opening.counted.toDouble());
    if (change == 0)
        return;
    ChangeMemberPoints(
        call, {member, change, kOpeningPointsType, QUuid::createUuid().toString(QUuid::WithoutBraces), member});
    RecordCounted(call, member, "STARTJF", opening.counted, now);
}

}   // namespace

void RegisterOpeningBalanceRoutines(RoutineSet &routines)
{
    const QList<RoutineParameter> member{{QStringLiteral("@T_L_CLIENT_ID"), QStringLiteral("NVARCHAR(50)")}};
    routines.addProcedure(QStringLiteral("PRO_RESETAMT"), member, ResetAmt);
    routines.addProcedure(QStringLiteral("PRO_RESETJF"), member, ResetJF);
}
