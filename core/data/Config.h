#pragma once
#include <QString>

// One key of an ini file in the program folder, or the default when missing.
QString ReadIniString(const QString &fileName, const QString &section, const QString &ident,
                      const QString &defaultValue);
// Writes one key of an ini file in the program folder; false when the file
// cannot be written.
bool WriteIniString(const QString &fileName, const QString &section, const QString &ident, const QString &value);

// Reads Config.ini of the program folder into AppInfo (DBUserName,
// DBPassword, CorpName, WebAddr, ProductName, Link, SkinName, bAccess,
// bSingle, bYun, ServerIP); missing keys take their defaults. A file that is
// there but damaged is named to the operator and gives the defaults of a
// missing file (network mode at 127.0.0.1); it is left as it is.
void LoadConfig();
