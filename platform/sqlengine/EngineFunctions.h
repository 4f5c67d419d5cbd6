#pragma once
// Internal to the engine: the T-SQL functions SQLite lacks, registered on
// every connection (GETDATE, NEWID, LEN, YEAR, MONTH, DAY, CHARINDEX,
// PWDENCRYPT, PWDCOMPARE, and the tsql_* targets of the translator).
#include <sqlite3.h>

void RegisterEngineFunctions(sqlite3 *db);

// Bring a date text in any date form to the stored DATETIME form
// (DateText.h), for the DATETIME column triggers.
inline constexpr const char *kStoredDateTimeFunction = "tsql_stored_datetime";
