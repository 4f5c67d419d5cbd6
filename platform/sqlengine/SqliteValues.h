#pragma once
// Internal to the engine: moving values between QVariant and SQLite.
#include <QVariant>

#include <sqlite3.h>

QVariant ValueFromSqlite(sqlite3_value *value);
QVariant ColumnFromSqlite(sqlite3_stmt *statement, int column);
void ResultToSqlite(sqlite3_context *context, const QVariant &value);
int BindToSqlite(sqlite3_stmt *statement, int index, const QVariant &value);
