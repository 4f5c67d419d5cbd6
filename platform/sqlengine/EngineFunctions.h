#pragma once
// Internal to the engine: the T-SQL functions SQLite lacks, registered on
// every connection (GETDATE, NEWID, LEN, YEAR, MONTH, DAY, CHARINDEX,
// PWDENCRYPT, PWDCOMPARE, and the tsql_* targets of the translator).
#include <sqlite3.h>

void RegisterEngineFunctions(sqlite3 *db);

// Bring a date text to the stored DATETIME form (DateText.h): the first any
// date form (the DATETIME column triggers), the second only a date with a
// time part (a literal the translator finds in a comparison).
inline constexpr const char *kStoredDateTimeFunction = "tsql_stored_datetime";
inline constexpr const char *kComparedDateTimeFunction = "tsql_compared_datetime";
