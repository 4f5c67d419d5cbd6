/*
 * Builds the SQL text that reads and updates a cloud account's WeChat settings row in
 * PV_YUNINFO.dbo.T_L_DBINFO, and reads the portal address and default token from AccOpt.
 * SaveWeiXinSettings runs WeiXinAccountQuery first and the WeiXinSaveSql update only after it,
 * both on WorkDB, so the update runs only for an account whose row exists.
 */
#include "services/WeiXinSettings.h"

#include "core/data/DBPkg.h"
#include "core/data/DataUtils.h"
#include "core/data/Globals.h"
#include "platform/base/SqlLiteral.h"

QString WeiXinAccountQuery(const QString &account)
{
    return QStringLiteral("select * from PV_YUNINFO.dbo.T_L_DBINFO where CODE=") + QuotedStr(account);
}

QString WeiXinLevelsQuery()
{
    const QString levels = QStringLiteral("select ID,CODE,NAME from T_L_CLIENTLEVEL");
    // ISSTOP is filtered on only where the column exists, so the query stays valid on databases
    // whose level table lacks it.
    return ColumnExists(QStringLiteral("T_L_CLIENTLEVEL"), QStringLiteral("ISSTOP"))
               ? levels + QStringLiteral(" WHERE ISNULL(ISSTOP,0)=0")
               : levels;
}

QString WeiXinPortalUrl(const QString &account)
{
    QString host = AccOpt.GetString(QStringLiteral("WeiXinPortalURL")).trimmed();
    // Trailing slashes are dropped, so a host ending in "/" or "//" still gets exactly one slash
    // before Index.php.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QStringLiteral("/Index.php?account=") + account;
}

QString WeiXinDefaultToken()
{
    return AccOpt.GetString(QStringLiteral("WeiXinToken"));
}

QString WeiXinSaveSql(const WeiXinSettings &s, const QString &account)
{
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    // An empty secret leaves APPSERCET out of the SET list altogether, so the stored value is
    // untouched rather than blanked.
    const QString secret = s.secret.isEmpty() ? QString() : QStringLiteral(",APPSERCET=") + QuotedStr(s.secret);
    return QStringLiteral("update PV_YUNINFO.dbo.T_L_DBINFO set AppClientLevel=") + QuotedStr(s.levelKey)
           + QStringLiteral(",LASTTOKENUPDATE=getdate(),TOKEN=") + QuotedStr(QString()) + QStringLiteral(",APPID=")
           + QuotedStr(s.appId) + secret + QStringLiteral(",APPTOKEN=") + QuotedStr(s.token)
           + QStringLiteral(",APPURL=") + QuotedStr(s.url) + QStringLiteral(",APPAllowRegister=")
           + flag(s.allowRegister) + QStringLiteral(",AppCodeBind=") + flag(s.codeBind) + QStringLiteral(",WinXinShop=")
           + QuotedStr(s.shop) + QStringLiteral(",WeiXinPhone=") + QuotedStr(s.phone)
           + QStringLiteral(",WeiXinAddress=") + QuotedStr(s.address) + QStringLiteral(",WeiXinPri=") + QuotedStr(s.pri)
           + QStringLiteral(",WeiXinContactUs=") + QuotedStr(s.contactUs) + QStringLiteral(",WeiXinAboutUs=")
           + QuotedStr(s.aboutUs) + QStringLiteral(" where CODE=") + QuotedStr(account);
}

bool SaveWeiXinSettings(const WeiXinSettings &settings, const QString &account, QString &errorText)
{
    // The update itself does not tell whether it found the row: read it back.
    if (!WorkDB->DBSQL(WeiXinAccountQuery(account), errorText))
        return false;
    if (WorkDB->GetDS()->IsEmpty()) {
        errorText = kWeiXinNoAccount;
        return false;
    }
    return WorkDB->doSQL(WeiXinSaveSql(settings, account), errorText);
}
