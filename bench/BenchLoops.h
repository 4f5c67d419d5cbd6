#pragma once
// The loops the benchmarks share: the program's road (DBPkg over MainConn,
// the whole result read into its data set) and the raw baseline (every column
// of every row of a prepared SQLite statement read as text).
#include "bench/RawSteps.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/dataset/DataSet.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <sqlite3.h>
#include <string>

// One load on the program's road; a failure ends the benchmark with its error.
inline void LoadOrSkip(DBPkg &data, const QString &sql, benchmark::State &state)
{
    QString error;
    if (!data.DBSQL(sql, error))
        state.SkipWithError(qPrintable(error));
}

// The program's way as name and its baseline as name + suffix, one after the
// other, on the same argument.
template <class Arg, class Value>
inline void RegisterWithBaseline(const std::string &name, const char *suffix, void (*way)(benchmark::State &, Arg),
                                 void (*baseline)(benchmark::State &, Arg), const Value &value,
                                 benchmark::TimeUnit unit)
{
    benchmark::RegisterBenchmark(name.c_str(), way, value)->Unit(unit);
    benchmark::RegisterBenchmark((name + suffix).c_str(), baseline, value)->Unit(unit);
}

// The raw side of a comparison: DBPkg::DBSQL of the query on MainConn.
inline void RunRawDBSQL(benchmark::State &state, const QString &query)
{
    DBPkg data;
    data.SetConn(MainConn);
    for (auto _ : state) {
        LoadOrSkip(data, query, state);
        benchmark::DoNotOptimize(data.GetDS()->RecordCount());
    }
}

inline void LoadEachIteration(benchmark::State &state, const std::function<QString()> &nextSql)
{
    DBPkg data;
    data.SetConn(MainConn);
    QString error;
    for (auto _ : state) {
        if (!data.DBSQL(nextSql(), error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(data.GetDS()->RecordCount());
    }
    state.counters["rows"] = data.GetDS()->RecordCount();
}

// Every row stepped with its columns read; a failing step stops the bench.
inline int StepAllRows(sqlite3_stmt *statement)
{
    int rows = 0;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
        ++rows;
    }
    if (step != SQLITE_DONE)
        qFatal("raw statement failed: %s", sqlite3_errmsg(sqlite3_db_handle(statement)));
    return rows;
}

inline void TimeDbPkgQuery(benchmark::State &state, const QString &sql)
{
    LoadEachIteration(state, [&sql] { return sql; });
}

inline void TimeRawStatement(benchmark::State &state, sqlite3_stmt *statement)
{
    int rows = 0;
    for (auto _ : state) {
        sqlite3_reset(statement);
        rows = StepAllRows(statement);
    }
    state.counters["rows"] = rows;
}

inline void TimeRawSelect(benchmark::State &state, sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = PrepareRaw(db, sql);
    TimeRawStatement(state, statement);
    sqlite3_finalize(statement);
}
