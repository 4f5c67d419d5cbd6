#include "core/login/OperatorSql.h"

#include "core/data/OperatorLogin.h"
#include "core/data/Utils.h"

QString GrantedShopsQuery(const QString &employId)
{
    return QStringLiteral("select * from T_L_SHOP_PRI where T_L_EMPLOY_ID=") + QuotedStr(employId);
}

QString OtherShopsQuery(const QString &employId)
{
    return QStringLiteral("select * from T_L_SHOP WHERE ID NOT IN(SELECT T_L_SHOP_ID FROM T_L_EMPLOY WHERE ID=")
           + QuotedStr(employId) + QLatin1Char(')');
}

QString GrantShopsBatch(const QString &employId, const QStringList &shopIds)
{
    const QString quotedId = QuotedStr(employId);
    QString batch = QStringLiteral("delete from T_L_SHOP_PRI where T_L_EMPLOY_ID=") + quotedId;
    for (const QString &shopId : shopIds)
        batch += QStringLiteral(" insert into T_L_SHOP_PRI(T_L_SHOP_ID, T_L_EMPLOY_ID) values (") + QuotedStr(shopId)
                 + QLatin1Char(',') + quotedId + QLatin1Char(')');
    return batch;
}

QString PasswordOwnersQuery(const QStringList &employeeIds, const QString &typedPassword)
{
    QStringList quoted;
    for (const QString &id : employeeIds)
        quoted << QuotedStr(id);
    return QStringLiteral("select ID from T_L_EMPLOY where ID in (") + quoted.join(QLatin1Char(','))
           + QStringLiteral(") and ") + PasswordMatchesSql(typedPassword);
}

QString PasswordChangeSql(const QString &employId, const QString &newPassword)
{
    return QStringLiteral("update T_L_EMPLOY set [PASSWORD]=") + PasswordHashSql(newPassword)
           + QStringLiteral(" where ID=") + QuotedStr(employId);
}

QString PrivilegeTreeQuery(const QString &userId)
{
    return QStringLiteral("select B.USERID,A.*,CASE(ISNULL(B.ID,'')) WHEN '' THEN 0 ELSE 1 END AS SEL "
                          "from T_L_PRI A LEFT JOIN T_L_USERPRI B ON A.PRI=B.PRI AND B.USERID=")
           + QuotedStr(userId) + QStringLiteral(" ORDER BY A.CODE,A.SEQ");
}

QString GrantPrivilegeSql(const QString &recordId, const QString &userId, const QString &privilege)
{
    return QStringLiteral("insert into T_L_USERPRI(ID,USERID,PRI) VALUES(") + QuotedStr(recordId) + QLatin1Char(',')
           + QuotedStr(userId) + QLatin1Char(',') + QuotedStr(privilege) + QLatin1Char(')');
}

QString RevokePrivilegeSql(const QString &userId, const QString &privilege)
{
    return QStringLiteral("delete from T_L_USERPRI where USERID=") + QuotedStr(userId) + QStringLiteral(" AND PRI=")
           + QuotedStr(privilege);
}

QString CloudLoginLogSql(const QString &ip, const QString &computerName, const QString &dbType,
                         const QString &account)
{
    return QStringLiteral("insert into [PV_YUNINFO].DBO.T_L_LOG(IP,COMPNAME,DBTYPE,ACCOUNTID,REMARK) VALUES (")
           + QuotedStr(ip) + QLatin1Char(',') + QuotedStr(computerName) + QLatin1Char(',') + QuotedStr(dbType)
           + QLatin1Char(',') + QuotedStr(account) + QStringLiteral(",'登陆会员云端')");
}
