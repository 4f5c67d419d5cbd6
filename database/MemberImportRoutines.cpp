#include "database/MemberImportRoutines.h"

#include "database/ConsumptionRoutines.h"
#include "database/OpeningBalanceRoutines.h"
#include "database/kit/Kit.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

using namespace Procedure;

namespace {

// The member is the row the connection's last insert made (the import's own
// insert just before the call), the newest member, and holds nothing yet.
bool JustImported(RoutineCall &call, const QString &member)
{
    SqlConnection &db = call.connection();
    const ResultSet row = db.query(
        QStringLiteral("select ID, %1, %2 from T_L_CLIENT where rowid=:row and rowid=(select max(rowid) from "
                       "T_L_CLIENT)")
            .arg(StoredNumber(QStringLiteral("AMT")), StoredNumber(QStringLiteral("JF"))),
        {{QStringLiteral("row"), db.lastInsertRowId()}});
    return member != QLatin1String("-1") && !row.rows.isEmpty()
           && row.rows.first().value(0).toString().compare(member, Qt::CaseInsensitive) == 0
           && StoredOrZero(row.rows.first().value(1)) == Currency()
           && StoredOrZero(row.rows.first().value(2)) == Currency();
}

void ImportClientAmt(RoutineCall &call)
{
    const QString member = call.text(QStringLiteral("@T_L_CLIENT_ID"));
    const Currency amount = MoneyArg(call, "@AMT");
    const qint64 points = WholeArg(call, "@JF");
    if (!JustImported(call, member))
        call.refuse(MemberImportText::NotNew);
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
}
