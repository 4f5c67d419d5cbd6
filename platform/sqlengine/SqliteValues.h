#pragma once
// Internal to the engine: moving values between QVariant and SQLite.
#include "platform/sqlengine/SqlTypes.h"

#include <QVariant>

#include <sqlite3.h>

// How long every handle of the engine waits on another connection's lock.
inline constexpr int kBusyTimeoutMs = 5000;

QVariant ValueFromSqlite(sqlite3_value *value);
QVariant ColumnFromSqlite(sqlite3_stmt *statement, int column);
void ResultToSqlite(sqlite3_context *context, const QVariant &value);
int BindToSqlite(sqlite3_stmt *statement, int index, const QVariant &value);
// The same without a copy: a text's or blob's bytes stay in `held`, which
// the caller keeps until the statement's bindings are cleared.
int BindToSqlite(sqlite3_stmt *statement, int index, const QVariant &value, QByteArray &held);

// The error of the last failed call on db, its kind read from SQLite's result
// code (otherwise when the code names no kind); context, when given, goes
// before the message.
SqlError SqliteError(sqlite3 *db, ErrorKind otherwise = ErrorKind::Failure, const QString &context = {});
