/*
 * Holds the process-wide packages and the shared database objects. CreateGlobals makes one
 * DBConnection and four DBPkg objects that all use it. The small readers below answer from AppInfo
 * by key, so they reflect whatever the login stored there.
 */
#include "core/data/Globals.h"

#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"

Pkg Param;
Pkg AppInfo;
Pkg AccOpt;
QString LastErrMsg;

DBConnection *MainConn = nullptr;
DBPkg *WorkDB = nullptr;
DBPkg *AuxDB = nullptr;
DBPkg *ComboDB = nullptr;
DBPkg *ModDictDB = nullptr;

namespace {

DBPkg *NewSharedDBPkg()
{
    auto *pkg = new DBPkg;
    pkg->SetConn(MainConn);
    return pkg;
}

}

void CreateGlobals()
{
    // A repeated call returns here, so the objects are made once and the pointers are never
    // replaced.
    if (MainConn)
        return;
    MainConn = new DBConnection;
    MainConn->DriverName = QStringLiteral("DataSnap");
    // NewSharedDBPkg reads MainConn, so the connection has to be made before any of the four
    // objects.
    WorkDB = NewSharedDBPkg();
    AuxDB = NewSharedDBPkg();
    ComboDB = NewSharedDBPkg();
    ModDictDB = NewSharedDBPkg();
}

bool IsStandalone()
{
    return AppInfo.GetInteger(QStringLiteral("bSingle")) == 1;
}

bool IsCloud()
{
    return AppInfo.GetInteger(QStringLiteral("bYun")) == 1;
}

QString CurrentOperatorId()
{
    return AppInfo.GetString(QStringLiteral("UserID"));
}

QString CurrentOperatorCode()
{
    return AppInfo.GetString(QStringLiteral("CODE"));
}
