/*
 * Builds the SQL text for shop grants, password changes, privilege editing and the cloud login
 * log; nothing here runs a query. Every value goes through QuotedStr. Each list is joined with
 * commas into one quoted argument for the stored procedures.
 */
#include "core/login/OperatorSql.h"

#include "core/data/OperatorLogin.h"
#include "platform/base/SqlLiteral.h"

QString GrantedShopsQuery(const QString &employId)
{
    return QStringLiteral("select * from T_L_SHOP_PRI where T_L_EMPLOY_ID=") + QuotedStr(employId);
}

QString OtherShopsQuery(const QString &employId)
{
    return QStringLiteral("select * from T_L_SHOP WHERE ID NOT IN(SELECT T_L_SHOP_ID FROM T_L_EMPLOY WHERE ID=")
           + QuotedStr(employId) + QLatin1Char(')');
}

QString GrantShopsSql(const QString &employId, const QStringList &shopIds)
{
    // Example: the shop ids {"01","02"} are sent as the single quoted argument '01,02'.
    return QStringLiteral("exec PRO_SAVESHOPPRI ") + QuotedStr(employId) + QLatin1Char(',')
           + QuotedStr(shopIds.join(QLatin1Char(',')));
}

QString PasswordChangeSql(const QString &employId, const QString &newPassword,
                          const std::optional<QString> &oldPassword)
{
    // Both passwords go through FoldedPassword before quoting. Without an old password, the
    // unquoted literal NULL takes its place.
    return QStringLiteral("exec PRO_SETPASSWORD ") + QuotedStr(employId) + QLatin1Char(',')
           + (oldPassword ? QuotedStr(FoldedPassword(*oldPassword)) : QStringLiteral("NULL")) + QLatin1Char(',')
           + QuotedStr(FoldedPassword(newPassword));
}

QString PrivilegeTreeQuery(const QString &userId)
{
    // The LEFT JOIN keeps every privilege row. B.ID is null only where the user lacks the code,
    // and ISNULL with the CASE turns that into SEL 0.
    return QStringLiteral("select B.USERID,A.*,CASE(ISNULL(B.ID,'')) WHEN '' THEN 0 ELSE 1 END AS SEL "
                          "from T_L_PRI A LEFT JOIN T_L_USERPRI B ON A.PRI=B.PRI AND B.USERID=")
           + QuotedStr(userId) + QStringLiteral(" ORDER BY A.CODE,A.SEQ");
}

QString SavePrivilegesSql(const QString &userId, const QStringList &granted, const QStringList &revoked)
{
    return QStringLiteral("exec PRO_SAVEUSERPRI ") + QuotedStr(userId) + QLatin1Char(',')
           + QuotedStr(granted.join(QLatin1Char(','))) + QLatin1Char(',') + QuotedStr(revoked.join(QLatin1Char(',')));
}

QString CloudLoginLogSql(const QString &ip, const QString &computerName, const QString &dbType, const QString &account)
{
    // The REMARK column always gets the same fixed text.
    return QStringLiteral("insert into [PV_YUNINFO].DBO.T_L_LOG(IP,COMPNAME,DBTYPE,ACCOUNTID,REMARK) VALUES (")
           + QuotedStr(ip) + QLatin1Char(',') + QuotedStr(computerName) + QLatin1Char(',') + QuotedStr(dbType)
           + QLatin1Char(',') + QuotedStr(account) + QStringLiteral(",'登陆会员云端')");
}
