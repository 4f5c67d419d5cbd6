#include "database/MemberImportRoutines.h"

#include "database/ConsumptionRoutines.h"
#include "platform/dataset/Currency.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"

namespace {

QString ExactArg(RoutineCall &call, const char *name)
{
    Currency amount;
    if (!Currency::Parse(call.text(QLatin1String(name)).trimmed(), amount))
        call.refuse(ConsumptionText::NotANumber);
    return amount.ToText();
}

void ImportClientAmt(RoutineCall &call)
{
    const QString member = call.text(QStringLiteral("@T_L_CLIENT_ID"));
    if (member == QLatin1String("-1"))
        call.refuse(MemberImportText::NotNew);
    const qint64 written = call.connection()
                               .execute(QStringLiteral("update T_L_CLIENT set AMT=:amt, JF=:jf where ID=:id "
                                                       "and isnull(AMT,0)=0 and isnull(JF,0)=0"),
                                        {{QStringLiteral("amt"), ExactArg(call, "@AMT")},
                                         {QStringLiteral("jf"), ExactArg(call, "@JF")},
                                         {QStringLiteral("id"), member}})
                               .rowsAffected;
    if (written != 1)
        call.refuse(MemberImportText::NotNew);
}

}   // namespace

void RegisterMemberImportRoutines(RoutineSet &routines)
{
    routines.addProcedure(QStringLiteral("PRO_IMPORTCLIENTAMT"),
                          {{QStringLiteral("@T_L_CLIENT_ID"), QStringLiteral("NVARCHAR(50)")},
                           {QStringLiteral("@AMT"), QStringLiteral("MONEY")},
                           {QStringLiteral("@JF"), QStringLiteral("MONEY")}},
                          ImportClientAmt);
}
