#pragma once
#include <QString>

// Inserts one T_L_LOG row for the logged-in operator (type 1 login or
// switch, 2 exit or initialisation, 3 other operations); a failed insert is
// written to ErrorLog.txt.
void WriteOperLog(int logType, const QString &description);

// Schema probes. ObjectExists and ColumnExists run through WorkDB and so
// replace its result; ObjectExistsAux runs through AuxDB. A failed query
// gives false.
bool ObjectExists(const QString &objectName);
bool ObjectExistsAux(const QString &objectName);
bool ColumnExists(const QString &tableName, const QString &columnName);
