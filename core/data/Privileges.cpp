/*
 * Answers privilege tests with up to two queries on WorkDB. QueryHasRows reduces each query to
 * whether any row came back, and any failed query refuses rather than grants.
 */
#include "core/data/Privileges.h"

#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/base/LogFile.h"
#include "platform/base/SqlLiteral.h"
#include "platform/base/SystemRows.h"

namespace {

// Runs a query through WorkDB; false (logged) when it fails.
bool QueryHasRows(const QString &sql, bool &hasRows)
{
    QString error;
    // A null WorkDB, before CreateGlobals has run, is handled like a failed query.
    if (!WorkDB || !WorkDB->DBSQL(sql, error)) {
        LogDataError(QStringLiteral("权限检查失败：") + error);
        return false;
    }
    hasRows = WorkDB->IsNotNull();
    return true;
}

}

bool HasPrivilege(const QString &userId, const QString &code)
{
    if (HoldsEveryPrivilege(userId))
        return true;
    bool listed = false;
    if (!QueryHasRows(QStringLiteral("select * from T_L_PRI where PRI=") + QuotedStr(code), listed))
        return false;
    // A code with no T_L_PRI row guards nothing, so any operator passes without the second query.
    if (!listed)
        return true;
    bool granted = false;
    if (!QueryHasRows(QStringLiteral("select * from T_L_USERPRI where USERID=") + QuotedStr(userId)
                          + QStringLiteral(" and PRI=") + QuotedStr(code),
                      granted))
        return false;
    return granted;
}
