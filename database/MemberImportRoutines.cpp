/*
 * Writes the stored value and points that an import read for a member, and writes them as that
 * member's opening balances. ImportClientAmt first parses the amount and the points. It then
 * refuses unless JustImported confirms the member row came from this call's own batch and holds
 * nothing yet. Only then does it hand the member, shop and operator to OpenImportedBalances.
 * Registration passes T_L_CLIENT to setBatchInsertTables, which is the table JustImported asks
 * insertedInBatch about.
 */
#include "database/MemberImportRoutines.h"

#include "database/ConsumptionRoutines.h"
#include "database/OpeningBalanceRoutines.h"
#include "database/kit/Kit.h"
#include "platform/base/SystemRows.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

using namespace Procedure;

namespace {

// The member is a row a statement of the call's own batch inserted (the
// import's insert before the call), and holds nothing yet.
bool JustImported(RoutineCall &call, const QString &member)
{
    SqlConnection &db = call.connection();
    // The rowid is read so that the batch can be asked about this exact row. AMT and JF are read
    // through StoredNumber, as the balance columns are elsewhere.
    const ResultSet row = db.query(QStringLiteral("select rowid, %1, %2 from T_L_CLIENT where ID=:id")
                                       .arg(StoredNumber(QStringLiteral("AMT")), StoredNumber(QStringLiteral("JF"))),
                                   {{QStringLiteral("id"), member}});
    // All four must hold: the member is not the walk-in member, exactly one row has the ID, that
    // row was inserted in this batch, and both AMT and JF are zero.
    return member != kWalkInMemberId && row.rows.size() == 1
           && db.insertedInBatch(QStringLiteral("T_L_CLIENT"), row.rows.first().value(0).toLongLong())
           && StoredOrZero(row.rows.first().value(1)) == Currency()
           && StoredOrZero(row.rows.first().value(2)) == Currency();
}

void ImportClientAmt(RoutineCall &call)
{
    const QString member = call.text(QStringLiteral("@T_L_CLIENT_ID"));
    const Currency amount = MoneyArg(call, "@AMT");
    const qint64 points = WholeArg(call, "@JF");
    // The arguments are parsed before this check, so a malformed amount or points value is refused
    // even for a member that would pass.
    if (!JustImported(call, member))
        call.refuse(MemberImportText::NotNew);
    // The shop and operator default to empty strings when the import leaves them out.
    OpenImportedBalances(call,
                         {member, call.text(QStringLiteral("@T_L_SHOP_ID")), call.text(QStringLiteral("@USERID"))},
                         amount, points);
}

}   // namespace

void RegisterMemberImportRoutines(RoutineSet &routines)
{
    routines.addProcedure(QStringLiteral("PRO_IMPORTCLIENTAMT"),
                          {{QStringLiteral("@T_L_CLIENT_ID"), QStringLiteral("NVARCHAR(50)")},
                           {QStringLiteral("@AMT"), QStringLiteral("MONEY")},
                           {QStringLiteral("@JF"), QStringLiteral("MONEY")},
                           {QStringLiteral("@T_L_SHOP_ID"), QStringLiteral("NVARCHAR(50)"), true, QString()},
                           {QStringLiteral("@USERID"), QStringLiteral("NVARCHAR(50)"), true, QString()}},
                          ImportClientAmt);
    routines.setBatchInsertTables({QStringLiteral("T_L_CLIENT")});
}
