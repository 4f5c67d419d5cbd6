#pragma once
// main() of a benchmark that measures widgets, fonts or pictures: one
// application on the offscreen platform, then Google Benchmark.
#include <QApplication>

#include <benchmark/benchmark.h>

inline int RunQtBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
