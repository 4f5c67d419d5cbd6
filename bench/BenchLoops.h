#pragma once
// The loops the benchmarks share: a query through DBPkg per iteration, and
// every column of every row of a raw statement read as text.
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/dataset/DataSet.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <sqlite3.h>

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

inline int StepAllRows(sqlite3_stmt *statement)
{
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c)
            benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
        ++rows;
    }
    return rows;
}
