/*
 * Runs T-SQL batches against one SQLite database file, translating them into SQLite statements and
 * keeping both the translations and the prepared statements for reuse. A batch goes through
 * execute: BACKUP and RESTORE bypass planning, and everything else is planned (planFor), given
 * whatever attachments and transaction or savepoint it needs, then run statement by statement
 * through runStatement and runSql, which bind values, step, and type the columns. SQLite callbacks
 * registered in configure (authorizer, busy, progress, WAL and update hooks) reach back into the
 * connection through its `this` pointer. They share state with the running code: engineWork_
 * exempts the engine's own statements from every check, refusal_ carries the authorizer's reason
 * to the error thrown, and lineKnowsHolder_ tracks this connection's turn on the WriteLine.
 * Transactions open through beginTransaction and end through commitTransaction or
 * rollbackTransaction, so the write turn is always given back.
 */
#include "platform/sqlengine/SqlConnection.h"

#include "platform/base/SqlLiteral.h"
#include "platform/sqlengine/DateText.h"
#include "platform/sqlengine/DateTimeColumns.h"
#include "platform/sqlengine/EngineFunctions.h"
#include "platform/sqlengine/Maintenance.h"
#include "platform/sqlengine/ServingMark.h"
#include "platform/sqlengine/SessionAnswer.h"
#include "platform/sqlengine/SqlNames.h"
#include "platform/sqlengine/SqliteValues.h"

#include <QDateTime>
#include <QFileInfo>
#include <QScopeGuard>
#include <QScopedValueRollback>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include <sqlite3.h>

namespace {

// Capacity of both plan caches, plansByText_ and plansByShape_, passed to their constructors.
constexpr int kMostCachedPlans = 1000;
// Capacity of statements_, the cache of prepared SQLite statements keyed by their marked text.
constexpr int kMostCachedStatements = 500;
// callersValue walks the map to reuse the last key only when there are at most this many
// parameters; a larger map goes straight to constFind.
constexpr int kMostParametersWalked = 16;
// A routine's id in temp.sysobjects is this base plus its place in the routine list; for example,
// the routine at index 2 gets 1000000002.
constexpr qint64 kRoutineIdBase = 1000000000;
// How many of SQLite's steps run between two looks at the statement limit.
constexpr int kStepsBetweenLimitChecks = 10000;
// The WAL's pages past which a commit copies them into the file, as SQLite's own hook does.
constexpr int kWalCheckpointPages = 1000;

// Routines the engine itself offers in every database.
const RoutineSet &systemRoutines()
{
    // A function-local static, so it is built once on first use and the same set is shared by
    // every connection.
    static const RoutineSet set = [] {
        RoutineSet s;
        // The third parameter is flagged optional with a null default, so bindArguments accepts
        // calls with two arguments or three.
        s.addProcedure(QStringLiteral("sp_attach_db"),
                       {{QStringLiteral("@dbname"), QStringLiteral("NVARCHAR(128)")},
                        {QStringLiteral("@filename1"), QStringLiteral("NVARCHAR(260)")},
                        {QStringLiteral("@filename2"), QStringLiteral("NVARCHAR(260)"), true, QVariant()}},
                       [](RoutineCall &call) {
                           // Runs through the calling connection's server. The authorizer denies
                           // ATTACH to statements, so a batch attaches a database only through
                           // this procedure or the engine's own attachDatabases.
                           call.connection().server().attachDatabase(call.text(QStringLiteral("@dbname")),
                                                                     call.text(QStringLiteral("@filename1")));
                       });
        return s;
    }();
    return set;
}

// Converts a value read from SQLite into the Qt type its declared column type calls for, and
// returns a null unchanged. Text and Integer values already of the right type are returned as they
// are. Bit maps any nonzero value to true, so 2 becomes true. Floats, money and blobs are always
// converted. The three date kinds fall through to the parsing below.
QVariant typedValue(const QVariant &raw, ColumnType type)
{
    if (raw.isNull())
        return raw;
    switch (type) {
    case ColumnType::Text:
    case ColumnType::Memo:
        return raw.typeId() == QMetaType::QString ? raw : QVariant(raw.toString());
    case ColumnType::Integer:
        return raw.typeId() == QMetaType::LongLong ? raw : QVariant(raw.toLongLong());
    case ColumnType::Float:
    case ColumnType::Money:
        return raw.toDouble();
    case ColumnType::Bit:
        return raw.toLongLong() != 0;
    case ColumnType::Blob:
        return raw.toByteArray();
    case ColumnType::Date:
    case ColumnType::Time:
    case ColumnType::DateTime:
        break;
    }
    // A Time column also takes a bare clock text: "12:30:05" fails the "hh:mm:ss.zzz" form and is
    // then read as 12:30:05. If neither form parses, the result is the invalid QTime from the
    // second attempt, not the text.
    const std::optional<QDateTime> parsed = ParseSqlDateTime(raw.toString());
    if (type == ColumnType::Time && !parsed) {
        const QTime t = QTime::fromString(raw.toString(), QStringLiteral("hh:mm:ss.zzz"));
        return t.isValid() ? QVariant(t) : QVariant(QTime::fromString(raw.toString(), QStringLiteral("hh:mm:ss")));
    }
    // A date or datetime text that does not parse stays a string, so the caller still sees what
    // was stored.
    if (!parsed)
        return raw.toString();
    if (type == ColumnType::Date)
        return parsed->date();
    if (type == ColumnType::Time)
        return parsed->time();
    return QDateTime(parsed->date(), parsed->time());
}

// Whether a text is exactly a stored form of a date and time: the one
// DATETIME columns store, or getdate()'s (and older files') with milliseconds.
bool isStoredDateTime(const QVariant &value)
{
    // Each 'd' must be a digit and every other character must match exactly. A 19-character text
    // is compared only against the first 19 characters of the shape, which is the form without
    // ".ddd"; any other length is refused at once.
    static const QString shape = QStringLiteral("dddd-dd-dd dd:dd:dd.ddd");
    const QString text = value.toString();
    if (text.size() != shape.size() && text.size() != shape.size() - 4)
        return false;
    for (int i = 0; i < text.size(); ++i)
        if (shape[i] == QLatin1Char('d') ? !text[i].isDigit() : text[i] != shape[i])
            return false;
    return true;
}

// SQL Server gives an expression without an alias no name; SQLite names it
// by the (translated) expression text.
QString resultColumnName(sqlite3_stmt *stmt, int column)
{
    // A column taken straight from a table has an origin name and keeps SQLite's name. An
    // expression loses its name when it contains an operator mark or parses as a number, so "a+b"
    // and "1" give an empty name while "total" is kept.
    const QString name = QString::fromUtf8(sqlite3_column_name(stmt, column));
    if (sqlite3_column_origin_name(stmt, column))
        return name;
    static const QString expressionMarks = QStringLiteral("()'+-*/|=<>");
    bool isNumber = false;
    name.toDouble(&isNumber);
    for (const QChar c : name)
        if (expressionMarks.contains(c))
            return QString();
    return isNumber ? QString() : name;
}

// runSql streams to a sink that cannot take undeclared columns only when this holds; otherwise the
// rows are collected and their types inferred afterwards.
bool allDeclared(const QList<ResultColumn> &columns)
{
    return std::all_of(columns.cbegin(), columns.cend(),
                       [](const ResultColumn &column) { return !column.declaredType.isEmpty(); });
}

// A literal compared with a value, as the translation writes it in the text.
QVariant comparedForm(const QVariant &literal)
{
    // Non-text literals pass through unchanged. A text that StoredDateTimeLiteral recognises is
    // bound in that stored form, and any other text is bound as it is.
    if (literal.typeId() != QMetaType::QString)
        return literal;
    return StoredDateTimeLiteral(literal.toString()).value_or(literal.toString());
}

// The caller's value of a parameter by its name, exactly or else ignoring
// case. A caller that sends its parameters row after row (a save) keeps
// their keys: the key of the exact name found last time (`lastKey`) is
// found again by its place, without comparing names.
SqlParameters::const_iterator callersValue(const QString &name, QString &lastKey, const SqlParameters &parameters)
{
    // Matching uses SameCharacters against the remembered key, so the map's key from the previous
    // row is found again even though the map itself is new.
    if (!lastKey.isNull() && parameters.size() <= kMostParametersWalked)
        for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
            if (SameCharacters(it.key(), lastKey))
                return it;
    // An exact hit is remembered in lastKey so the next row takes the fast path above.
    if (const auto exact = parameters.constFind(name); exact != parameters.constEnd()) {
        lastKey = exact.key();
        return exact;
    }
    // Without an exact hit, the last key in map order that matches ignoring case wins. lastKey is
    // not set here, so each later row searches again; finding no key at all throws an error naming
    // ":name".
    auto value = parameters.constEnd();
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            value = it;
    if (value == parameters.constEnd())
        throw SqlError(QStringLiteral("No value given for the parameter :%1").arg(name));
    return value;
}

}   // namespace

// Infers the type of a result column that has no declared type from all of its values. With no
// non-null value, or no values at all, the column is Text. Otherwise the first non-null value
// decides: whole numbers, reals and blobs map directly. Texts give DateTime only when every
// non-null value has a stored date-time shape, and Text otherwise.
ColumnType ExpressionColumnType(const QVariantList &values)
{
    const auto firstValue = std::find_if(values.cbegin(), values.cend(),
                                         [](const QVariant &value) { return !value.isNull(); });
    if (firstValue == values.cend())
        return ColumnType::Text;
    switch (firstValue->typeId()) {
    case QMetaType::LongLong:
        // A whole first value does not make the column whole: CASE, ISNULL
        // and sums give 5 and 2.5 in one column.
        return std::any_of(firstValue, values.cend(),
                           [](const QVariant &value) { return value.typeId() == QMetaType::Double; })
                   ? ColumnType::Float
                   : ColumnType::Integer;
    // A real first value settles Float without looking further; {null, 2.5, 5} gives Float.
    case QMetaType::Double:
        return ColumnType::Float;
    case QMetaType::QByteArray:
        return ColumnType::Blob;
    default:
        break;
    }
    // Reached for texts and any other kind, and checked over all values, nulls excepted. One
    // free-form text among stored date-times makes the whole column Text.
    const bool allDates = std::all_of(values.cbegin(), values.cend(),
                                      [](const QVariant &value) { return value.isNull() || isStoredDateTime(value); });
    return allDates ? ColumnType::DateTime : ColumnType::Text;
}

// Only an inferred DateTime column is converted, turning its stored text into a QDateTime through
// typedValue; every other inferred type keeps SQLite's value.
QVariant ExpressionColumnValue(const QVariant &raw, ColumnType type)
{
    return type == ColumnType::DateTime ? typedValue(raw, type) : raw;
}

// Records SQLite's storage class once, so callers can branch on it without asking SQLite again.
// The value belongs to the statement's current row and is read only while the statement stays on
// that row.
SqlRow::Cell::Cell(sqlite3_value *value) : value_(value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        storage_ = Storage::Integer;
        break;
    case SQLITE_FLOAT:
        storage_ = Storage::Float;
        break;
    case SQLITE_TEXT:
        storage_ = Storage::Text;
        break;
    case SQLITE_BLOB:
        storage_ = Storage::Blob;
        break;
    default:
        storage_ = Storage::Null;
        break;
    }
}

// Read on demand from SQLite, which converts whatever is stored; a text cell reads as its numeric
// prefix.
qint64 SqlRow::Cell::integer() const
{
    return sqlite3_value_int64(value_);
}

double SqlRow::Cell::real() const
{
    return sqlite3_value_double(value_);
}

QByteArrayView SqlRow::Cell::bytes() const
{
    // The pointer first, then the size, as SQLite asks.
    const char *data = storage_ == Storage::Blob ? static_cast<const char *>(sqlite3_value_blob(value_))
                                                 : reinterpret_cast<const char *>(sqlite3_value_text(value_));
    // For text, the count is UTF-8 bytes without a terminator, so the view spans exactly the
    // stored bytes.
    return QByteArrayView(data, sqlite3_value_bytes(value_));
}

SqlRow::Cell SqlRow::cell(int column) const
{
    // A raw view of the current row, with no typing; value() is the converting path.
    return Cell(sqlite3_column_value(statement_, column));
}

QVariant SqlRow::value(int column) const
{
    // A column with a declared type is typed here, row by row. An undeclared one is returned raw
    // here, and runSql types it after all rows are read.
    const QVariant raw = ColumnFromSqlite(statement_, column);
    const ResultColumn &declared = columns_[column];
    return declared.declaredType.isEmpty() ? raw : typedValue(raw, declared.type);
}

// Owns one prepared statement and what was read about it once. It is held by shared_ptr so the
// cache can drop or replace it while a run still holds it.
struct SqlConnection::PreparedSlot {
    // A parameter of the statement, read once when it is prepared: a
    // literal of the batch ("@L<i>", "@C<i>": its place in the
    // translation's order) or a caller's value (":name").
    struct Parameter {
        // Index into the statement's literal order, or -1 for a caller's parameter.
        int literal = -1;
        // Set for "@C<i>" names: the literal is bound in comparedForm, not as written.
        bool compared = false;
        // The caller's parameter name without its leading ':'.
        QString name;
        QString lastKey;   // the caller's key that gave its value last time
    };

    // Finalized by the destructor, so whichever holder lets go last ends the statement.
    sqlite3_stmt *statement = nullptr;
    // True while runSql steps the statement; prepared() then prepares a fresh copy instead of
    // handing this one out again.
    bool busy = false;
    std::vector<Parameter> parameters;
    std::vector<QByteArray> held;   // the texts and blobs bound, until the bindings are cleared
    bool judged = false;   // its writes were judged for judgedFor, the write key of its preparation
    QString judgedFor;
    // Result columns read at the last re-preparation. runSql rebuilds them when the column count
    // or SQLite's reprepare count changes.
    QList<ResultColumn> columns;
    int reprepared = 0;   // SQLite's count of its own new preparations, when columns were read

    ~PreparedSlot() { sqlite3_finalize(statement); }
};

// User data of one registered scalar function. scalarBindings_ keeps each one behind a unique_ptr,
// so its address stays valid as the vector grows.
struct SqlConnection::ScalarBinding {
    SqlConnection *connection;
    const Routine *routine;
};

// Opens an existing file, since no create flag is given, in read-write mode without SQLite's own
// mutex, so the connection is used by one thread at a time. Any SqlError raised while opening or
// configuring closes the handle, then rethrows with the database name and file and the same error
// kind.
SqlConnection::SqlConnection(SqlServer server, QString database, const QString &file)
    : server_(std::move(server)), database_(std::move(database)), plansByText_(kMostCachedPlans),
      plansByShape_(kMostCachedPlans), statements_(kMostCachedStatements), lockWait_(kBusyTimeoutMs)
{
    const QByteArray path = file.toUtf8();
    const int rc = sqlite3_open_v2(path.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    try {
        if (rc != SQLITE_OK)
            throw SqliteError(db_);
        // The write line is looked up by the canonical path and falls back to the given path when
        // none can be resolved, so two spellings of one file reach the same key.
        const QString canonical = QFileInfo(file).canonicalFilePath();
        writeLine_ = WriteLine::Of(canonical.isEmpty() ? file : canonical);
        configure();
    } catch (const SqlError &error) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw SqlError(QStringLiteral("Cannot open database \"%1\" (%2): %3").arg(database_, file, error.text()),
                       error.kind());
    }
}

// The open transaction is rolled back first, so a held write turn is handed back. Cached
// statements are then finalized before the close.
SqlConnection::~SqlConnection()
{
    if (!db_)
        return;
    rollbackTransaction();
    statements_.clear();
    sqlite3_close_v2(db_);
}

// A refusal the authorizer recorded takes precedence over SQLite's text. Without one, the failure
// counts as a syntax error.
void SqlConnection::failPrepare()
{
    // SQLite reports a refused function as a plain error, with a text of its own.
    if (sqlite3_errcode(db_) == SQLITE_AUTH || !refusal_.isEmpty())
        throw SqlError(refusal_);
    throw SqliteError(db_, ErrorKind::Syntax);
}

// May run several statements in one text. SQLite's own message is freed unread, and the error
// comes from stepError, so refusal and time-limit texts take precedence.
void SqlConnection::nativeStep(const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        sqlite3_free(message);
        throw stepError();
    }
}

const QString SqlConnection::kStatementLimitText = QStringLiteral(
    "The statement was stopped at the server's time limit for a request (or as the server stops); "
    "nothing of the request was kept.");

// Order of precedence: an authorizer denial gives its recorded reason, an interrupt after the
// limit was reached gives the fixed limit text, and anything else gives SQLite's error.
SqlError SqlConnection::stepError() const
{
    if (sqlite3_errcode(db_) == SQLITE_AUTH)
        return SqlError(refusal_);
    if (limitReached_ && sqlite3_errcode(db_) == SQLITE_INTERRUPT)
        return SqlError(kStatementLimitText);
    return SqliteError(db_);
}

// Called by SQLite every kStepsBetweenLimitChecks steps; returning 1 interrupts the statement.
// Once reached, the flag stays set, so later checks interrupt at once, until setStatementLimit
// clears it. A deadline of time_point::max() means no deadline, and a null stop pointer means no
// stop flag.
int SqlConnection::progress(void *self)
{
    auto *connection = static_cast<SqlConnection *>(self);
    const StatementLimit &limit = connection->limit_;
    connection->limitReached_ = connection->limitReached_ || (limit.stop && limit.stop->load(std::memory_order_relaxed))
                                || (limit.deadline != std::chrono::steady_clock::time_point::max()
                                    && std::chrono::steady_clock::now() >= limit.deadline);
    return connection->limitReached_ ? 1 : 0;
}

// Clearing the flag here is the only way back from a reached limit.
void SqlConnection::setStatementLimit(StatementLimit limit)
{
    limit_ = limit;
    limitReached_ = false;
}

// Runs one statement through the statement cache. The error is captured before the reset, because
// sqlite3_reset reports the failure again and can change the code stepError reads.
void SqlConnection::cachedStep(const QString &sql)
{
    const std::shared_ptr<PreparedSlot> holder = prepared(sql);
    const int rc = sqlite3_step(holder->statement);
    if (rc == SQLITE_DONE) {
        sqlite3_reset(holder->statement);
        return;
    }
    const SqlError error = stepError();
    sqlite3_reset(holder->statement);
    throw error;
}

// Statements may read the catalogue (master.mdf and the connection's
// sysobjects / syscolumns) but never change it; only the engine attaches.
int SqlConnection::authorize(void *self, int action, const char *object, const char *detail, const char *schema,
                             const char *trigger)
{
    // engineWork_ turns off every check for the engine's own statements. After that the order is:
    // attach and detach, functions, hidden secret columns, then the write guard and the catalogue
    // tables. Each denial leaves its reason in refusal_ for failPrepare or stepError.
    auto *connection = static_cast<SqlConnection *>(self);
    if (connection->engineWork_)
        return SQLITE_OK;
    if (action == SQLITE_ATTACH || action == SQLITE_DETACH) {
        connection->refusal_ = QStringLiteral("Databases are attached by the engine alone.");
        return SQLITE_DENY;
    }
    if (action == SQLITE_FUNCTION) {
        // For a function call, the last callback argument names the inner trigger or view. A name
        // that is only one of the statement's common tables is dropped, so the call counts as the
        // statement's own.
        trigger = connection->databaseObject(trigger);
        const QString refusal = connection->refusesFunction(QString::fromUtf8(detail))
                                    ? QStringLiteral("The function %1 is not served to sessions.")
                                          .arg(QString::fromUtf8(detail))
                                    : connection->functionRefusal(detail, trigger);
        if (refusal.isEmpty())
            return SQLITE_OK;
        connection->refusal_ = refusal;
        return SQLITE_DENY;
    }
    const QString table = QString::fromUtf8(object);
    trigger = connection->databaseObject(trigger);
    // SQLITE_IGNORE on a read makes SQLite give NULL for the column instead of failing the
    // statement, so a secret column reads as empty.
    if (action == SQLITE_READ && connection->hidesColumn(table, QString::fromUtf8(detail), trigger))
        return SQLITE_IGNORE;
    if (const QString refusal = connection->guardRefusal(action, table, QString::fromUtf8(detail), schema, trigger);
        !refusal.isEmpty()) {
        connection->refusal_ = refusal;
        return SQLITE_DENY;
    }
    if (action != SQLITE_INSERT && action != SQLITE_UPDATE && action != SQLITE_DELETE)
        return SQLITE_OK;
    // A null schema counts as "main". Writes into master's file, in any schema it is attached
    // under, or into the connection's temp catalogue tables are refused, so UPDATE temp.sysobjects
    // is denied.
    const QString schemaName = QString::fromUtf8(schema ? schema : "main");
    const bool masterFile = connection->catalogueSchemas_.contains(schemaName, Qt::CaseInsensitive);
    const bool ownCatalogue = schemaName == QLatin1String("temp")
                              && (table.compare(QLatin1String("sysobjects"), Qt::CaseInsensitive) == 0
                                  || table.compare(QLatin1String("syscolumns"), Qt::CaseInsensitive) == 0
                                  || table.compare(QLatin1String("own_sysdatabases"), Qt::CaseInsensitive) == 0);
    if (!masterFile && !ownCatalogue)
        return SQLITE_OK;
    connection->refusal_ = QStringLiteral("The catalogue table %1 cannot be changed by a statement.").arg(table);
    return SQLITE_DENY;
}

// Returns null when the name is a common table expression of the running statement, so reads
// inside a CTE are judged as the statement's own rather than a view's or trigger's.
const char *SqlConnection::databaseObject(const char *trigger) const
{
    return trigger && commonTableNames_.contains(QString::fromUtf8(trigger), Qt::CaseInsensitive) ? nullptr : trigger;
}

// Asks writeRefusal_ about inserts, updates and deletes on main tables while writes are guarded.
// Setting refusalAsked_ marks the statement as judged, which ties its cached copy to the current
// writeKey_. Without a callback, every such write is refused.
QString SqlConnection::guardRefusal(int action, const QString &table, const QString &column, const char *schema,
                                    const char *trigger) const
{
    // The database's own triggers write what follows from an allowed write
    // (a member's password hashed, a shop's detail rows deleted); a temp
    // trigger writes only what its statement may.
    const bool byDatabaseTrigger = trigger
                                   && databaseTriggers_.contains(QString::fromUtf8(trigger), Qt::CaseInsensitive);
    if (!writeGuarded() || byDatabaseTrigger || qstrcmp(schema ? schema : "main", "main") != 0)
        return QString();
    WriteKind kind;
    switch (action) {
    case SQLITE_INSERT:
        kind = WriteKind::Insert;
        break;
    case SQLITE_UPDATE:
        kind = WriteKind::Update;
        break;
    case SQLITE_DELETE:
        kind = WriteKind::Delete;
        break;
    default:
        return QString();
    }
    refusalAsked_ = true;
    if (!writeRefusal_)
        return QStringLiteral("The table %1 is not written by statements of this connection.").arg(table);
    // The column is passed only for an update; inserts and deletes are judged by table alone.
    return writeRefusal_(kind, table, action == SQLITE_UPDATE ? column : QString());
}

// Only scalar routines of this database's set are judged, and only when called directly by a
// statement at the top level. Calls from inside a routine, a view or a trigger pass, as do calls
// when no admission callback or routine set exists.
QString SqlConnection::functionRefusal(const char *function, const char *trigger) const
{
    // The database's views and triggers, and the server's guards, call theirs.
    if (!functionAdmission_ || routineDepth_ > 0 || trigger || !routines_)
        return QString();
    const Routine *routine = routines_->find(QString::fromUtf8(function));
    if (!routine || routine->kind != Routine::ScalarFunction)
        return QString();
    refusalAsked_ = true;   // admitted for this operator's rights alone
    return functionAdmission_(*routine);
}

// Table functions are filled by the engine before the statement runs, so the authorizer never sees
// them; they are admitted here instead, and the first refusal is thrown.
void SqlConnection::admitTableFunctions(const PlannedStatement &statement) const
{
    if (!functionAdmission_ || routineDepth_ > 0 || !routines_)
        return;
    for (const QString &name : statement.tableFunctionNames)
        if (const Routine *routine = routines_->find(name))
            if (const QString refusal = functionAdmission_(*routine); !refusal.isEmpty())
                throw SqlError(refusal);
}

// Applies only while writes are guarded. Reads by the database's own triggers and by row-check
// triggers are never hidden; any other read of a listed (table, column) pair, compared ignoring
// case, is hidden.
bool SqlConnection::hidesColumn(const QString &table, const QString &column, const char *trigger) const
{
    // A row check reads the values its statement writes, a secret too, and
    // tells nothing of them but its refusal.
    if (!writeGuarded()
        || (trigger
            && (databaseTriggers_.contains(QString::fromUtf8(trigger), Qt::CaseInsensitive)
                || rowCheckTriggers_.contains(QString::fromUtf8(trigger)))))
        return false;
    return std::any_of(secrets_.columns.cbegin(), secrets_.columns.cend(), [&](const QPair<QString, QString> &secret) {
        return secret.first.compare(table, Qt::CaseInsensitive) == 0
               && secret.second.compare(column, Qt::CaseInsensitive) == 0;
    });
}

bool SqlConnection::refusesFunction(const QString &name) const
{
    return writeGuarded() && secrets_.functions.contains(name, Qt::CaseInsensitive);
}

// The authorizer judges at prepare time, so cached statements are dropped; otherwise they would
// keep hiding or showing columns by the old list.
void SqlConnection::keepSecrets(Secrets secrets)
{
    secrets_ = std::move(secrets);
    statements_.clear();
}

// The translation context depends on this flag, so both plan caches are cleared. When it is on, a
// temp own_sysdatabases table describing only this database is filled.
void SqlConnection::setOwnDatabaseOnly(bool on)
{
    ownDatabaseOnly_ = on;
    context_.ownDatabaseOnly = on;
    plansByText_.clear();
    plansByShape_.clear();
    if (!on)
        return;
    // dbid is the database's 1-based place in the server's list: the third database gets 3, and a
    // name missing from the list gives 0.
    const int dbid = int(server_.databases().indexOf(database_, Qt::CaseInsensitive)) + 1;
    executeNative(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS own_sysdatabases(dbid INTEGER, "
                                 "name NVARCHAR(128) COLLATE NOCASE, filename NVARCHAR(260), crdate DATETIME)"));
    bool producedRows = false;
    const QScopedValueRollback engineWork(engineWork_, true);
    runSql(QStringLiteral("DELETE FROM temp.own_sysdatabases"), {}, &producedRows);
    runSql(QStringLiteral("INSERT INTO temp.own_sysdatabases(dbid, name, filename) VALUES(:id, :name, :file)"),
           {{QStringLiteral("id"), dbid},
            {QStringLiteral("name"), database_},
            {QStringLiteral("file"), QFileInfo(server_.databaseFile(database_)).fileName()}},
           &producedRows);
}

// Raises routineDepth_ for the work, so function admission and the write guard treat its
// statements as a routine's; the previous depth comes back even if the work throws.
void SqlConnection::runAsRoutine(const std::function<void()> &work)
{
    const QScopedValueRollback depth(routineDepth_, routineDepth_ + 1);
    work();
}

namespace {

SessionAnswer &ThreadSessionAnswer()
{
    // Each thread keeps its own answer, so requests served on different threads do not see each
    // other's session.
    thread_local SessionAnswer answer;
    return answer;
}

}   // namespace

void SetThreadSessionAnswer(SessionAnswer answer)
{
    ThreadSessionAnswer() = std::move(answer);
}

QVariant AskThreadSession(const QString &what, const QString &argument)
{
    // With no answer set on this thread, every question returns a null QVariant.
    return ThreadSessionAnswer() ? ThreadSessionAnswer()(what, argument) : QVariant();
}

// Turns on the write guard and records the database's triggers, whose writes guardRefusal and
// hidesColumn let through. It then registers three SQL functions the row-check triggers call, and
// creates one trigger per check. The checks are numbered by their place in the list, so two checks
// on one table still get distinct trigger names.
void SqlConnection::guardWrites(const QList<RowCheck> &rowChecks)
{
    writeGuard_ = true;
    bool listed = false;
    for (const QVariantList &row :
         runSql(QStringLiteral("SELECT name FROM main.sqlite_schema WHERE type='trigger'"), {}, &listed).rows)
        databaseTriggers_ << row.value(0).toString();
    sqlite3_create_function_v2(
        db_, "engine_write_guarded", 0, SQLITE_UTF8, this,
        [](sqlite3_context *context, int, sqlite3_value **) {
            sqlite3_result_int(context, static_cast<SqlConnection *>(sqlite3_user_data(context))->writeGuarded());
        },
        nullptr, nullptr, nullptr);
    // Any write but the engine's own: also inside procedures.
    sqlite3_create_function_v2(
        db_, "engine_session_write", 0, SQLITE_UTF8, this,
        [](sqlite3_context *context, int, sqlite3_value **) {
            // True for every write the engine does not make itself, inside procedures too; a check
            // made with inRoutines uses this function in place of engine_write_guarded.
            sqlite3_result_int(context, !static_cast<SqlConnection *>(sqlite3_user_data(context))->engineWork_);
        },
        nullptr, nullptr, nullptr);
    // Registered without user data: it asks the current thread's session, not this connection.
    sqlite3_create_function_v2(
        db_, "engine_session", 2, SQLITE_UTF8, nullptr,
        [](sqlite3_context *context, int, sqlite3_value **argv) {
            ResultToSqlite(context,
                           AskThreadSession(ValueFromSqlite(argv[0]).toString(), ValueFromSqlite(argv[1]).toString()));
        },
        nullptr, nullptr, nullptr);
    for (int i = 0; i < rowChecks.size(); ++i)
        addRowCheck(rowChecks[i], i);
}

// Adds one row check as a temp trigger on the main table. The check is skipped without error when
// its table is missing, or when it names a column the table lacks. The trigger fires before or
// after the write, only when its guard function returns true and the check's condition holds, and
// then aborts the statement with the check's message. Its name, for example guard_2_items for the
// check at index 2 on table items, is recorded in rowCheckTriggers_, so the trigger may read
// secret columns.
void SqlConnection::addRowCheck(const RowCheck &check, int number)
{
    bool producedRows = false;
    const QScopedValueRollback engineWork(engineWork_, true);
    const QString lookup = QStringLiteral(
        "SELECT 1 FROM main.sqlite_schema WHERE type='table' AND name=:t AND (ifnull(:c,'')='' OR EXISTS "
        "(SELECT 1 FROM pragma_table_info(:t, 'main') WHERE name=:c COLLATE NOCASE))");
    if (runSql(lookup, {{QStringLiteral("t"), check.table}, {QStringLiteral("c"), check.column}}, &producedRows)
            .rows.isEmpty())
        return;
    QString event;
    switch (check.kind) {
    case WriteKind::Insert:
        event = QStringLiteral("INSERT");
        break;
    case WriteKind::Delete:
        event = QStringLiteral("DELETE");
        break;
    case WriteKind::Update:
        event = check.column.isEmpty() ? QStringLiteral("UPDATE")
                                       : QStringLiteral("UPDATE OF ") + QuotedName(check.column);
        break;
    }
    const QString name = QStringLiteral("guard_%1_%2").arg(number).arg(check.table);
    rowCheckTriggers_ << name;
    executeNative(
        QStringLiteral("CREATE TEMP TRIGGER %1 %2 %3 ON main.%4 WHEN %5() AND (%6) "
                       "BEGIN SELECT RAISE(ABORT, %7); END")
            .arg(QuotedName(name), check.afterWrite ? QStringLiteral("AFTER") : QStringLiteral("BEFORE"), event,
                 QuotedName(check.table),
                 check.inRoutines ? QStringLiteral("engine_session_write") : QStringLiteral("engine_write_guarded"),
                 check.condition, QuotedStr(check.message)));
}

// writeKey_ names the judgement a refusal stands for. prepared() reuses a judged statement only
// under the same key, so a new key forces re-preparation.
void SqlConnection::setWriteRefusal(const QString &key, WriteRefusal refusal)
{
    writeRefusal_ = std::move(refusal);
    writeKey_ = key;
}

// Runs as engine work and returns the first column of the first row. With no row it returns
// nullopt; the statement is reset before any error is thrown.
std::optional<qint64> SqlConnection::readCount(const QString &nativeSql)
{
    const QScopedValueRollback engineWork(engineWork_, true);
    const std::shared_ptr<PreparedSlot> slot = prepared(nativeSql);
    const int rc = sqlite3_step(slot->statement);
    const std::optional<qint64> count = rc == SQLITE_ROW ? std::optional(sqlite3_column_int64(slot->statement, 0))
                                                         : std::nullopt;
    sqlite3_reset(slot->statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw SqliteError(db_);
    return count;
}

namespace {

// lacks is asked once without a transaction, so an already mended file costs nothing. It is asked
// again inside the transaction in case another connection mended it in between; the step mends and
// commits only if it is still lacking.
void RunOpeningStep(SqlConnection &connection, const RoutineSet::OpeningStep &step)
{
    if (!step.lacks(connection))
        return;
    SqlTransaction transaction(connection);
    if (!step.lacks(connection))
        return;
    step.mend(connection);
    transaction.commit();
}

}   // namespace

// Set-up order matters. The authorizer and hooks come first; WAL mode proves the file is a
// database; added columns come before the date-column triggers; catalogue tables come before the
// opening steps, which run last on a fully configured connection.
void SqlConnection::configure()
{
    // In master's own file, its main schema is the catalogue that statements cannot write.
    if (database_ == QLatin1String("master"))
        catalogueSchemas_.append(QStringLiteral("main"));
    sqlite3_set_authorizer(db_, &SqlConnection::authorize, this);
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_handler(db_, &SqlConnection::awaitLock, this);
    sqlite3_progress_handler(db_, kStepsBetweenLimitChecks, &SqlConnection::progress, this);
    nativeStep("PRAGMA journal_mode=WAL");   // also proves the file is a database
    sqlite3_wal_hook(db_, &SqlConnection::walCommitted, this);
    nativeStep("PRAGMA synchronous=FULL");
    // A value replaced in the same statement (a merchant key sealed by its
    // trigger) leaves no copy in the freed space of the page, whatever the
    // SQLite build's default.
    nativeStep("PRAGMA secure_delete=ON");
    // Reads the schema now, so a file SQLite cannot read fails while the constructor's catch can
    // still report it with the file name.
    nativeStep("SELECT count(*) FROM sqlite_schema");
    RegisterEngineFunctions(db_);
    routines_ = server_.routines().find(database_);
    // Before the date columns' triggers, which then cover an added date column too.
    if (routines_)
        addMissingColumns(routines_->addedColumns());
    // The server catalogue is written by the server alone, without these functions.
    if (database_.compare(QLatin1String("master"), Qt::CaseInsensitive) != 0)
        KeepDateTimeColumnsStored(db_);
    context_.database = database_;
    context_.routines = routines_;
    registerScalarRoutines();
    // The update hook is installed only when some table is tracked. Names are kept upper-case
    // UTF-8, the form noteInsert and insertedInBatch use.
    if (routines_ && !routines_->batchInsertTables().isEmpty()) {
        for (const QString &table : routines_->batchInsertTables())
            batchInsertTables_ << table.toUpper().toUtf8();
        sqlite3_update_hook(db_, &SqlConnection::noteInsert, this);
    }
    createCatalogueTables();
    if (routines_)
        for (const RoutineSet::OpeningStep &step : routines_->openingSteps())
            RunOpeningStep(*this, step);
}

QList<const AddedColumn *> SqlConnection::missingColumns(const QList<AddedColumn> &columns)
{
    QHash<QString, QStringList> tables;   // by upper-case name; empty: no such table
    QList<const AddedColumn *> missing;
    for (const AddedColumn &column : columns) {
        const QString key = column.table.toUpper();
        if (!tables.contains(key)) {
            bool producedRows = false;
            QStringList names;
            const ResultSet found = runSql(QStringLiteral("SELECT name FROM pragma_table_info(:t, 'main')"),
                                           {{QStringLiteral("t"), column.table}}, &producedRows);
            for (const QVariantList &row : found.rows)
                names << row.value(0).toString();
            tables.insert(key, names);
        }
        const QStringList &names = tables[key];
        if (!names.isEmpty() && !names.contains(column.column, Qt::CaseInsensitive))
            missing << &column;
    }
    return missing;
}

// A table made by an older program gains the columns added since, all in
// one write transaction: a connection opening the file at the same time
// waits for it and then finds them there.
void SqlConnection::addMissingColumns(const QList<AddedColumn> &columns)
{
    // The first check skips the transaction when nothing is missing. The list is computed again
    // under the immediate write lock, so a connection that waited for another's addition adds
    // nothing.
    if (columns.isEmpty() || missingColumns(columns).isEmpty())
        return;
    const QScopedValueRollback engineWork(engineWork_, true);
    beginTransaction(true);
    try {
        for (const AddedColumn *column : missingColumns(columns))
            nativeStep(column->statement.toUtf8().constData());
        commitTransaction();
    } catch (const SqlError &) {
        rollbackTransaction();
        throw;
    }
}

// Creates the per-connection temp catalogue tables empty; refreshCatalogue fills them when a
// statement needs them.
void SqlConnection::createCatalogueTables()
{
    nativeStep("CREATE TEMP TABLE sysobjects(id INTEGER PRIMARY KEY, name TEXT COLLATE NOCASE, "
               "xtype TEXT COLLATE NOCASE, type TEXT COLLATE NOCASE, uid INTEGER DEFAULT 1);"
               // object_id() and the procedures' "name in (...)" look names up.
               "CREATE INDEX temp.sysobjects_name ON sysobjects(name);"
               "CREATE TEMP TABLE syscolumns(id INTEGER, name TEXT COLLATE NOCASE, colid INTEGER, "
               "typename TEXT COLLATE NOCASE);"
               // A table's columns are looked up by its id (a save, every time).
               "CREATE INDEX temp.syscolumns_id ON syscolumns(id, colid)");
}

// Registers each scalar routine as an SQLite function whose argument count equals its parameter
// count. A call with another count does not match the function.
void SqlConnection::registerScalarRoutines()
{
    if (!routines_)
        return;
    for (const Routine &routine : routines_->all()) {
        if (routine.kind != Routine::ScalarFunction)
            continue;
        scalarBindings_.push_back(std::make_unique<ScalarBinding>(ScalarBinding{this, &routine}));
        const QByteArray name = routine.name.toUtf8();
        auto body = [](sqlite3_context *context, int argc, sqlite3_value **argv) {
            auto *binding = static_cast<ScalarBinding *>(sqlite3_user_data(context));
            QVariantList args;
            for (int i = 0; i < argc; ++i)
                args.append(ValueFromSqlite(argv[i]));
            // A routine's SqlError becomes the function's error result, so the statement fails
            // with the routine's message instead of an exception crossing SQLite.
            try {
                RoutineCall call(*binding->connection, binding->routine->parameters, args);
                ResultToSqlite(context, binding->routine->scalar(call));
            } catch (const SqlError &error) {
                sqlite3_result_error(context, error.what(), -1);
            }
        };
        sqlite3_create_function_v2(db_, name.constData(), int(routine.parameters.size()), SQLITE_UTF8,
                                   scalarBindings_.back().get(), body, nullptr, nullptr, nullptr);
    }
}

// SQLite leaves autocommit mode exactly while a transaction is open.
bool SqlConnection::inTransaction() const
{
    return sqlite3_get_autocommit(db_) == 0;
}

qint64 SqlConnection::lastInsertRowId() const
{
    return sqlite3_last_insert_rowid(db_);
}

// True only for rows this batch inserted into a tracked table; an untracked table gives an empty
// set and false.
bool SqlConnection::insertedInBatch(const QString &table, qint64 rowid) const
{
    return insertedInBatch_.value(table.toUpper().toUtf8()).contains(rowid);
}

// Update hook: only inserts into the main schema of tracked tables are noted, and names are
// compared ignoring case.
void SqlConnection::noteInsert(void *self, int operation, const char *schema, const char *table, long long rowid)
{
    auto *connection = static_cast<SqlConnection *>(self);
    if (operation != SQLITE_INSERT || qstrcmp(schema, "main") != 0)
        return;
    for (const QByteArray &tracked : connection->batchInsertTables_)
        if (qstricmp(tracked.constData(), table) == 0)
            connection->insertedInBatch_[tracked].insert(rowid);
}

// Runs a script as the engine's own work, so the authorizer lets it through and the read-only
// checks do not apply.
void SqlConnection::executeNative(const QString &script)
{
    const QScopedValueRollback engineWork(engineWork_, true);
    nativeStep(script.toUtf8().constData());
}

// Finds a plan by exact text first. Otherwise the batch is shaped, and a plan stored under the
// same shape key is reused with this text's own literals, or a new one is translated. Only plans
// marked sharesShape are stored by shape. Text entries skip shape-shared writing plans, so a
// stream of one-off updates does not evict the lookups.
SqlConnection::BoundPlan SqlConnection::planFor(const QString &tsql)
{
    if (const BoundPlan *known = plansByText_.find(tsql))
        return *known;
    ShapedBatch batch = ShapeBatch(tsql, context_.routines);
    const BatchPlan *shared = batch.shapeKey.isEmpty() ? nullptr : plansByShape_.find(batch.shapeKey);
    BoundPlan bound{shared ? *shared : TranslateShaped(tsql, batch, context_), std::move(batch.literals)};
    if (!shared && bound.plan.sharesShape)
        plansByShape_.insert(batch.shapeKey, bound.plan);
    // A text run again (the same member looked up twice) skips its shaping
    // too. A write its shape serves is not kept by text: a save's thousand
    // updates, each run once, would only push the lookups out.
    if (!(bound.plan.sharesShape && bound.plan.writes()))
        plansByText_.insert(tsql, bound);
    return bound;
}

// Returns only the batch's first result set, or an empty one when none was produced.
ResultSet SqlConnection::query(const QString &tsql, const SqlParameters &parameters)
{
    BatchResult result = execute(tsql, parameters);
    return result.resultSets.isEmpty() ? ResultSet() : result.resultSets.takeFirst();
}

// A maintenance statement is never planned: a text planned before is none.
std::optional<MaintenanceStatement> SqlConnection::maintenanceIn(const QString &tsql)
{
    if (plansByText_.find(tsql))
        return std::nullopt;
    return ParseMaintenanceStatement(tsql);
}

// A maintenance statement counts as writing, as does any plan whose statements write.
bool SqlConnection::batchWrites(const QString &tsql)
{
    return maintenanceIn(tsql) || planFor(tsql).plan.writes();
}

// Maintenance first, then the plan. A lone EXEC of a system procedure not shadowed by a database
// routine runs on its own path. Otherwise databases are attached and the plan runs bare, in a new
// transaction, or under a savepoint, as the branches below decide.
BatchResult SqlConnection::execute(const QString &tsql, const SqlParameters &parameters, RowSink *firstResult)
{
    if (const std::optional<MaintenanceStatement> maintenance = maintenanceIn(tsql))
        return runMaintenance(*maintenance);
    const BoundPlan bound = planFor(tsql);
    const BatchPlan &plan = bound.plan;
    // insertedInBatch_ restarts only at the top level, not for nested runs from routines or
    // functions.
    if (routineDepth_ == 0 && activeStatements_ == 0)
        insertedInBatch_.clear();   // a new batch
    refuseWritingPlan(plan);
    BatchResult result;
    if (plan.statements.size() == 1 && plan.statements[0].kind == PlannedStatement::Exec
        && findRoutine(plan.statements[0].procedure) == systemRoutines().find(plan.statements[0].procedure)
        && systemRoutines().find(plan.statements[0].procedure)) {
        runProcedureAlone(plan.statements[0], result);
        return result;
    }
    attachDatabases(plan);
    if (activeStatements_ > 0 && (!inTransaction() || !plan.writes())) {
        // Called from a function while a statement runs: that statement's
        // own transaction covers this work, and a read (the delete rule's,
        // from a trigger of a write) has nothing to undo; no savepoint opens
        // while a write is under way.
        runPlan(bound, parameters, result, firstResult);
        return result;
    }
    const bool ownTransaction = !inTransaction();
    // A procedure's statements share one snapshot, a read-only one's too.
    const bool loneExec = plan.statements.size() == 1 && plan.statements.front().kind == PlannedStatement::Exec;
    const bool needsTransaction = plan.writes() || plan.statements.size() > 1 || loneExec;
    // Inside a transaction a lone statement that SQLite undoes by itself on
    // failure needs no savepoint of its own.
    const bool atomic = plan.statements.size() == 1 && plan.statements[0].undoesItself();
    // Outside a transaction, a single plain read runs bare, while a write, several statements or a
    // lone EXEC get a transaction (immediate when the plan writes). Inside an open transaction,
    // only a statement that undoes itself runs bare, and anything else gets a savepoint. A single
    // UPDATE outside a transaction therefore runs as begin, update, commit.
    if (ownTransaction ? !needsTransaction : atomic) {
        try {
            runPlan(bound, parameters, result, firstResult);
        } catch (...) {
            // A failure may leave the schema partly changed, so the catalogue is marked stale for
            // the next refreshCatalogue.
            catalogueVersion_ = -1;
            throw;
        }
        return result;
    }
    if (ownTransaction)
        beginTransaction(plan.writes());
    else
        cachedStep(QStringLiteral("SAVEPOINT tsql_batch"));
    try {
        runPlan(bound, parameters, result, firstResult);
    } catch (...) {
        if (ownTransaction) {
            rollbackTransaction();
        } else {
            // Errors from the savepoint rollback are ignored, so the batch's own error is the one
            // rethrown.
            sqlite3_exec(db_, "ROLLBACK TO tsql_batch; RELEASE tsql_batch", nullptr, nullptr, nullptr);
            catalogueVersion_ = -1;
        }
        throw;
    }
    if (ownTransaction)
        commitTransaction();
    else
        cachedStep(QStringLiteral("RELEASE tsql_batch"));
    return result;
}

// Refused on a connection serving only its own database and inside a transaction. The routine is
// known to exist because execute took this path only after finding it.
void SqlConnection::runProcedureAlone(const PlannedStatement &statement, BatchResult &result)
{
    if (ownDatabaseOnly_)
        throw SqlError(
            QStringLiteral("%1 cannot run on a connection that serves only '%2'.").arg(statement.procedure, database_));
    if (inTransaction())
        throw SqlError(QStringLiteral("%1 cannot run inside a transaction").arg(statement.procedure),
                       ErrorKind::Transaction);
    const Routine *routine = systemRoutines().find(statement.procedure);
    RoutineCall call(*this, routine->parameters, bindArguments(*routine, statement.arguments));
    routine->procedure(call);
    result.resultSets.append(call.takeResultSets());
}

// Allowed only where maintenanceAllowed_ is set and the connection serves more than its own
// database, with no transaction open and no statement running.
BatchResult SqlConnection::runMaintenance(const MaintenanceStatement &statement)
{
    if (ownDatabaseOnly_ || !maintenanceAllowed_)
        throw SqlError(QStringLiteral("BACKUP and RESTORE run only on the standalone program's own connection."));
    if (inTransaction() || activeStatements_ > 0)
        throw SqlError(QStringLiteral("BACKUP and RESTORE cannot run inside a transaction"), ErrorKind::Transaction);
    BatchResult result;
    switch (statement.kind) {
    case MaintenanceStatement::Backup:
        // BACKUP copies this connection's own database and never master.
        if (statement.database.compare(database_, Qt::CaseInsensitive) != 0
            || database_.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0)
            throw SqlError(
                QStringLiteral("Database '%1' can be backed up only on a connection to it.").arg(statement.database));
        WriteBackupFile(db_, statement.disk);
        break;
    case MaintenanceStatement::FileListOnly:
        result.resultSets.append(BackupFileList(statement.disk));
        break;
    case MaintenanceStatement::Restore: {
        const QString live = restoreTarget(statement);
        // A server's tills would go on without a word while the writes it
        // acknowledged since the backup are gone; held, the folder takes no
        // server until the restore is done.
        const DataFolderLock hold(server_.dataFolder());
        if (hold.state() == DataFolderLock::State::HeldElsewhere)
            throw SqlError(QStringLiteral("Database '%1' cannot be restored while %2 serves it; stop the server first.")
                               .arg(statement.database, ServingMark::NamedHolder(server_.dataFolder())));
        if (hold.state() == DataFolderLock::State::Failed)
            throw SqlError(hold.failure());
        // Any mark a killed server left behind is removed while the folder is held, before the
        // file is replaced.
        ServingMark::RemoveLeftMark(server_.dataFolder());
        RestoreBackupFile(statement.disk, live);
        // The restored file may carry another schema, so the catalogue is marked stale.
        catalogueVersion_ = -1;
        break;
    }
    }
    return result;
}

QString SqlConnection::restoreTarget(const MaintenanceStatement &restore) const
{
    const QString live = restore.database.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0
                             ? QString()
                             : server_.databaseFile(restore.database);
    if (live.isEmpty())
        throw SqlError(QStringLiteral("Database '%1' cannot be restored: it is not a database of this server.")
                           .arg(restore.database));
    const QFileInfo liveInfo(live);
    const auto namesLiveFile = [&](const QString &target, const char *extension) {
        const QFileInfo info(target);
        return info.isAbsolute() && QFileInfo(info.absolutePath()).canonicalFilePath() == liveInfo.absolutePath()
               && info.completeBaseName() == liveInfo.completeBaseName()
               && info.suffix().compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
    };
    if (!namesLiveFile(restore.dataMove, "mdf") || !namesLiveFile(restore.logMove, "ldf"))
        throw SqlError(QStringLiteral("The MOVE targets must be the files of '%1' in the data folder: \"%2\".")
                           .arg(restore.database, live));
    return live;
}

// Attaches each database the plan names under its own name as schema, once per connection; a
// schema that already has a file is skipped. Attaching is refused inside a transaction, and it
// runs as engine work so the authorizer allows ATTACH. An attached master file becomes a catalogue
// schema.
void SqlConnection::attachDatabases(const BatchPlan &plan)
{
    for (const PlannedStatement &statement : plan.statements) {
        for (const QString &name : statement.databases) {
            if (ownDatabaseOnly_)
                refuseOtherDatabase(name);
            const QByteArray schema = name.toUtf8();
            if (sqlite3_db_filename(db_, schema.constData()))
                continue;
            const QString file = server_.databaseFile(name);
            if (file.isEmpty())
                throw SqlError(QStringLiteral("Database '%1' does not exist.").arg(name));
            if (inTransaction())
                throw SqlError(QStringLiteral("Database '%1' cannot be opened inside a transaction.").arg(name),
                               ErrorKind::Transaction);
            sqlite3_stmt *attach = nullptr;
            const QScopedValueRollback engineWork(engineWork_, true);
            sqlite3_prepare_v2(db_, "ATTACH DATABASE ?1 AS ?2", -1, &attach, nullptr);
            BindToSqlite(attach, 1, file);
            BindToSqlite(attach, 2, name);
            const int rc = sqlite3_step(attach);
            sqlite3_finalize(attach);
            if (rc != SQLITE_DONE)
                throw SqliteError(db_, ErrorKind::Failure, QStringLiteral("Cannot open database '%1'").arg(name));
            if (file == server_.masterFile())
                catalogueSchemas_.append(name);
        }
    }
}

void SqlConnection::refuseOtherDatabase(const QString &name) const
{
    throw SqlError(QStringLiteral("Database '%1' cannot be reached from this connection, which serves only '%2'.")
                       .arg(name, database_));
}

// The sink is passed by reference through each statement, so once one statement takes it, later
// ones see null.
void SqlConnection::runPlan(const BoundPlan &bound, const SqlParameters &parameters, BatchResult &result, RowSink *sink)
{
    for (const PlannedStatement &statement : bound.plan.statements)
        runStatement(statement, parameters, bound.literals, result, sink);
}

// A statement runs with its common table names set for the authorizer, after its table functions
// are admitted and filled and the catalogue is refreshed if it needs one. A produced result set is
// kept unless runSql streamed it into the sink. Keeping one also withdraws the sink from later
// statements.
void SqlConnection::runStatement(const PlannedStatement &statement, const SqlParameters &parameters,
                                 const QVariantList &literals, BatchResult &result, RowSink *&sink)
{
    if (statement.kind == PlannedStatement::Exec) {
        runExec(statement, result, sink);
        if (!result.resultSets.isEmpty())
            sink = nullptr;   // only the batch's first result set is offered
        return;
    }
    admitTableFunctions(statement);
    if (statement.needsCatalogue)
        refreshCatalogue();
    for (const TableFunctionUse &use : statement.tableFunctions)
        fillTableFunction(use);
    bool producedRows = false;
    RowSink *const offered = sink;
    const QScopedValueRollback commonTables(commonTableNames_, statement.commonTableNames);
    ResultSet rows = runSql(statement.sql, parameters, &producedRows, literals, statement.literals, &sink);
    if (producedRows && sink == offered) {
        sink = nullptr;
        result.resultSets.append(std::move(rows));
    }
    // rowsAffected is taken from each writing statement in turn, so the last one's count stands.
    if (statement.writes)
        result.rowsAffected = sqlite3_changes64(db_);
}

// A routine of this database shadows a system routine of the same name.
const Routine *SqlConnection::findRoutine(const QString &name) const
{
    const Routine *routine = routines_ ? routines_->find(name) : nullptr;
    return routine ? routine : systemRoutines().find(name);
}

// Admission runs only for a top-level call. The outermost read-only routine stays recorded in
// readOnlyRoutine_ while nested routines run. A stream that broke during the procedure is thrown
// after it returns, before its result sets are taken.
void SqlConnection::runExec(const PlannedStatement &statement, BatchResult &result, RowSink *&sink)
{
    const Routine *routine = findRoutine(statement.procedure);
    if (!routine || routine->kind != Routine::Procedure)
        throw SqlError(QStringLiteral("Could not find stored procedure '%1'.").arg(statement.procedure),
                       ErrorKind::Syntax);
    if (routine == systemRoutines().find(statement.procedure))
        throw SqlError(QStringLiteral("%1 must run alone in its batch").arg(statement.procedure));
    RoutineCall call(*this, routine->parameters, bindArguments(*routine, statement.arguments), &sink);
    if (admission_ && routineDepth_ == 0)
        admission_(*routine, call);
    const QScopedValueRollback readOnly(readOnlyRoutine_,
                                        readOnlyRoutine_ || !routine->readOnly ? readOnlyRoutine_ : routine);
    const QScopedValueRollback depth(routineDepth_, routineDepth_ + 1);
    routine->procedure(call);
    if (!call.brokenStream().isEmpty())
        throw SqlError(call.brokenStream());
    result.resultSets.append(call.takeResultSets());
}

// Checked on every statement that is not the engine's own. SQLite tells whether the statement
// could write, and the message names either the read-only query or the read-only procedure.
void SqlConnection::refuseWriteInReadOnlyRoutine(sqlite3_stmt *stmt) const
{
    if (!(readOnlyRoutine_ || readsOnly_) || engineWork_ || sqlite3_stmt_readonly(stmt))
        return;
    if (!readOnlyRoutine_)
        throw SqlError(QStringLiteral("A query only reads: this statement would change data: %1")
                           .arg(QString::fromUtf8(sqlite3_sql(stmt))));
    throw SqlError(QStringLiteral("Procedure %1 is marked read-only but runs a statement that changes data: %2")
                       .arg(readOnlyRoutine_->name, QString::fromUtf8(sqlite3_sql(stmt))));
}

// Applies only to a top-level batch on a read-only connection. A writing EXEC is refused here only
// when its procedure is known; an unknown one reaches runExec's "could not find" error.
void SqlConnection::refuseWritingPlan(const BatchPlan &plan) const
{
    if (!readsOnly_ || routineDepth_ > 0)
        return;
    for (const PlannedStatement &statement : plan.statements) {
        if (!statement.writes)
            continue;
        if (statement.kind != PlannedStatement::Exec)
            throw SqlError(QStringLiteral("A query only reads: the batch holds a statement that changes data."));
        if (findRoutine(statement.procedure))
            throw SqlError(
                QStringLiteral("A query only reads: the procedure %1 changes data.").arg(statement.procedure));
    }
}

// Positional arguments fill parameters in order. After the first named argument, every later one
// must be named, and a name is matched ignoring case. Parameters left unsupplied take their
// defaults when optional, and otherwise fail. For parameters (@a, @b optional with default 0), the
// arguments (1) give [1, 0], while (@b = 2, 1) fail at parameter number 2.
QVariantList SqlConnection::bindArguments(const Routine &routine, const QList<ExecArgument> &arguments) const
{
    const QList<RoutineParameter> &parameters = routine.parameters;
    if (arguments.size() > parameters.size())
        throw SqlError(QStringLiteral("Procedure or function %1 has too many arguments specified.").arg(routine.name));
    QVariantList values(parameters.size());
    QList<bool> supplied(parameters.size(), false);
    bool namedSeen = false;
    for (int i = 0; i < arguments.size(); ++i) {
        int slot = i;
        if (!arguments[i].name.isEmpty()) {
            namedSeen = true;
            slot = -1;
            for (int p = 0; p < parameters.size(); ++p)
                if (parameters[p].name.compare(arguments[i].name, Qt::CaseInsensitive) == 0)
                    slot = p;
            if (slot < 0)
                throw SqlError(
                    QStringLiteral("%1 is not a parameter for procedure %2.").arg(arguments[i].name, routine.name));
        } else if (namedSeen) {
            throw SqlError(QStringLiteral("Must pass parameter number %1 and subsequent parameters as '@name = value'.")
                               .arg(i + 1));
        }
        values[slot] = arguments[i].value;
        supplied[slot] = true;
    }
    for (int p = 0; p < parameters.size(); ++p) {
        if (supplied[p])
            continue;
        if (!parameters[p].optional)
            throw SqlError(QStringLiteral("Procedure or function '%1' expects parameter '%2', which was not supplied.")
                               .arg(routine.name, parameters[p].name));
        values[p] = parameters[p].defaultValue;
    }
    return values;
}

// The cache key carries a marker for engine work or routine context, because the authorizer judges
// the same text differently in each. A cached copy is reused only when it is not running and was
// either never judged or was judged under the current writeKey_.
std::shared_ptr<SqlConnection::PreparedSlot> SqlConnection::prepared(const QString &text)
{
    // The authorizer judges a statement once, when it is prepared: what the
    // engine's own work or a procedure may run is kept apart from the
    // statements' own.
    const QString sql = engineWork_ ? QStringLiteral("/*engine*/") + text
                        : (writeGuard_ || functionAdmission_) && routineDepth_ > 0
                            ? QStringLiteral("/*routine*/") + text
                            : text;
    if (const auto *known = statements_.find(sql);
        known && !(*known)->busy && (!(*known)->judged || (*known)->judgedFor == writeKey_))
        return *known;
    // A statement may run again from inside itself (a function body that
    // queries): the inner run gets its own prepared copy. A statement still
    // running keeps its own reference when the cache drops it.
    auto slot = std::make_shared<PreparedSlot>();
    const QByteArray utf8 = text.toUtf8();
    // Cleared first, so failPrepare and judged reflect only this preparation's authorizer calls.
    refusal_.clear();
    refusalAsked_ = false;
    if (sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &slot->statement,
                           nullptr)
        != SQLITE_OK)
        failPrepare();
    readParameters(*slot);
    slot->judged = refusalAsked_;
    if (slot->judged)
        slot->judgedFor = writeKey_;
    // A running copy stays in the cache; the fresh one then serves only this run and is finalized
    // when its holder lets go.
    if (const auto *known = statements_.find(sql); !known || !(*known)->busy)
        statements_.insert(sql, slot);
    return slot;
}

// Named parameters ":name" come from the caller, "@L<i>" and "@C<i>" are
// the batch's literals bound in the translation's order.
void SqlConnection::readParameters(PreparedSlot &slot)
{
    const int parameterCount = sqlite3_bind_parameter_count(slot.statement);
    for (int i = 1; i <= parameterCount; ++i) {
        const char *rawName = sqlite3_bind_parameter_name(slot.statement, i);
        PreparedSlot::Parameter parameter;
        if (rawName && rawName[0] == '@') {
            parameter.literal = std::atoi(rawName + 2);
            parameter.compared = rawName[1] == kComparedLiteralMark;
        } else {
            parameter.name = QString::fromUtf8(rawName ? rawName + 1 : "");
        }
        slot.parameters.push_back(std::move(parameter));
    }
    slot.held.resize(slot.parameters.size());
}

// A literal parameter's index goes through literalOrder into the batch's literals: index 0 with
// literalOrder [2, 0] binds literals[2]. Bytes are held in slot.held until the bindings are
// cleared.
void SqlConnection::bindParameters(PreparedSlot &slot, const SqlParameters &parameters, const QVariantList &literals,
                                   const QList<int> &literalOrder)
{
    for (size_t p = 0; p < slot.parameters.size(); ++p) {
        PreparedSlot::Parameter &parameter = slot.parameters[p];
        const int index = int(p) + 1;
        if (parameter.literal >= 0) {
            const QVariant &literal = literals.at(literalOrder.at(parameter.literal));
            BindToSqlite(slot.statement, index, parameter.compared ? comparedForm(literal) : literal, slot.held[p]);
            continue;
        }
        const QVariant &value = *callersValue(parameter.name, parameter.lastKey, parameters);
        BindToSqlite(slot.statement, index, value, slot.held[p]);
    }
}

// Prepares or reuses the statement, refuses a write where only reads are allowed, binds and steps.
// It then either streams the rows to the sink or collects them. Undeclared columns are typed once
// all rows are in. producedRows is true for any statement with columns, even one that returned no
// row.
ResultSet SqlConnection::runSql(const QString &sql, const SqlParameters &parameters, bool *producedRows,
                                const QVariantList &literals, const QList<int> &literalOrder, RowSink **sink)
{
    const std::shared_ptr<PreparedSlot> holder = prepared(sql);
    PreparedSlot &slot = *holder;
    sqlite3_stmt *stmt = slot.statement;
    refuseWriteInReadOnlyRoutine(stmt);

    slot.busy = true;
    ++activeStatements_;
    // Whatever ends the stepping, a sink's failure included, the statement
    // is reset: one left stepping would keep its read snapshot (and the
    // connection's view of the database) for as long as the connection
    // lives. The bytes bound go only after the bindings.
    const auto stepped = qScopeGuard([&] {
        --activeStatements_;
        slot.busy = false;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        std::fill(slot.held.begin(), slot.held.end(), QByteArray());
    });
    bindParameters(slot, parameters, literals, literalOrder);
    // SQLite prepares a kept statement again on its first step after the
    // schema changed, and a "*" may then stand for other columns.
    int rc = sqlite3_step(stmt);
    const int columnCount = sqlite3_column_count(stmt);
    const int reprepared = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
    if (slot.columns.size() != columnCount || slot.reprepared != reprepared) {
        slot.columns.clear();
        for (int c = 0; c < columnCount; ++c) {
            ResultColumn column;
            column.name = resultColumnName(stmt, c);
            column.declaredType = QString::fromUtf8(sqlite3_column_decltype(stmt, c));
            column.type = ColumnTypeFromDeclared(column.declaredType);
            slot.columns.append(column);
        }
        slot.reprepared = reprepared;
    }
    ResultSet result;
    result.columns = slot.columns;
    const SqlRow current(stmt, result.columns);
    // Streams only when a sink is offered, the statement has columns, and the sink takes
    // undeclared columns or every column is declared. Taking the sink clears the caller's pointer,
    // which tells runStatement the rows went there.
    RowSink *const streamTo = sink && *sink && columnCount > 0
                                      && ((*sink)->takesUndeclaredColumns() || allDeclared(result.columns))
                                  ? *sink
                                  : nullptr;
    if (streamTo) {
        *sink = nullptr;
        streamTo->begin(result.columns);
    }
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
        if (streamTo) {
            streamTo->row(current);
            continue;
        }
        QVariantList row;
        row.reserve(columnCount);
        for (int c = 0; c < columnCount; ++c)
            row.append(current.value(c));
        result.rows.append(std::move(row));
    }
    if (rc != SQLITE_DONE)
        throw stepError();
    // Streamed rows are not collected, so an undeclared column gets no values here and is inferred
    // as Text.
    for (int c = 0; c < columnCount; ++c) {
        // Read through a const reference: the kept statement's column list is
        // shared and copied only when a type changes.
        if (!std::as_const(result.columns)[c].declaredType.isEmpty())
            continue;
        QVariantList values;
        values.reserve(result.rows.size());
        for (const QVariantList &row : std::as_const(result.rows))
            values.append(row[c]);
        const ColumnType type = ExpressionColumnType(values);
        if (type != std::as_const(result.columns)[c].type)
            result.columns[c].type = type;
        if (type == ColumnType::DateTime)
            for (QVariantList &row : result.rows)
                row[c] = ExpressionColumnValue(row[c], ColumnType::DateTime);
    }
    *producedRows = columnCount > 0;
    return result;
}

// The temp table for a use is created once per connection with the routine's column names and
// types. It is emptied on every use and refilled with the routine's rows. Missing trailing
// arguments take the parameters' defaults, and too many arguments fail before the routine runs.
void SqlConnection::fillTableFunction(const TableFunctionUse &use)
{
    const Routine *routine = routines_ ? routines_->find(use.function) : nullptr;
    const QString table = QStringLiteral("temp.") + QuotedName(use.tempTable);
    if (!createdTableFunctionTables_.contains(use.tempTable)) {
        QStringList columns;
        for (const ResultColumn &column : routine->columns)
            columns.append(QuotedName(column.name) + QLatin1Char(' ') + column.declaredType);
        executeNative(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)")
                          .arg(QuotedName(use.tempTable), columns.join(QStringLiteral(", "))));
        createdTableFunctionTables_.append(use.tempTable);
    }
    executeNative(QStringLiteral("DELETE FROM ") + table);
    QVariantList args = use.arguments;
    while (args.size() < routine->parameters.size())
        args.append(routine->parameters[args.size()].defaultValue);
    if (args.size() > routine->parameters.size())
        throw SqlError(QStringLiteral("Procedure or function %1 has too many arguments specified.").arg(routine->name));
    RoutineCall call(*this, routine->parameters, args);
    const QList<QVariantList> rows = routine->table(call);
    QStringList marks;
    for (int c = 0; c < routine->columns.size(); ++c)
        marks.append(QStringLiteral(":c%1").arg(c));
    const QString insert = QStringLiteral("INSERT INTO %1 VALUES(%2)").arg(table, marks.join(QLatin1Char(',')));
    // The engine's own temporary table, also when a read-only procedure reads the function.
    const QScopedValueRollback engineWork(engineWork_, true);
    for (const QVariantList &row : rows) {
        SqlParameters values;
        for (int c = 0; c < routine->columns.size(); ++c)
            values.insert(QStringLiteral("c%1").arg(c), row.value(c));
        bool producedRows = false;
        runSql(insert, values, &producedRows);
    }
}

// Rebuilds the temp catalogue only when main's schema_version differs from the last one seen; -1
// forces a rebuild. Tables and views become sysobjects rows typed U or V by their schema rowid,
// with their columns numbered from 1. Routines follow, with ids from kRoutineIdBase and their
// parameters as columns.
void SqlConnection::refreshCatalogue()
{
    bool producedRows = false;
    const qint64 version =
        runSql(QStringLiteral("PRAGMA main.schema_version"), {}, &producedRows).rows.value(0).value(0).toLongLong();
    if (version == catalogueVersion_)
        return;
    const QScopedValueRollback engineWork(engineWork_, true);
    executeNative(QStringLiteral(
        "DELETE FROM temp.sysobjects; DELETE FROM temp.syscolumns;"
        "INSERT INTO temp.sysobjects(id, name, xtype, type) SELECT rowid, name,"
        " CASE type WHEN 'table' THEN 'U' ELSE 'V' END, CASE type WHEN 'table' THEN 'U' ELSE 'V' END"
        " FROM main.sqlite_schema WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite!_%' ESCAPE '!';"
        "INSERT INTO temp.syscolumns(id, name, colid, typename) SELECT o.id, c.name, c.cid + 1, c.type"
        " FROM temp.sysobjects o, pragma_table_info(o.name, 'main') c"));
    const QList<Routine> all = routines_ ? routines_->all() : QList<Routine>();
    for (int r = 0; r < all.size(); ++r) {
        const qint64 id = kRoutineIdBase + r;
        runSql(QStringLiteral("INSERT INTO temp.sysobjects(id, name, xtype, type) VALUES(:id, :name, :t, :t)"),
               {{QStringLiteral("id"), id},
                {QStringLiteral("name"), all[r].name},
                {QStringLiteral("t"), all[r].catalogueType()}},
               &producedRows);
        for (int p = 0; p < all[r].parameters.size(); ++p)
            runSql(QStringLiteral(
                       "INSERT INTO temp.syscolumns(id, name, colid, typename) VALUES(:id, :name, :colid, :type)"),
                   {{QStringLiteral("id"), id},
                    {QStringLiteral("name"), all[r].parameters[p].name},
                    {QStringLiteral("colid"), p + 1},
                    {QStringLiteral("type"), all[r].parameters[p].declaredType}},
                   &producedRows);
    }
    catalogueVersion_ = version;
}

// Nested transactions are refused. A leftover claim on the write line is released first, then an
// immediate transaction goes through the line, and a deferred one starts directly.
void SqlConnection::beginTransaction(bool immediate)
{
    if (inTransaction())
        throw SqlError(QStringLiteral("A transaction is already open on this connection"), ErrorKind::Transaction);
    if (lineKnowsHolder_)
        letWriteLockGo();   // SQLite undid the transaction by itself, and nothing ended it since
    if (immediate)
        takeWriteLock();
    else
        cachedStep(QStringLiteral("BEGIN DEFERRED"));
}

// Waits for this connection's turn on the write line until now plus lockWait_. While BEGIN
// IMMEDIATE runs, turn_ points at the turn, so awaitLock retries by the turn's rules. After the
// lock is taken, the line is told, and lineKnowsHolder_ records the claim that must be released
// later.
void SqlConnection::takeWriteLock()
{
    WriteLine::Turn turn(*writeLine_, this, WriteLine::Clock::now() + lockWait_);
    turn.awaitFirstTry();
    {
        const QScopedValueRollback inLine(turn_, &turn);
        cachedStep(QStringLiteral("BEGIN IMMEDIATE"));
    }
    turn.took();
    lineKnowsHolder_ = true;
}

// SQLite's busy handler: a nonzero result retries and zero gives up with a busy error. Outside a
// turn, the deadline is set on the first attempt and PauseBeforeLookingAgain decides each retry
// against it.
int SqlConnection::awaitLock(void *self, int attempt)
{
    auto *connection = static_cast<SqlConnection *>(self);
    if (connection->turn_)
        return connection->turn_->awaitRetry();
    if (attempt == 0)
        connection->lockDeadline_ = WriteLine::Clock::now() + connection->lockWait_;
    return PauseBeforeLookingAgain(attempt, connection->lockDeadline_);
}

// True while the line counts this connection as holder, or while SQLite reports a write
// transaction.
bool SqlConnection::holdsWriteLock() const
{
    return lineKnowsHolder_ || sqlite3_txn_state(db_, nullptr) == SQLITE_TXN_WRITE;
}

void SqlConnection::letWriteLockGo()
{
    lineKnowsHolder_ = false;
    writeLine_->released(this);
}

// A failed commit is rolled back, so the write turn is handed back before the error propagates.
void SqlConnection::commitTransaction()
{
    try {
        cachedStep(QStringLiteral("COMMIT"));
    } catch (...) {
        rollbackTransaction();
        throw;
    }
    // A commit that wrote no page ends without the WAL hook.
    if (lineKnowsHolder_)
        letWriteLockGo();
}

// WAL hook, called after a commit writes pages. Only a commit of main releases the line. At
// kWalCheckpointPages or more pages, a passive checkpoint copies the WAL into the database without
// waiting on readers.
int SqlConnection::walCommitted(void *self, sqlite3 *db, const char *schema, int pages)
{
    if (qstrcmp(schema, "main") == 0)
        static_cast<SqlConnection *>(self)->letWriteLockGo();
    if (pages >= kWalCheckpointPages)
        sqlite3_wal_checkpoint_v2(db, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

// Whether the connection held the write lock is read before the rollback, which ends SQLite's
// write state. SQLite errors are ignored so the method cannot throw, and the catalogue is marked
// stale.
void SqlConnection::rollbackTransaction() noexcept
{
    const bool wrote = holdsWriteLock();
    if (inTransaction())
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    if (wrote)
        letWriteLockGo();
    catalogueVersion_ = -1;
}

// Begins in the constructor. An uncommitted transaction is rolled back by the destructor, so a
// thrown exception undoes its work.
SqlTransaction::SqlTransaction(SqlConnection &connection, Mode mode) : connection_(connection)
{
    connection_.beginTransaction(mode == Immediate);
}

SqlTransaction::~SqlTransaction()
{
    if (open_)
        connection_.rollbackTransaction();
}

void SqlTransaction::commit()
{
    if (!open_)
        throw SqlError(QStringLiteral("The transaction is already finished"), ErrorKind::Transaction);
    // Marked finished before committing: a failed commit already rolls back, and the destructor
    // must not roll back again.
    open_ = false;
    connection_.commitTransaction();
}

// Safe to call more than once; only the first call while open rolls back.
void SqlTransaction::rollback()
{
    if (open_)
        connection_.rollbackTransaction();
    open_ = false;
}
