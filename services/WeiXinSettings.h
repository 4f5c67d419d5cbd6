#pragma once
#include <QString>

// The WeChat official-account settings of the cloud account, kept in its row
// of PV_YUNINFO.dbo.T_L_DBINFO for the WeChat portal.
struct WeiXinSettings {
    QString levelKey;
    QString appId;
    QString secret;   // empty: the stored secret stays
    QString token;
    QString url;
    bool allowRegister = false;
    bool codeBind = false;
    QString shop;   // the shop's name as shown
    QString phone;
    QString address;
    QString pri;
    QString contactUs;
    QString aboutUs;
};

QString WeiXinAccountQuery(const QString &account);
// The levels a new member may get: those not stopped, where levels can be stopped.
QString WeiXinLevelsQuery();
// AccOpt WeiXinPortalURL + "/Index.php?account=" + the account.
QString WeiXinPortalUrl(const QString &account);
// AccOpt WeiXinToken.
QString WeiXinDefaultToken();
// The update of the account's row; TOKEN emptied, LASTTOKENUPDATE now.
QString WeiXinSaveSql(const WeiXinSettings &settings, const QString &account);
// Runs the update through WorkDB; true only when the account's row is
// there to take it, otherwise false with the reason.
bool SaveWeiXinSettings(const WeiXinSettings &settings, const QString &account, QString &errorText);

inline const QString kWeiXinNoAccount = QStringLiteral("未找到云端账号的微信设置，保存失败！");
