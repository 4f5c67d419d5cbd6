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
    if (MainConn)
        return;
    MainConn = new DBConnection;
    MainConn->DriverName = QStringLiteral("DataSnap");
    WorkDB = NewSharedDBPkg();
    AuxDB = NewSharedDBPkg();
    ComboDB = NewSharedDBPkg();
    ModDictDB = NewSharedDBPkg();
}
