#pragma once
#include "platform/sqlengine/SqlTypes.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <mutex>

class RowSink;
class SqlConnection;

// A declared parameter of a procedure or function, named as in T-SQL
// ("@TRADENO"). An optional parameter takes defaultValue when not supplied.
struct RoutineParameter {
    RoutineParameter(QString name_, QString declaredType_, bool optional_ = false, QVariant defaultValue_ = {})
        : name(std::move(name_)), declaredType(std::move(declaredType_)), optional(optional_),
          defaultValue(std::move(defaultValue_))
    {
    }
    QString name;
    QString declaredType;
    bool optional;
    QVariant defaultValue;
};

// One call of a procedure or function: its arguments by declared name, the
// connection it runs on (inside the caller's transaction), and the result
// sets a procedure returns. `firstResult` is the caller's sink still waiting
// for the batch's first result set (see RowSink), if any.
class RoutineCall {
public:
    RoutineCall(SqlConnection &connection, const QList<RoutineParameter> &parameters, QVariantList arguments,
                RowSink **firstResult = nullptr);

    QVariant arg(const QString &name) const;   // "@X" or "X", any letter case; null when unknown
    QVariant arg(int index) const;
    QString text(const QString &name) const { return arg(name).toString(); }
    SqlConnection &connection() const { return connection_; }

    void addResultSet(ResultSet resultSet) { resultSets_.append(std::move(resultSet)); }
    // Adds the first result set of the select `tsql` as the next result set,
    // as addResultSet(connection().query(...)) does; when it is the batch's
    // first and the caller's sink takes it, its rows go straight to that sink
    // as the engine steps them, without a result set of Qt values.
    void addSelect(const QString &tsql, const SqlParameters &parameters = {});
    QList<ResultSet> takeResultSets() { return std::move(resultSets_); }
    // A streamed select that failed after its sink began: the call fails
    // with it even when the body caught it, so no sink is left half filled.
    const QString &brokenStream() const { return brokenStream_; }

    // Ends the call with a refusal: the caller's statement fails with
    // kProcedureErrorPrefix + message and every change of the batch is undone.
    [[noreturn]] void refuse(const QString &message) const;

private:
    SqlConnection &connection_;
    const QList<RoutineParameter> &parameters_;
    QVariantList arguments_;
    RowSink **firstResult_;
    QList<ResultSet> resultSets_;
    QString brokenStream_;
};

using ProcedureBody = std::function<void(RoutineCall &)>;
using ScalarFunctionBody = std::function<QVariant(RoutineCall &)>;
// Rows in the order of the function's declared columns.
using TableFunctionBody = std::function<QList<QVariantList>(RoutineCall &)>;

// A procedure, scalar function or table-valued function written in C++.
// Bodies use only the engine's interface (RoutineCall::connection()).
struct Routine {
    enum Kind { Procedure, ScalarFunction, TableFunction };
    Kind kind = Procedure;
    QString name;
    QList<RoutineParameter> parameters;
    QList<ResultColumn> columns;   // table functions: the result columns
    ProcedureBody procedure;
    ScalarFunctionBody scalar;
    TableFunctionBody table;
    // An inline table function: a SQLite select in which ?1, ?2, ... stand for
    // the arguments; it replaces the call in FROM, so the caller's conditions
    // reach its tables' indexes.
    QString inlineSelect;
    // A procedure that only reads: a lone EXEC of it takes no write lock, and
    // any statement it runs that would change something fails.
    bool readOnly = false;

    QString catalogueType() const;   // sysobjects.xtype: "P", "FN" or "TF"
};

// A column the schema scripts add to a table made before it, with its
// statement in SQLite ("ALTER TABLE T ADD COLUMN C ...").
struct AddedColumn {
    QString table;
    QString column;
    QString statement;
};

// The routines of one database, found by name in any letter case; adding a
// name again replaces its routine.
class RoutineSet {
public:
    void addProcedure(const QString &name, QList<RoutineParameter> parameters, ProcedureBody body);
    void addScalarFunction(const QString &name, QList<RoutineParameter> parameters, ScalarFunctionBody body);
    void addTableFunction(const QString &name, QList<RoutineParameter> parameters, QList<ResultColumn> columns,
                          TableFunctionBody body);
    void addInlineTableFunction(const QString &name, QList<RoutineParameter> parameters, QList<ResultColumn> columns,
                                QString select);

    // Marks a registered procedure as one that only reads (see Routine::readOnly).
    void markReadOnly(const QString &name);
    // The same for a procedure the database may have beside the shipped ones
    // (a shop's own check), whenever it is registered, before or after.
    void declareReadOnly(const QString &name);

    const Routine *find(const QString &name) const;
    const QList<Routine> &all() const { return routines_; }

    // Columns a database file made by an older program may lack: each
    // connection adds those its existing tables lack as it opens. Setting
    // them again replaces them.
    void setAddedColumns(QList<AddedColumn> columns) { addedColumns_ = std::move(columns); }
    const QList<AddedColumn> &addedColumns() const { return addedColumns_; }
    // What else the routines need of a file made by an older program: each
    // connection runs the steps as it opens, after adding the columns, so
    // that no routine changes the schema while it runs. A step mends only a
    // file it finds lacking, once: it looks again under the write lock, so
    // two connections opening the file together mend it once.
    struct OpeningStep {
        std::function<bool(SqlConnection &)> lacks;
        std::function<void(SqlConnection &)> mend;
    };
    void addOpeningStep(OpeningStep step) { openingSteps_.append(std::move(step)); }
    const QList<OpeningStep> &openingSteps() const { return openingSteps_; }
    // Tables whose rows inserted by the running batch a connection keeps
    // apart (SqlConnection::insertedInBatch), for routines that may act only
    // on rows their batch made.
    void setBatchInsertTables(QStringList tables) { batchInsertTables_ = std::move(tables); }
    const QStringList &batchInsertTables() const { return batchInsertTables_; }

private:
    void add(Routine routine);
    QList<Routine> routines_;
    QList<AddedColumn> addedColumns_;
    QList<OpeningStep> openingSteps_;
    QStringList batchInsertTables_;
    QHash<QString, int> byUpperName_;
    QSet<QString> declaredReads_;   // upper-case names
};

// Routines per database name (any letter case). Register at start-up,
// before the first connection; lookups are thread-safe.
class RoutineCatalog {
public:
    static RoutineCatalog &global();

    RoutineSet &database(const QString &name);   // made on first use
    const RoutineSet *find(const QString &name) const;   // null when none registered

private:
    mutable std::mutex mutex_;
    std::map<QString, std::unique_ptr<RoutineSet>> sets_;
};
