#pragma once
// main() of every benchmark program, and its smoke mode. A run ends with
// status 1 when any benchmark ended with an error (a row check that failed),
// so CTest sees it. With TESSVIK_BENCH_SMOKE set, every fixture shrinks to
// about 1,000 rows (BenchRows) and every benchmark runs one iteration: the
// check that each program runs to its end, not a figure.
#include <QString>

#include <benchmark/benchmark.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <ostream>
#include <string>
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

// Two benchmarks of one run compared side by side: `over` against `base`.
struct BenchRatio {
    std::string over;
    std::string base;
};

// The rounds (repetitions) of one benchmark: each round's time per
// iteration, wall and CPU, in milliseconds.
struct BenchRounds {
    std::vector<double> wall;
    std::vector<double> cpu;
};

// min / median / max of a side's rounds; the median of an even count is the
// mean of the middle two.
struct BenchSpread {
    double min = 0;
    double median = 0;
    double max = 0;
};

inline BenchSpread SpreadOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    if (n == 0)
        return {};
    return {values.front(), (values[(n - 1) / 2] + values[n / 2]) / 2, values.back()};
}

// The cores this process may run on (a taskset narrows them).
inline int BenchCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 0;
}

inline double BenchLoad()
{
    double load = 0;
    return getloadavg(&load, 1) == 1 ? load : -1;
}

// The default display reporter, counting the runs that ended with an error
// and keeping each benchmark's rounds; after the last run it prints each
// ratio asked for, wall and CPU time, of the medians of the two sides'
// rounds, with their spread, the cores and the load average at the start and
// the end of the run.
class ErrorCountingReporter : public benchmark::BenchmarkReporter {
public:
    explicit ErrorCountingReporter(std::vector<BenchRatio> ratios = {})
        : display_(benchmark::CreateDefaultDisplayReporter()), ratios_(std::move(ratios))
    {
    }

    bool ReportContext(const Context &context) override
    {
        loadAtStart_ = BenchLoad();
        display_->SetOutputStream(&GetOutputStream());
        display_->SetErrorStream(&GetErrorStream());
        return display_->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            errors_ += run.error_occurred ? 1 : 0;
            if (!run.error_occurred && run.run_type == Run::RT_Iteration && run.iterations > 0) {
                BenchRounds &rounds = rounds_[run.run_name.str()];
                rounds.wall.push_back(run.real_accumulated_time * 1000 / double(run.iterations));
                rounds.cpu.push_back(run.cpu_accumulated_time * 1000 / double(run.iterations));
            }
        }
        display_->ReportRuns(runs);
    }
    void Finalize() override
    {
        display_->Finalize();
        for (const BenchRatio &ratio : ratios_)
            PrintRatio(ratio);
    }
    int Errors() const { return errors_; }

private:
    void PrintRatio(const BenchRatio &ratio)
    {
        const auto over = rounds_.find(ratio.over);
        const auto base = rounds_.find(ratio.base);
        if (over == rounds_.end() || base == rounds_.end())
            return;
        std::ostream &out = GetOutputStream();
        char line[256];
        std::snprintf(line, sizeof line, "ratio %s / %s: %zu and %zu rounds on %d cores, load %.1f to %.1f\n",
                      ratio.over.c_str(), ratio.base.c_str(), over->second.wall.size(), base->second.wall.size(),
                      BenchCores(), loadAtStart_, BenchLoad());
        out << line;
        PrintSide(out, "wall", over->second.wall, base->second.wall);
        PrintSide(out, "CPU ", over->second.cpu, base->second.cpu);
    }
    static void PrintSide(std::ostream &out, const char *what, const std::vector<double> &over,
                          const std::vector<double> &base)
    {
        const BenchSpread o = SpreadOf(over);
        const BenchSpread b = SpreadOf(base);
        char line[256];
        std::snprintf(line, sizeof line, "  %s %.3g / %.3g / %.3g ms against %.3g / %.3g / %.3g ms: %.2fx\n", what,
                      o.min, o.median, o.max, b.min, b.median, b.max, b.median > 0 ? o.median / b.median : 0.0);
        out << line;
    }

    std::unique_ptr<benchmark::BenchmarkReporter> display_;
    std::vector<BenchRatio> ratios_;
    std::map<std::string, BenchRounds> rounds_;
    double loadAtStart_ = -1;
    int errors_ = 0;
};

// Google Benchmark over the program's arguments (smoke mode: one iteration
// of each benchmark unless the arguments say otherwise), printing the
// ratios asked for at the end; 1 when a run ended with an error.
inline int RunBenchmarks(int argc, char **argv, std::vector<BenchRatio> ratios = {})
{
    std::vector<char *> arguments(argv, argv + argc);
    static char oneIteration[] = "--benchmark_min_time=0";
    if (BenchSmoke())
        arguments.insert(arguments.begin() + 1, oneIteration);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    ErrorCountingReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Errors() == 0 ? 0 : 1;
}

#define TESSVIK_BENCHMARK_MAIN()                                                                                       \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        return RunBenchmarks(argc, argv);                                                                              \
    }
