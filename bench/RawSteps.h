#pragma once
// The raw baselines' statements: prepared once, values bound in order (byte
// arrays as texts, doubles as reals, other numbers as whole numbers, an empty
// value as NULL), every row stepped through with its columns read. Every
// prepare, step and transaction is checked: a baseline must not skip work.
#include <QByteArray>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <initializer_list>
#include <span>
#include <sqlite3.h>
#include <vector>

inline sqlite3_stmt *PrepareRaw(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        qFatal("raw statement not prepared: %s", sqlite3_errmsg(db));
    return statement;
}

inline void BindRaw(sqlite3_stmt *statement, std::initializer_list<QVariant> values)
{
    int at = 1;
    for (const QVariant &value : values) {
        if (!value.isValid()) {
            sqlite3_bind_null(statement, at++);
        } else if (value.typeId() == QMetaType::QByteArray) {
            const QByteArray text = value.toByteArray();
            sqlite3_bind_text(statement, at++, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        } else if (value.typeId() == QMetaType::Double) {
            sqlite3_bind_double(statement, at++, value.toDouble());
        } else {
            sqlite3_bind_int64(statement, at++, value.toLongLong());
        }
    }
}

// A column value as BindRaw binds it back unchanged.
inline QVariant RawColumn(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_NULL:
        return {};
    default:
        return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)));
    }
}

// Runs the statement as bound; the first column of its first row (empty for
// none). A failing statement stops the bench: a baseline must not skip work.
inline QVariant StepBoundRaw(sqlite3_stmt *statement)
{
    QVariant first;
    bool firstRow = true;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        if (firstRow)
            first = RawColumn(statement, 0);
        firstRow = false;
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
    }
    if (step != SQLITE_DONE)
        qFatal("raw statement failed: %s", sqlite3_errmsg(sqlite3_db_handle(statement)));
    return first;
}

// Runs the statement with the values, as StepBoundRaw.
inline QVariant StepRaw(sqlite3_stmt *statement, std::initializer_list<QVariant> values = {})
{
    sqlite3_reset(statement);
    BindRaw(statement, values);
    return StepBoundRaw(statement);
}

// Whether the write changed exactly one row; an update guarded by a value
// read before changes none when the row changed in between.
inline bool StepChangesOneRow(sqlite3_stmt *statement, std::initializer_list<QVariant> values)
{
    StepRaw(statement, values);
    return sqlite3_changes(sqlite3_db_handle(statement)) == 1;
}

// The first column of a statement run once, as a whole number (a count).
inline qint64 CountRaw(sqlite3 *db, const char *sql, std::initializer_list<QVariant> values = {})
{
    sqlite3_stmt *statement = PrepareRaw(db, sql);
    const qint64 count = StepRaw(statement, values).toLongLong();
    sqlite3_finalize(statement);
    return count;
}

// Rows a side saved in a run, as its rows counter; a run that saved fewer or
// more rows than it made calls fails.
inline void CountSaved(benchmark::State &state, qint64 saved, qint64 expected)
{
    if (saved != expected)
        state.SkipWithError("the rows saved are not the rows asked for");
    state.counters["rows"] = double(saved);
}

// Runs a statement that takes no values (BEGIN, COMMIT, a fill).
inline void ExecRaw(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK)
        qFatal("raw statement failed: %s: %s", sql, message ? message : sqlite3_errmsg(db));
}

// The work as one write transaction, as the program's call runs it.
template <class Work> void InRawTransaction(sqlite3 *db, Work &&work)
{
    ExecRaw(db, "BEGIN IMMEDIATE");
    work();
    ExecRaw(db, "COMMIT");
}

// A number no earlier call in this process gave: IDs that stay new across
// repetitions, so no repetition replays saved work.
inline int NextBenchId()
{
    static int last = 0;
    return ++last;
}

// Statements prepared once and run by their place in the list.
class RawStatements {
public:
    RawStatements(sqlite3 *db, std::span<const char *const> texts) : db_(db)
    {
        for (const char *sql : texts)
            statements_.push_back(PrepareRaw(db_, sql));
    }
    ~RawStatements()
    {
        for (sqlite3_stmt *statement : statements_)
            sqlite3_finalize(statement);
    }
    RawStatements(const RawStatements &) = delete;
    RawStatements &operator=(const RawStatements &) = delete;

    QVariant Run(size_t which, std::initializer_list<QVariant> values = {})
    {
        return StepRaw(statements_.at(which), values);
    }
    bool RunChangesOneRow(size_t which, std::initializer_list<QVariant> values)
    {
        return StepChangesOneRow(statements_.at(which), values);
    }
    sqlite3 *Db() const { return db_; }

private:
    sqlite3 *db_;
    std::vector<sqlite3_stmt *> statements_;
};
