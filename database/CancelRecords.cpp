/*
 * Writes the cancel record of a bill that a cancel routine removes, and supplies the two trailing
 * parameters every cancel routine declares (operator and reason). RecordCancelledBill then reads
 * those two parameters from the call.
 */
#include "database/CancelRecords.h"

#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

void RecordCancelledBill(RoutineCall &call, const CancelledBill &bill)
{
    // A member that trims to empty is stored as NULL rather than as blank text. The reason is cut
    // to 500 characters, the width its parameter declares.
    const QString member = bill.member.trimmed();
    call.connection().execute(
        QStringLiteral("insert into T_L_CANCELBILL(KIND, BILLID, BILLCODE, T_L_CLIENT_ID, T_L_SHOP_ID, AMT, "
                       "CREATEUSER, CREATEDATE, REMARK) values(:kind, :bill, :code, :member, :shop, :amt, :user, "
                       "getdate(), :remark)"),
        {{QStringLiteral("kind"), bill.kind},
         {QStringLiteral("bill"), bill.billId},
         {QStringLiteral("code"), bill.billCode},
         {QStringLiteral("member"), member.isEmpty() ? QVariant() : QVariant(member)},
         {QStringLiteral("shop"), bill.shop},
         {QStringLiteral("amt"), bill.amount.ToText()},
         {QStringLiteral("user"), call.text(QStringLiteral("@USERID"))},
         {QStringLiteral("remark"), call.text(QStringLiteral("@REMARK")).left(500)}});
}

QList<RoutineParameter> CancelRecordParameters()
{
    // Both parameters are text and have an empty default.
    return {{QStringLiteral("@USERID"), QStringLiteral("NVARCHAR(50)"), true, QString()},
            {QStringLiteral("@REMARK"), QStringLiteral("NVARCHAR(500)"), true, QString()}};
}
