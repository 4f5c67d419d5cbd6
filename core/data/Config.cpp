/*
 * Reads and writes keys of ini files in the program folder, and loads Config.ini into AppInfo.
 * Each helper builds an IniFile from the program-folder path for a single read or write.
 * LoadConfig reads everything through one IniFile and fills AppInfo with a fixed set of keys, each
 * with its default.
 */
#include "core/data/Config.h"

#include "core/data/Globals.h"

#include "platform/base/IniFile.h"
#include "platform/base/ProgramFolder.h"
#include "platform/base/UserNotice.h"

#include <QDir>

QString ReadIniString(const QString &fileName, const QString &section, const QString &ident,
                      const QString &defaultValue)
{
    // A new IniFile is built on every call, so each read sees the file as it is now.
    return IniFile(ProgramPath(fileName)).ReadString(section, ident, defaultValue);
}

bool WriteIniString(const QString &fileName, const QString &section, const QString &ident, const QString &value)
{
    return IniFile(ProgramPath(fileName)).WriteString(section, ident, value);
}

void LoadConfig()
{
    const QString path = ProgramPath(QStringLiteral("Config.ini"));
    const IniFile ini(path);
    // A damaged file gives the defaults of a missing one: the network login at
    // 127.0.0.1, so a till of a network shop never starts keeping a shop of its own.
    if (ini.IsDamaged())
        NotifyUser(NoticeKind::Warning,
                   QStringLiteral("配置文件“%1”已损坏，无法读取！\n程序将按默认设置（网络版，服务器 127.0.0.1）运行，"
                                  "该文件保持不变。")
                       .arg(QDir::toNativeSeparators(path)),
                   QStringLiteral("提示"));
    // Loading goes on after the warning with the same IniFile. A missing key gives the default
    // passed in, otherwise an empty string.
    const auto text = [&](const char *section, const char *key, const QString &defaultValue = QString()) {
        return ini.ReadString(QLatin1String(section), QLatin1String(key), defaultValue);
    };
    AppInfo.Insert(QStringLiteral("DBUserName"), text("DBLogin", "UserName", QStringLiteral("sa")));
    AppInfo.Insert(QStringLiteral("DBPassword"), text("DBLogin", "Password"));
    for (const char *key : {"CorpName", "WebAddr", "ProductName", "Link"})
        AppInfo.Insert(QLatin1String(key), text("Corp", key));
    AppInfo.Insert(QStringLiteral("SkinName"), text("Version", "SkinName"));
    // bAccess is stored as a bool, true only when the value is 1. bSingle and bYun keep the
    // integer read, 0 when missing.
    AppInfo.Insert(QStringLiteral("bAccess"),
                   ini.ReadInteger(QStringLiteral("Version"), QStringLiteral("bAccess"), 0) == 1);
    AppInfo.Insert(QStringLiteral("bSingle"), ini.ReadInteger(QStringLiteral("Version"), QStringLiteral("bSingle"), 0));
    AppInfo.Insert(QStringLiteral("bYun"), ini.ReadInteger(QStringLiteral("Version"), QStringLiteral("bYun"), 0));
    AppInfo.Insert(QStringLiteral("ServerIP"), text("Login", "ServerIP", QStringLiteral("127.0.0.1")));
}
