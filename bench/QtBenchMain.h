#pragma once
// main() of a benchmark that measures widgets, fonts or pictures: one
// application on the offscreen platform, then Google Benchmark.
#include "platform/base/TimeZone.h"

#include <QApplication>

#include <benchmark/benchmark.h>

inline int RunQtBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // As the programs do: the C library reads the time zone once, not per date.
    CacheLocalTimeZone();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
