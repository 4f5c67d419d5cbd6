#pragma once
#include "platform/sqlengine/Routines.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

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
    QString sql;                 // Query: the SQLite text
    bool writes = false;         // INSERT, UPDATE, DELETE or EXEC
    bool needsCatalogue = false; // reads sysobjects / syscolumns / object_id()
    QStringList databases;       // other databases it reads ("master" for sysdatabases)
    QList<TableFunctionUse> tableFunctions;
    QString procedure;           // Exec: the procedure name
    QList<ExecArgument> arguments;
};

struct BatchPlan {
    QList<PlannedStatement> statements;
    bool writes() const;
};

// What the translation depends on: the current database (three-part names
// naming it are shortened) and the routines callable from it.
struct TranslationContext {
    QString database;
    const RoutineSet *routines = nullptr;  // may be null
};

// Translates a T-SQL batch into SQLite statements. Statements need no
// semicolons: a new one starts at a statement keyword at the top level.
// Raises SqlError naming the first construct it does not handle; nothing is
// ever passed on half-translated.
BatchPlan TranslateBatch(const QString &tsql, const TranslationContext &context);
