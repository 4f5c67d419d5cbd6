#pragma once
#include "platform/sqlengine/Routines.h"
#include "platform/sqlengine/Tokenizer.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Parentheses nest at most this deep in a statement; deeper ones are
// refused before translation (SQLite's own parser gives up not far beyond).
constexpr int kMostNestedParentheses = 32;

// An argument of an EXEC: named ("@X = value") or positional (empty name).
struct ExecArgument {
    QString name;
    QVariant value;
};

// A table-valued function in a FROM clause: the engine fills the temporary
// table tempTable with the function's rows before the statement runs.
struct TableFunctionUse {
    QString function;
    QVariantList arguments;
    QString tempTable;
};

// One statement of a batch, ready for SQLite.
struct PlannedStatement {
    enum Kind { NoOp, Query, Exec };
    Kind kind = NoOp;
    QString sql;   // Query: the SQLite text
    bool writes = false;   // INSERT, UPDATE, DELETE or EXEC (but of a read-only procedure)
    bool needsCatalogue = false;   // reads sysobjects / syscolumns / object_id()
    QStringList databases;   // other databases it reads ("master" for sysdatabases)
    QList<TableFunctionUse> tableFunctions;
    QStringList tableFunctionNames;   // every table-valued function it reads, inline ones too
    QString procedure;   // Exec: the procedure name
    QList<ExecArgument> arguments;
    bool callsRoutines = false;   // calls a scalar function of the database (C++)
    QList<int> literals;   // sql's parameter @L<i> takes the batch's literal literals[i]
    // The common table expressions it defines (WITH name AS (...)), anywhere
    // in it: SQLite names them where it names views and triggers.
    QStringList commonTableNames;

    // Whether SQLite undoes the statement by itself when it fails: it fills
    // no table-function table, refreshes no catalogue and calls no C++ code
    // that could run statements of its own.
    bool undoesItself() const;
};

struct BatchPlan {
    QList<PlannedStatement> statements;
    bool sharesShape = false;   // every literal is bound: serves every text of the same shape
    bool writes() const;
};

// The shape of a batch. Some of its whole-number and text literals are to be
// bound as parameters: texts that differ only in those values then have the
// same shapeKey and can share one translation and one prepared statement (as
// SQL Server's simple parameterisation). In INSERT, UPDATE or DELETE batches
// without a SELECT that is every such literal; in batches of SELECT
// statements alone, those compared with a value and the arguments of inline
// table functions of `routines`, so that a literal that names a result column
// or orders by position stays in the text. A bound literal behaves as the
// same literal written in the text (SQLite gives neither an affinity).
// Decimal numbers stay in the text: SQLite's own reading of them decides.
// In the SQLite text a bound literal is a parameter "@L<i>" (see
// PlannedStatement::literals), or "@C<i>" when it is compared with a value:
// that one is bound in the form a DATETIME column stores when it reads as a
// date with a time (StoredDateTimeLiteral), as a literal in the text is
// written.
inline constexpr char16_t kLiteralMark = u'L';
inline constexpr char16_t kComparedLiteralMark = u'C';

struct ShapedBatch {
    QString shapeKey;   // empty when nothing is bound
    QVariantList literals;   // the values of the bound literals, in text order
};
ShapedBatch ShapeBatch(const QString &tsql, const RoutineSet *routines = nullptr);

// What the translation depends on: the current database (three-part names
// naming it are shortened) and the routines callable from it.
struct TranslationContext {
    QString database;
    const RoutineSet *routines = nullptr;   // may be null
    // The catalogue of databases is the connection's own row of it
    // (temp.own_sysdatabases) on a connection that serves only its database.
    bool ownDatabaseOnly = false;
};

// Translates a T-SQL batch into SQLite statements. Statements need no
// semicolons: a new one starts at a statement keyword at the top level.
// Raises SqlError naming the first construct it does not handle; nothing is
// ever passed on half-translated.
BatchPlan TranslateBatch(const QString &tsql, const TranslationContext &context);
// The same for a batch of that shape: its literals become parameters @L<i>.
BatchPlan TranslateShaped(const QString &tsql, const ShapedBatch &batch, const TranslationContext &context);
