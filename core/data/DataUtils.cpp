/*
 * Writes operator log rows through AuxDB and probes the catalogue tables sysobjects and syscolumns
 * for an object or a column by name. Every name goes into the SQL only as a QuotedStr literal, and
 * each probe reduces its query to one yes or no.
 */
#include "core/data/DataUtils.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"

namespace {

bool HasRows(DBPkg *db, const QString &sql)
{
    QString error;
    // False for a null db, a failed query, or a result that IsNotNull rejects; the error text is
    // dropped, so a probe cannot tell a failure from an absent object.
    return db && db->DBSQL(sql, error) && db->IsNotNull();
}

QString ObjectQuery(const QString &objectName)
{
    return QStringLiteral("select 1 from [sysobjects] where name=") + QuotedStr(objectName);
}

}

void WriteOperLog(int logType, const QString &description)
{
    const QString sql = QStringLiteral(
                            "insert into T_L_LOG(ID,LOGTYPE,T_L_EMPLOY_ID,CREATEDATE,DESCRIPTION) VALUES(newid(),")
                        + QString::number(logType) + QLatin1Char(',') + QuotedStr(CurrentOperatorId())
                        + QStringLiteral(",getdate(),") + QuotedStr(description) + QLatin1Char(')');
    QString error;
    // With no AuxDB the error stays empty, so only the description is logged.
    if (!AuxDB || !AuxDB->doSQL(sql, error))
        LogDataError(QStringLiteral("操作日志写入失败：") + description
                     + (error.isEmpty() ? QString() : QStringLiteral(" ") + error));
}

bool ObjectExists(const QString &objectName)
{
    return HasRows(WorkDB, ObjectQuery(objectName));
}

bool ObjectExistsAux(const QString &objectName)
{
    return HasRows(AuxDB, ObjectQuery(objectName));
}

bool ColumnExists(const QString &tableName, const QString &columnName)
{
    return HasRows(WorkDB, QStringLiteral("select 1 from [syscolumns] where id=object_id(") + QuotedStr(tableName)
                               + QStringLiteral(") and name=") + QuotedStr(columnName));
}
