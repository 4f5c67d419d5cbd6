/*
 * Converts values both ways between QVariant and SQLite: it reads result columns and function
 * arguments, sets a function's result, binds statement parameters and turns a failed call into an
 * SqlError. Writing a result and binding share one order of tests: null, then whole number or
 * Boolean, then fraction, then byte array, and otherwise text, where dates and times become the
 * engine's date text. Reading keys on SQLite's storage class alone, so a stored date comes back as
 * a QString and a bit as a qlonglong.
 */
#include "platform/sqlengine/SqliteValues.h"

#include "platform/base/NumberValue.h"
#include "platform/sqlengine/DateText.h"

#include <QByteArray>
#include <QDateTime>

namespace {

// The text a date or time value is stored as; other values keep their text.
QByteArray textOf(const QVariant &value)
{
    // Dates and times go through the DateText formatters. A string, a number or any other type
    // falls back to QVariant::toString.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return FormatSqlDateTime(value.toDateTime()).toUtf8();
    case QMetaType::QDate:
        return FormatSqlDate(value.toDate()).toUtf8();
    case QMetaType::QTime:
        return FormatSqlTime(value.toTime()).toUtf8();
    default:
        return value.toString().toUtf8();
    }
}

// A Boolean is stored as 1 or 0, as SQL Server's bit.
bool isWhole(const QVariant &value)
{
    return value.typeId() == QMetaType::Bool || IsIntegerValue(value);
}

bool isFraction(const QVariant &value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

}   // namespace

QVariant ValueFromSqlite(sqlite3_value *value)
{
    // A NULL, or any storage class not listed, gives a null QVariant.
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_TEXT:
        // The byte count is passed so the text is read to its full length, not to a NUL.
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
    default:
        return {};
    }
}

// Same mapping as ValueFromSqlite, read from a column of the statement's current row.
QVariant ColumnFromSqlite(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_TEXT:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                 sqlite3_column_bytes(statement, column));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    default:
        return {};
    }
}

void ResultToSqlite(sqlite3_context *context, const QVariant &value)
{
    // Order matters. A Bool is tested as whole before anything else, and a QString falls to the
    // last branch even when it holds digits, so "12" is returned as text.
    if (value.isNull())
        sqlite3_result_null(context);
    else if (isWhole(value))
        sqlite3_result_int64(context, value.toLongLong());
    else if (isFraction(value))
        sqlite3_result_double(context, value.toDouble());
    else if (value.typeId() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because the local QByteArray is gone when
        // this function returns.
        sqlite3_result_blob64(context, bytes.constData(), bytes.size(), SQLITE_TRANSIENT);
    } else {
        const QByteArray text = textOf(value);
        sqlite3_result_text64(context, text.constData(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
}

namespace {

// A value bound; a text or blob from `bytes`, which SQLite copies or not by `keep`.
int bindValue(sqlite3_stmt *statement, int index, const QVariant &value, QByteArray &bytes,
              sqlite3_destructor_type keep)
{
    // Same order of tests as ResultToSqlite. Returns SQLite's result code of the bind call.
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    if (isWhole(value))
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    if (isFraction(value))
        return sqlite3_bind_double(statement, index, value.toDouble());
    if (value.typeId() == QMetaType::QByteArray) {
        // The bytes are stored in the caller's array. With SQLITE_STATIC that array must outlive
        // the binding.
        bytes = value.toByteArray();
        return sqlite3_bind_blob64(statement, index, bytes.constData(), bytes.size(), keep);
    }
    bytes = textOf(value);
    return sqlite3_bind_text64(statement, index, bytes.constData(), bytes.size(), keep, SQLITE_UTF8);
}

}   // namespace

// The local array dies on return, so SQLITE_TRANSIENT has SQLite take its own copy.
int BindToSqlite(sqlite3_stmt *statement, int index, const QVariant &value)
{
    QByteArray bytes;
    return bindValue(statement, index, value, bytes, SQLITE_TRANSIENT);
}

int BindToSqlite(sqlite3_stmt *statement, int index, const QVariant &value, QByteArray &held)
{
    // With SQLITE_STATIC, SQLite reads straight from held, so held must not change or be freed
    // while the value is bound.
    return bindValue(statement, index, value, held, SQLITE_STATIC);
}

namespace {

// The kind SQLite's result code names; otherwise when it names none.
ErrorKind KindOfSqliteCode(int code, ErrorKind otherwise)
{
    // The low byte of an extended code is its primary code: SQLITE_CONSTRAINT_UNIQUE reduces to
    // SQLITE_CONSTRAINT, and SQLITE_BUSY_SNAPSHOT to SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrorKind::Busy;
    case SQLITE_CONSTRAINT:
        return ErrorKind::Constraint;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ErrorKind::Damaged;
    default:
        return otherwise;
    }
}

}

SqlError SqliteError(sqlite3 *db, ErrorKind otherwise, const QString &context)
{
    // With no handle, the message is taken to be "out of memory" and the code is SQLITE_NOMEM.
    const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    // A routine called inside a statement (a scalar function, a trigger)
    // reaches SQLite's message with the procedure's prefix.
    const ErrorKind kind = KindOfErrorText(message) == ErrorKind::ProcedureRefusal ? ErrorKind::ProcedureRefusal
                           : db ? KindOfSqliteCode(sqlite3_errcode(db), otherwise)
                                : otherwise;
    // The kind is read from the primary code, while code() keeps the extended one. A context C
    // turns message M into "C: M".
    return SqlError(context.isEmpty() ? message : context + QStringLiteral(": ") + message, kind,
                    db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM);
}
