#pragma once
// What the workbook benchmarks share: the workbook read anew each run, and
// the untimed clean-up between runs.
#include "core/data/DBConnection.h"
#include "core/data/Globals.h"
#include "platform/office/Workbook.h"
#include "platform/sqlengine/SqlConnection.h"

#include <benchmark/benchmark.h>

#include <optional>

// Null (the run marked with the reader's error and the writer's) when the
// workbook cannot be read.
inline std::optional<Workbook> ReadBenchWorkbook(benchmark::State &state, const QString &path,
                                                 const QString &writeError)
{
    QString readError;
    std::optional<Workbook> book = ReadWorkbook(path, readError);
    if (!book)
        state.SkipWithError(qPrintable(readError + writeError));
    return book;
}

// Runs the batch on MainConn outside the timing.
inline void RunUntimed(benchmark::State &state, const QString &batch)
{
    state.PauseTiming();
    MainConn->Direct().execute(batch);
    state.ResumeTiming();
}
