/*
 * Builds the SQL text for a user's saved searches in T_L_SUPERFIND: the list by creator, the
 * insert and the delete by ID, with each value passed through QuotedStr.
 */
#include "members/SavedSearches.h"

#include "platform/base/SqlLiteral.h"

QString SavedSearchesSql(const QString &userId)
{
    return QStringLiteral("select * from T_L_SUPERFIND where CREATEUSER=") + QuotedStr(userId);
}

QString InsertSavedSearchSql(const QString &id, const QString &name, const QString &criteriaText, const QString &userId)
{
    // CREATEDATE comes from GETDATE on the database server, not from the client's clock.
    return QStringLiteral("insert into T_L_SUPERFIND(ID,NAME,QUERYSQL,CREATEUSER,CREATEDATE) VALUES(") + QuotedStr(id)
           + QLatin1Char(',') + QuotedStr(name) + QLatin1Char(',') + QuotedStr(criteriaText) + QLatin1Char(',')
           + QuotedStr(userId) + QStringLiteral(",GETDATE())");
}

QString DeleteSavedSearchSql(const QString &id)
{
    return QStringLiteral("delete from T_L_SUPERFIND where ID=") + QuotedStr(id);
}
