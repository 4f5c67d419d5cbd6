#pragma once
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlServer.h"

#include <QString>

// The cloud directory database (directory/schema/*.sql): each account's row
// in T_L_DBINFO naming its server and database, the login log T_L_LOG and
// the WeChat notice definitions that FUN_T_L_WEIXIN_MSG(account) gives.
namespace DirectoryDatabase {

inline constexpr const char *kName = "PV_YUNINFO";
inline constexpr const char *kShippedFile = "PV_YUNINFO.mdf";

void RegisterRoutines(RoutineCatalog &catalog = RoutineCatalog::global());

// Makes "PV_YUNINFO.mdf" in the server's data folder from the text files of
// sourceFolder (the database/ folder of the source tree) and attaches it.
// Raises SqlError on any failure.
void Build(const SqlServer &server, const QString &sourceFolder);

}   // namespace DirectoryDatabase
