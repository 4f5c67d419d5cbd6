#pragma once
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/SqlServer.h"

#include <QString>

// The shop database: its tables and views (schema/*.sql, views/*.sql), its first
// rows (seed/*.sql) and its procedures and functions written in C++.
namespace ShopDatabase {

inline constexpr const char *kName = "PV_TESSVIK";
// The file the standalone connect attaches from the Data folder.
inline constexpr const char *kShippedFile = "PV_TESSVIK.mdf";

// Registers the procedures and functions under the database name. Call once
// at start-up, before the first connection.
void RegisterRoutines(RoutineCatalog &catalog = RoutineCatalog::global(), const QString &databaseName = kName);

// Makes a new database "<databaseName>.mdf" in the server's data folder
// from the text files of sourceFolder (the database/ folder of the source
// tree) and attaches it. Raises SqlError on any failure.
void Build(const SqlServer &server, const QString &sourceFolder, const QString &databaseName = kName);

// Copies a built database file into the data folder as the shipped file,
// writable, and attaches it; false when the file cannot be copied.
bool AttachCopy(const QString &databaseFile, const QString &dataFolder);

}   // namespace ShopDatabase
