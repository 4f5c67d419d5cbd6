#pragma once
// main() of every benchmark program, and its smoke mode. A run ends with
// status 1 when any benchmark ended with an error (a row check that failed),
// so CTest sees it. With TESSVIK_BENCH_SMOKE set, every fixture shrinks to
// about 1,000 rows (BenchRows) and every benchmark runs one iteration: the
// check that each program runs to its end, not a figure.
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

inline bool BenchSmoke()
{
    static const bool smoke = [] {
        const char *value = std::getenv("TESSVIK_BENCH_SMOKE");
        return value && *value && *value != '0';
    }();
    return smoke;
}

constexpr int kSmokeRows = 1000;

// A fixture's rows: all of them, or at most kSmokeRows in smoke mode.
inline int BenchRows(int full)
{
    return BenchSmoke() ? std::min(full, kSmokeRows) : full;
}

// The sizes of a benchmark over a number of rows: 10,000 and 100,000, or
// kSmokeRows once in smoke mode.
inline void TenAndHundredThousandRows(benchmark::internal::Benchmark *benchmark)
{
    if (BenchSmoke())
        benchmark->Arg(kSmokeRows);
    else
        benchmark->Arg(10000)->Arg(100000);
}

// A fixture's SQL with each {name} replaced by its count (replaced as text:
// arg() would take printf's formats such as %06d for places).
inline QString Sized(QString sql, std::initializer_list<std::pair<const char *, int>> counts)
{
    for (const auto &[name, count] : counts)
        sql.replace(QLatin1Char('{') + QLatin1String(name) + QLatin1Char('}'), QString::number(count));
    return sql;
}

// A benchmark's fixed iteration count: one in smoke mode.
inline int BenchIterations(int full)
{
    return BenchSmoke() ? 1 : full;
}

// The default display reporter, counting the runs that ended with an error.
class ErrorCountingReporter : public benchmark::BenchmarkReporter {
public:
    ErrorCountingReporter() : display_(benchmark::CreateDefaultDisplayReporter()) { }

    bool ReportContext(const Context &context) override
    {
        display_->SetOutputStream(&GetOutputStream());
        display_->SetErrorStream(&GetErrorStream());
        return display_->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            errors_ += run.error_occurred ? 1 : 0;
        display_->ReportRuns(runs);
    }
    void Finalize() override { display_->Finalize(); }
    int Errors() const { return errors_; }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> display_;
    int errors_ = 0;
};

// Google Benchmark over the program's arguments (smoke mode: one iteration
// of each benchmark unless the arguments say otherwise); 1 when a run
// ended with an error.
inline int RunBenchmarks(int argc, char **argv)
{
    std::vector<char *> arguments(argv, argv + argc);
    static char oneIteration[] = "--benchmark_min_time=0";
    if (BenchSmoke())
        arguments.insert(arguments.begin() + 1, oneIteration);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    ErrorCountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Errors() == 0 ? 0 : 1;
}

#define TESSVIK_BENCHMARK_MAIN()                                                                                       \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        return RunBenchmarks(argc, argv);                                                                              \
    }
