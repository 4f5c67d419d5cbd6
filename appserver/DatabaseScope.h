#pragma once
#include <QString>

// A session of the application server reaches only its own database. The
// name of another database that a statement names: the first part of a
// dotted name of three or more parts ("db.dbo.T", "db..T", "db.dbo.T.col")
// or the database of a USE; empty when it names none. Raises SqlError for
// text the engine could not read either.
QString OtherDatabaseNamed(const QString &sql, const QString &ownDatabase);

// Whether a statement names the server's catalogue of databases
// (sysdatabases) or attaches one (sp_attach_db), with or without a database
// in front. Raises SqlError as OtherDatabaseNamed does.
bool NamesServerCatalogue(const QString &sql);

// Whether a statement names SQLite's own tables (sqlite_master, ...) or its
// pragma functions (pragma_database_list, ...): the engine behind the T-SQL
// front is not served. Raises SqlError as OtherDatabaseNamed does.
bool NamesEngineInternals(const QString &sql);
