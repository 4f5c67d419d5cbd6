#pragma once
#include "platform/base/Pkg.h"

#include <QString>

// The process-wide packages: arguments and results between forms,
// configuration and login values, and the account options.
extern Pkg Param;
extern Pkg AppInfo;
extern Pkg AccOpt;

// Typed reads of the AppInfo keys tested most; the keys keep their texts.
bool IsStandalone();   // bSingle = 1
bool IsCloud();   // bYun = 1
QString CurrentOperatorId();   // UserID ("-1": the administrator)
QString CurrentOperatorCode();   // CODE, as typed at the login

// The text of the last failed data call.
extern QString LastErrMsg;

// The standard message after a failed read (shown with the caption "错误").
inline const QString MSG_READFAIL = QStringLiteral("数据读取失败，请联系管理员！");

class DBConnection;
class DBPkg;

// The one connection and the shared data-access objects: ad-hoc queries,
// the operation log and keep-alive, combo boxes, the module dictionary.
extern DBConnection *MainConn;
extern DBPkg *WorkDB;
extern DBPkg *AuxDB;
extern DBPkg *ComboDB;
extern DBPkg *ModDictDB;

// Makes the connection and the shared data-access objects, once; they live
// until the process ends. Writes no key into any package.
void CreateGlobals();
