#pragma once
// The two sides of a query benchmark: the program's road (DBPkg over
// MainConn, the whole result read into its data set) and the raw baseline (a
// prepared SQLite statement stepped over every column of every row).
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "platform/dataset/DataSet.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

inline void TimeDbPkgQuery(benchmark::State &state, const QString &sql)
{
    DBPkg data;
    data.SetConn(MainConn);
    QString error;
    for (auto _ : state) {
        if (!data.DBSQL(sql, error))
            state.SkipWithError(qPrintable(error));
        benchmark::DoNotOptimize(data.GetDS()->RecordCount());
    }
    state.counters["rows"] = data.GetDS()->RecordCount();
}

inline void TimeRawSelect(benchmark::State &state, sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    int rows = 0;
    for (auto _ : state) {
        sqlite3_reset(statement);
        rows = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
            ++rows;
        }
    }
    state.counters["rows"] = rows;
    sqlite3_finalize(statement);
}
