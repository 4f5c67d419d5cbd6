#pragma once
#include "platform/sqlengine/LruCache.h"
#include "platform/sqlengine/SqlServer.h"
#include "platform/sqlengine/SqlTypes.h"
#include "platform/sqlengine/Translator.h"
#include "platform/sqlengine/WriteLine.h"

#include <QByteArrayView>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;
struct MaintenanceStatement;

// The row a statement stands on, read in place while the engine steps it.
class SqlRow {
public:
    enum class Storage { Null, Integer, Float, Text, Blob };

    // One value of the row: the column is looked up once for all its reads
    // (a connection is used by one thread, so the unguarded value is safe).
    class Cell {
    public:
        Storage storage() const { return storage_; }
        qint64 integer() const;
        double real() const;
        // A text's UTF-8 or a blob's bytes; valid until the next row.
        QByteArrayView bytes() const;

    private:
        friend class SqlRow;
        explicit Cell(sqlite3_value *value);

        sqlite3_value *value_;
        Storage storage_;
    };

    Cell cell(int column) const;
    // The value as execute() gives it in a result set.
    QVariant value(int column) const;

private:
    friend class SqlConnection;
    SqlRow(sqlite3_stmt *statement, const QList<ResultColumn> &columns) : statement_(statement), columns_(columns) { }

    sqlite3_stmt *statement_;
    const QList<ResultColumn> &columns_;
};

// Takes the first result set of a batch row by row while the engine steps
// it, instead of a result set of Qt values. An expression column (no
// declared type) has a kind known only after its last row: a result with
// one is offered only to a sink that settles such columns itself, with
// ExpressionColumnType and ExpressionColumnValue over the values SqlRow::value gives.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual bool takesUndeclaredColumns() const { return false; }
    virtual void begin(const QList<ResultColumn> &columns) = 0;
    virtual void row(const SqlRow &row) = 0;
};

// The kind of a column without a declared type, from all its values: that
// of the first value not null (floating point once any value is); a text
// column whose every value is a stored date and time is a date-time column.
// A value of it in that kind.
ColumnType ExpressionColumnType(const QVariantList &values);
QVariant ExpressionColumnValue(const QVariant &raw, ColumnType type);

// One connection to one database of a SqlServer, speaking T-SQL. Not shared
// between threads; connections are independent (WAL journal,
// synchronous=FULL). A writer waits at most 5 s for the write lock: the
// process's connections to one file in line, first come, first served (see
// WriteLine.h).
//
//   auto db = server.connect(QStringLiteral("PV_TESSVIK"));
//   BatchResult r = db->execute("set nocount on select * from T_L_SHOP");
//   qint64 n = db->execute("update T_L_SHOP set NAME='A' where ID='1'").rowsAffected;
//   db->execute("update T_F_PRINT set data=:Bobvalue1 where ID='x'", {{"Bobvalue1", bytes}});
//
// Every call raises SqlError on failure; SqlError::text() is the message
// (a procedure's refusal begins with kProcedureErrorPrefix). A batch runs in
// one transaction (BEGIN IMMEDIATE when it writes); inside an explicit
// SqlTransaction it runs in a savepoint, unless it is one statement that
// SQLite undoes by itself. On failure the batch leaves nothing changed.
//
// Translations are cached by batch text, and also by shape (literals bound
// as parameters: those of INSERT/UPDATE/DELETE batches, the compared ones of
// queries, see ShapedBatch);
// prepared statements by SQLite text. Both caches drop the entry used least
// recently when full.
class SqlConnection {
public:
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    const QString &databaseName() const { return database_; }
    const SqlServer &server() const { return server_; }

    // Runs a T-SQL batch; every result set and the last rows-affected count.
    // A sink that is given the first result set (see RowSink) gets its rows,
    // and that result set is not in the answer.
    BatchResult execute(const QString &tsql, const SqlParameters &parameters = {}, RowSink *firstResult = nullptr);
    // The first result set of a batch (an empty one when it gives none).
    ResultSet query(const QString &tsql, const SqlParameters &parameters = {});
    // Whether the batch writes (INSERT, UPDATE, DELETE or EXEC of a procedure
    // not marked read-only), as execute() decides to begin IMMEDIATE; a
    // maintenance statement counts as writing. Raises SqlError as execute()
    // does for a batch it cannot translate. The plan is kept for execute().
    bool batchWrites(const QString &tsql);
    // Runs a script in the engine's own dialect (SQLite), for building a
    // database from its schema files. Not for anything built from input:
    // it runs as the engine's own work, which may change the catalogue.
    void executeNative(const QString &script);

    bool inTransaction() const;
    // The rowid of the row the last insert statement of this connection made
    // (a trigger's inserts not counted), 0 before any. Any insert sets it,
    // also one of an earlier request: no proof of what a batch made.
    qint64 lastInsertRowId() const;
    // Whether the running batch (the text given to the outermost execute,
    // with the procedures it calls) inserted the row of that rowid into the
    // table, one of the routine set's batchInsertTables.
    bool insertedInBatch(const QString &table, qint64 rowid) const;

    // Restricts the connection to its own database: names of any other
    // database (three-part names, master's sysdatabases) and sp_attach_db are
    // refused, and sysdatabases holds only this database's row (its file by
    // name, without the folder). Off by default; the application server
    // switches it on for its sessions, before their first statement.
    void setOwnDatabaseOnly(bool on);
    bool ownDatabaseOnly() const { return ownDatabaseOnly_; }

    // What the statements of a guarded connection may write. The authorizer
    // judges a statement once, when it is prepared, by the tables and
    // columns SQLite compiles (not by its text), so `refusal` answers from
    // memory: why a statement may not write the table of the connection's
    // own database (the column for an update), empty when it may. Writes of
    // temp tables and of the database's own triggers (those of its file when
    // the guard is installed: what goes with a deleted record) are not asked
    // about; a temp trigger's are, as its statement's. Only a registered
    // procedure, while it runs, writes past it. (The T-SQL front runs no
    // CREATE, DROP or ALTER: no trigger can carry a write into a procedure's,
    // nor can a session add one.)
    enum class WriteKind { Insert, Update, Delete };
    using WriteRefusal = std::function<QString(WriteKind kind, const QString &table, const QString &column)>;
    // What the authorizer cannot see, the values: a temp trigger refuses the
    // write of `kind` on `table` (an update only when it sets `column`) with
    // `message` when `condition` (SQLite over NEW and OLD) holds, for the
    // session's statements and, with `inRoutines`, inside procedures too.
    // A check on a table or column the database lacks is left out.
    struct RowCheck {
        QString table;
        WriteKind kind;
        QString column;
        QString condition;
        QString message;
        bool inRoutines = false;
        // Checked after the write, on the row as stored (an INTEGER PRIMARY
        // KEY reads -1 before its insert assigns it).
        bool afterWrite = false;
    };
    // Installs the guard, once, with no writes allowed until setWriteRefusal;
    // the application server does it for the connections of its sessions.
    void guardWrites(const QList<RowCheck> &rowChecks);
    // Decides for whom the statements run from now on (`key` names the
    // decision: the operator and what he holds). A statement whose writes
    // the refusal judged is kept for its key and prepared anew under
    // another, so that none authorized for one operator runs for another;
    // one that writes no guarded table is kept for every key.
    void setWriteRefusal(const QString &key, WriteRefusal refusal);
    // For a cache of what some tables hold, whose writes the database's own
    // triggers count in a row (any connection's, any program's): the count
    // as the native statement reads it, prepared once, past the guard; none
    // when it gives no row.
    std::optional<qint64> readCount(const QString &nativeSql);
    // Asked before a procedure that a statement (not another routine) runs:
    // raises SqlError to refuse it. The server sets it for each request.
    using RoutineAdmission = std::function<void(const Routine &, const RoutineCall &)>;
    void setRoutineAdmission(RoutineAdmission admission) { admission_ = std::move(admission); }
    // Asked for each function of the database that a statement (not a
    // routine's, nor a trigger's or view's) calls: a scalar one while the
    // statement is prepared (judged once, under the key of setWriteRefusal),
    // a table-valued one before the statement runs. Answers why the function
    // may not run, empty when it may. The engine's own functions are not asked about.
    using FunctionAdmission = std::function<QString(const Routine &)>;
    void setFunctionAdmission(FunctionAdmission admission) { functionAdmission_ = std::move(admission); }
    // While on, the session's batches only read: a batch with a statement
    // that writes or an EXEC of a procedure not marked read-only is refused
    // before it runs, and any statement the engine does not mark read-only fails.
    void setReadsOnly(bool on) { readsOnly_ = on; }
    // Runs work its caller has admitted as a routine of its own (the server's
    // checked save of operators): the write guard is lifted as for a procedure.
    void runAsRoutine(const std::function<void()> &work);

    // The secrets of a guarded connection: its session's statements read
    // these columns (table, column) as NULL, never refused, and may not call
    // these engine functions; procedures and the database's own triggers
    // read and call them as ever.
    struct Secrets {
        QList<QPair<QString, QString>> columns;
        QStringList functions;
    };
    void keepSecrets(Secrets secrets);

    // Lets the connection run BACKUP, restore filelistonly and the restore
    // batch. Off by default (the application server's sessions never get
    // it); the standalone program's own connection and tessvik-sql turn it
    // on. A connection that serves only its own database refuses them anyway.
    void setMaintenanceAllowed(bool on) { maintenanceAllowed_ = on; }

    // How long the statements of a request may run: past `deadline`, or once
    // `stop` is set (the server is stopping), the running statement and
    // every later one fail with kStatementLimitText, their writes undone
    // with the transaction. An empty limit (the default) lets them run.
    struct StatementLimit {
        std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
        const std::atomic<bool> *stop = nullptr;
    };
    void setStatementLimit(StatementLimit limit);
    static const QString kStatementLimitText;

    // How long a write (or a read meeting a lock) waits for another
    // connection's lock before it fails with SQLite's "database is locked";
    // 5 s by default.
    void setLockWait(std::chrono::milliseconds wait) { lockWait_ = wait; }

private:
    friend class SqlServer;
    friend class SqlTransaction;
    struct PreparedSlot;
    struct ScalarBinding;
    // A translation and the literal values this text binds to it.
    struct BoundPlan {
        BatchPlan plan;
        QVariantList literals;
    };

    SqlConnection(SqlServer server, QString database, const QString &file);
    static void readParameters(PreparedSlot &slot);
    static void bindParameters(PreparedSlot &slot, const SqlParameters &parameters, const QVariantList &literals,
                               const QList<int> &literalOrder);
    void configure();
    // The added columns (see RoutineSet::setAddedColumns) an existing table lacks.
    QList<const AddedColumn *> missingColumns(const QList<AddedColumn> &columns);
    void addMissingColumns(const QList<AddedColumn> &columns);
    void createCatalogueTables();
    void registerScalarRoutines();

    BoundPlan planFor(const QString &tsql);
    // BACKUP, restore filelistonly and the restore batch (see Maintenance.h):
    // only on a connection that may reach every database, outside a transaction.
    std::optional<MaintenanceStatement> maintenanceIn(const QString &tsql);
    BatchResult runMaintenance(const MaintenanceStatement &statement);
    // The live file of the database a restore replaces; its MOVE targets must name it.
    QString restoreTarget(const MaintenanceStatement &restore) const;
    void attachDatabases(const BatchPlan &plan);
    void runPlan(const BoundPlan &bound, const SqlParameters &parameters, BatchResult &result, RowSink *sink);
    void runStatement(const PlannedStatement &statement, const SqlParameters &parameters, const QVariantList &literals,
                      BatchResult &result, RowSink *&sink);
    // A procedure's select added by RoutineCall::addSelect may stream into `sink`.
    void runExec(const PlannedStatement &statement, BatchResult &result, RowSink *&sink);
    void runProcedureAlone(const PlannedStatement &statement, BatchResult &result);
    // Inside a procedure marked read-only, or while only reads run, a
    // statement that would change data fails.
    void refuseWriteInReadOnlyRoutine(sqlite3_stmt *stmt) const;
    // Before anything of a batch runs, while only reads run.
    void refuseWritingPlan(const BatchPlan &plan) const;
    // Why a session's statement may not call the scalar function; empty when it may.
    QString functionRefusal(const char *function, const char *trigger) const;
    void admitTableFunctions(const PlannedStatement &statement) const;
    // Streams the rows into `sink` (and sets it to null) when it can take them.
    ResultSet runSql(const QString &sql, const SqlParameters &parameters, bool *producedRows,
                     const QVariantList &literals = {}, const QList<int> &literalOrder = {}, RowSink **sink = nullptr);
    std::shared_ptr<PreparedSlot> prepared(const QString &sql);
    void fillTableFunction(const TableFunctionUse &use);
    void refreshCatalogue();
    QVariantList bindArguments(const Routine &routine, const QList<ExecArgument> &arguments) const;
    const Routine *findRoutine(const QString &name) const;
    void nativeStep(const char *sql);
    // A statement without rows run often (BEGIN, COMMIT, savepoints): prepared once.
    void cachedStep(const QString &sql);
    static int authorize(void *self, int action, const char *object, const char *detail, const char *schema,
                         const char *trigger);
    // The trigger or view SQLite names as the innermost around what it
    // authorizes; null for the statement's own common tables, which SQLite
    // names there too.
    const char *databaseObject(const char *trigger) const;
    static int progress(void *self);
    // SQLite's busy handler: whether to try a lock again.
    static int awaitLock(void *self, int attempt);
    // SQLite's WAL hook, in place of its own checkpoint after a commit: the
    // line goes on as soon as the lock is let go, not after the checkpoint.
    static int walCommitted(void *self, sqlite3 *db, const char *schema, int pages);
    // The error of a failed step: the statement limit's text when it stopped the step.
    SqlError stepError() const;
    // Why a statement's write of a guarded table or column is refused; empty when it is not.
    QString guardRefusal(int action, const QString &table, const QString &column, const char *schema,
                         const char *trigger) const;
    void addRowCheck(const RowCheck &check, int number);
    static void noteInsert(void *self, int operation, const char *schema, const char *table, long long rowid);
    // Whether a session's statement reads the column as NULL, or may not call the function.
    bool hidesColumn(const QString &table, const QString &column, const char *trigger) const;
    bool refusesFunction(const QString &name) const;
    bool writeGuarded() const { return writeGuard_ && routineDepth_ == 0 && !engineWork_; }
    [[noreturn]] void failPrepare();
    void refuseOtherDatabase(const QString &name) const;

    void beginTransaction(bool immediate);
    // BEGIN IMMEDIATE, waiting in the file's line.
    void takeWriteLock();
    void commitTransaction();
    void rollbackTransaction() noexcept;
    // Before a transaction ends: whether it holds the write lock.
    bool holdsWriteLock() const;
    // After: the next in the line tries.
    void letWriteLockGo();

    SqlServer server_;
    QString database_;
    sqlite3 *db_ = nullptr;
    const RoutineSet *routines_ = nullptr;
    TranslationContext context_;
    LruCache<BoundPlan> plansByText_;
    LruCache<BatchPlan> plansByShape_;
    LruCache<std::shared_ptr<PreparedSlot>> statements_;
    std::vector<std::unique_ptr<ScalarBinding>> scalarBindings_;
    QStringList createdTableFunctionTables_;
    qint64 catalogueVersion_ = -1;
    int activeStatements_ = 0;
    bool ownDatabaseOnly_ = false;
    bool maintenanceAllowed_ = false;
    bool engineWork_ = false;   // the engine itself attaches or fills its catalogue
    const Routine *readOnlyRoutine_ = nullptr;   // the read-only procedure running, outermost
    bool writeGuard_ = false;
    WriteRefusal writeRefusal_;
    QString writeKey_;
    mutable bool refusalAsked_ = false;   // the statement being prepared had a write or a routine judged
    QStringList databaseTriggers_;   // the database's own, read when the guard is installed
    QSet<QString> rowCheckTriggers_;   // the temp triggers of the row checks, by name
    Secrets secrets_;
    QList<QByteArray> batchInsertTables_;   // upper-cased
    QHash<QByteArray, QSet<qint64>> insertedInBatch_;
    RoutineAdmission admission_;
    FunctionAdmission functionAdmission_;
    bool readsOnly_ = false;
    int routineDepth_ = 0;   // procedures running, nested
    QStringList catalogueSchemas_;   // schemas whose file is master.mdf
    QString refusal_;   // why the authorizer denied the last statement
    QStringList commonTableNames_;   // of the statement being prepared and run
    StatementLimit limit_;
    bool limitReached_ = false;
    std::shared_ptr<WriteLine> writeLine_;
    WriteLine::Turn *turn_ = nullptr;   // while a step takes the write lock
    bool lineKnowsHolder_ = false;   // the line counts this connection as the write lock's holder
    std::chrono::milliseconds lockWait_;
    WriteLine::Clock::time_point lockDeadline_;   // of a wait outside the line
};

// An explicit transaction on a connection: begun by the constructor
// (IMMEDIATE takes the write lock at once, as writers must), committed by
// commit(), rolled back by the destructor unless committed.
//
//   SqlTransaction tx(*db);
//   db->execute(...); db->execute(...);
//   tx.commit();
class SqlTransaction {
public:
    enum Mode { Deferred, Immediate };
    explicit SqlTransaction(SqlConnection &connection, Mode mode = Immediate);
    ~SqlTransaction();
    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    void commit();
    void rollback();

private:
    SqlConnection &connection_;
    bool open_ = true;
};
