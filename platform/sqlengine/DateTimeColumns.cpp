/*
 * Installs, for each table of the main schema, an AFTER INSERT and an AFTER UPDATE trigger that
 * rewrite every DATETIME or SMALLDATETIME column through the registered stored-form function.
 * NeededChanges reads the existing triggers and the column list from sqlite_schema, builds the
 * wanted trigger text per table, and yields a DROP plus CREATE only where the stored text differs.
 * KeepDateTimeColumnsStored makes that comparison once without a lock and again inside BEGIN
 * IMMEDIATE before applying it. The triggers call the function by name, so any connection writing
 * these tables needs it registered.
 */
#include "platform/sqlengine/DateTimeColumns.h"

#include "platform/sqlengine/EngineFunctions.h"
#include "platform/sqlengine/SqlNames.h"
#include "platform/sqlengine/SqliteValues.h"

#include <QMap>
#include <QStringList>

namespace {

[[noreturn]] void Fail(sqlite3 *db)
{
    throw SqliteError(db, ErrorKind::Failure, QStringLiteral("Cannot keep the date-time columns"));
}

// Rows of two text columns.
QList<QPair<QString, QString>> TextPairs(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    // On a failed prepare SQLite leaves statement null, so throwing here leaks nothing.
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        Fail(db);
    QList<QPair<QString, QString>> rows;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        rows.append({QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))),
                     QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 1)))});
    }
    sqlite3_finalize(statement);
    // A loop that stops on anything but SQLITE_DONE met an error such as a busy or locked
    // database. The statement is finalized before this check, so it is released on both paths.
    if (rc != SQLITE_DONE)
        Fail(db);
    return rows;
}

// The DATETIME columns of each table of the main schema.
QMap<QString, QStringList> DateTimeColumns(sqlite3 *db)
{
    QMap<QString, QStringList> columns;
    const auto rows = TextPairs(db,
                                "SELECT m.name, c.name FROM main.sqlite_schema m, pragma_table_info(m.name, 'main') c"
                                " WHERE m.type = 'table' AND m.name NOT LIKE 'sqlite!_%' ESCAPE '!'"
                                " AND upper(trim(c.type)) IN ('DATETIME', 'SMALLDATETIME') ORDER BY m.name, c.cid");
    for (const auto &[table, column] : rows)
        columns[table].append(column);
    return columns;
}

// A trigger that stores the columns' new values in the stored form; it
// writes again only a row whose value came in another form.
QString TriggerSql(const QString &name, const QString &event, const QString &table, const QStringList &columns)
{
    // For one column C the result reads "CREATE TRIGGER n AFTER INSERT ON t FOR EACH ROW WHEN
    // NEW.C IS NOT f(NEW.C) BEGIN UPDATE t SET C = f(NEW.C) WHERE rowid = NEW.rowid; END", with
    // names quoted. IS NOT treats two NULLs as equal, so NULLs and values already in stored form
    // skip the UPDATE. A row the UPDATE wrote already holds the stored form, so the update
    // trigger's WHEN is false when it sees that row.
    QStringList differs;
    QStringList assignments;
    for (const QString &column : columns) {
        const QString stored = QLatin1String(kStoredDateTimeFunction) + QStringLiteral("(NEW.") + QuotedName(column)
                               + ')';
        differs << QStringLiteral("NEW.") + QuotedName(column) + QStringLiteral(" IS NOT ") + stored;
        assignments << QuotedName(column) + QStringLiteral(" = ") + stored;
    }
    return QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW WHEN %4 BEGIN UPDATE %3 SET %5 WHERE rowid = "
                          "NEW.rowid; END")
        .arg(QuotedName(name), event, QuotedName(table), differs.join(QStringLiteral(" OR ")),
             assignments.join(QStringLiteral(", ")));
}

void Execute(sqlite3 *db, const QString &sql)
{
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        Fail(db);
}

// The statements that bring the triggers to what the columns need.
QStringList NeededChanges(sqlite3 *db)
{
    QMap<QString, QString> existing;
    for (const auto &[name, sql] : TextPairs(db, "SELECT name, sql FROM main.sqlite_schema WHERE type = 'trigger'"))
        existing.insert(name, sql);
    QStringList changes;
    const QMap<QString, QStringList> tables = DateTimeColumns(db);
    for (auto it = tables.cbegin(); it != tables.cend(); ++it) {
        QStringList quotedColumns;
        for (const QString &column : it.value())
            quotedColumns << QuotedName(column);
        // The update trigger fires only on "UPDATE OF" these columns, so updates that touch none
        // of them cost nothing. Adding a DATETIME column changes this event text, which makes the
        // trigger differ and be recreated.
        const QList<QPair<QString, QString>> triggers{
            {QStringLiteral("tsql_datetime_insert_") + it.key(), QStringLiteral("INSERT")},
            {QStringLiteral("tsql_datetime_update_") + it.key(),
             QStringLiteral("UPDATE OF ") + quotedColumns.join(',')},
        };
        for (const auto &[name, event] : triggers) {
            const QString wanted = TriggerSql(name, event, it.key(), it.value());
            // sqlite_schema keeps the CREATE text as it was given, so an equal string means the
            // trigger is already as wanted. An absent name gives an empty value, which never
            // equals the wanted text.
            if (existing.value(name) == wanted)
                continue;
            if (existing.contains(name))
                changes << QStringLiteral("DROP TRIGGER ") + QuotedName(name);
            changes << wanted;
        }
    }
    return changes;
}

}   // namespace

void KeepDateTimeColumnsStored(sqlite3 *db)
{
    // This first check takes no write lock, so a database that already has the triggers is only
    // read.
    if (NeededChanges(db).isEmpty())
        return;
    // Another connection may be doing the same: decide again under the write lock.
    Execute(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        // The list is built again under the lock, because another connection may have installed
        // some triggers since the first check.
        for (const QString &change : NeededChanges(db))
            Execute(db, change);
        Execute(db, QStringLiteral("COMMIT"));
    } catch (const SqlError &) {
        // The ROLLBACK result is ignored, so the error that is rethrown is the original one.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}
