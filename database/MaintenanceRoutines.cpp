#include "database/MaintenanceRoutines.h"

#include "platform/base/SystemRows.h"
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlNames.h"

namespace {

// Without an argument every category but the settings goes; with 1 the
// master data stays. Documents go first, so no bill outlives its member.
QStringList ClearedCategories(const QVariant &argument)
{
    QStringList categories{QStringLiteral("DOCUMENTS"), QStringLiteral("MEMBERS")};
    if (argument.isNull() || argument.toInt() != 1)
        categories << QStringLiteral("MASTER");
    return categories;
}

// Empties one listed table but its system rows (those of its key that
// IsSystemRowId names, which the database keeps); its names come from
// T_DD_CLEARDATA and must be plain names, so they cannot carry SQL.
void ClearTable(RoutineCall &call, const QString &table, const QString &systemKey)
{
    if (!IsPlainName(table) || (!systemKey.isEmpty() && !IsPlainName(systemKey)))
        call.refuse(QStringLiteral("T_DD_CLEARDATA holds a name that is not a table or column name: %1").arg(table));
    const QString statement = QStringLiteral("delete from [%1]").arg(table);
    if (systemKey.isEmpty())
        call.connection().execute(statement);
    else
        call.connection().executeNative(statement
                                        + QStringLiteral(" where not ifnull(%1, 0)")
                                              .arg(SystemRowIdSql(QLatin1Char('[') + systemKey + QLatin1Char(']'))));
}

void ClearData(RoutineCall &call)
{
    SqlConnection &db = call.connection();
    for (const QString &category : ClearedCategories(call.arg(QStringLiteral("@TYPE")))) {
        const ResultSet tables = db.query(
            QStringLiteral("select TABLENAME, SYSKEY from T_DD_CLEARDATA where CATEGORY=:c order by TABLENAME"),
            {{QStringLiteral("c"), category}});
        for (const QVariantList &row : tables.rows)
            ClearTable(call, row.value(0).toString(), row.value(1).toString());
    }
}

}   // namespace

void RegisterMaintenanceRoutines(RoutineSet &routines)
{
    routines.addProcedure(QStringLiteral("PRO_CLEARDATA"),
                          {{QStringLiteral("@TYPE"), QStringLiteral("INT"), true, QVariant()}}, ClearData);
}
