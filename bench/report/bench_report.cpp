// Loading and saving a 2,000-line template against reading and writing the
// same bytes raw.
#include "bench/BenchMain.h"
#include "report/TemplateFormat.h"

#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const int TemplateLines = BenchRows(2000);
constexpr int CellsPerLine = 8;

ReportTemplate LargeTemplate()
{
    ReportTemplate tmpl;
    tmpl.HeldByControl = true;
    // Cells of each line share the printable width, the page width minus both margins, starting at
    // the left margin.
    const int width = tmpl.Page.PageWidth - tmpl.Page.LeftMargin - tmpl.Page.RightMargin;
    for (int i = 0; i < TemplateLines; ++i) {
        TReportLine line = TReportLine::CreateLine(tmpl.Page.LeftMargin, CellsPerLine, width);
        line.BandProPerty = QStringLiteral("内容");
        for (int c = 0; c < CellsPerLine; ++c)
            line.Cells[c].CellText = QStringLiteral("会员消费明细 %1-%2 金额合计").arg(i).arg(c);
        tmpl.Lines.push_back(std::move(line));
    }
    // A two-line merge every tenth line.
    for (int i = 0; i + 1 < TemplateLines; i += 10)
        tmpl.AddOwnedCell({i, 0}, {i + 1, 0});
    // Called last, after every line and every merge is in place, so whatever it computes sees the
    // finished template.
    tmpl.MeasureAllCells();
    return tmpl;
}

// Built once through Shared(). It holds the temporary folder, the template, a saved copy on disk
// for the load and raw-read benchmarks, and the serialized bytes used as input and as the byte
// count.
struct Files {
    QTemporaryDir dir;
    // This uses dir, so dir must stay declared before path. Members are built in declaration
    // order.
    QString path = dir.filePath(QStringLiteral("large.rpt"));
    ReportTemplate tmpl = LargeTemplate();
    QByteArray bytes;
    Files()
    {
        QString error;
        // The error text is not checked. The file only has to exist before the first load or raw
        // read.
        SaveToFile(tmpl, path, error);
        // These bytes stand for the file's size in every SetBytesProcessed call and feed
        // ReadTemplate directly. The optional result is dereferenced without a check.
        bytes = *SaveToStream(tmpl);
    }
};

Files &Shared()
{
    // A function-local static, so the fixture is built on the first call. Each benchmark makes
    // that call before its timed loop, so setup is never timed.
    static Files files;
    return files;
}

void BM_LoadTemplateFile(benchmark::State &state)
{
    Files &f = Shared();
    for (auto _ : state) {
        // A fresh template each pass, so every load starts from an empty one.
        ReportTemplate tmpl;
        benchmark::DoNotOptimize(LoadFromFile(tmpl, f.path).Loaded);
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void BM_ParseTemplateBytes(benchmark::State &state)
{
    Files &f = Shared();
    for (auto _ : state) {
        ReportTemplate tmpl;
        benchmark::DoNotOptimize(ReadTemplate(f.bytes, tmpl));
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void BM_ReadBytesRaw(benchmark::State &state)
{
    Files &f = Shared();
    for (auto _ : state) {
        // The baseline: open and read all bytes, with no parsing, so the gap to
        // BM_LoadTemplateFile is the parse cost.
        QFile file(f.path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void BM_SaveTemplateFile(benchmark::State &state)
{
    Files &f = Shared();
    QString error;
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveToFile(f.tmpl, f.path, error));
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void BM_WriteBytesRaw(benchmark::State &state)
{
    Files &f = Shared();
    for (auto _ : state) {
        // QSaveFile writes to a temporary file, and commit() moves it over the path. The raw side
        // therefore pays for an atomic replace.
        QSaveFile file(f.path);
        file.open(QIODevice::WriteOnly);
        file.write(f.bytes);
        benchmark::DoNotOptimize(file.commit());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

}

BENCHMARK(BM_LoadTemplateFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseTemplateBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBytesRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveTemplateFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBytesRaw)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Offscreen is set only when the variable is empty, so a platform chosen by the caller still
    // applies. Without it, QGuiApplication would need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object is created before RunBenchmarks, so the Qt GUI classes used while
    // building templates have an instance to work with.
    QGuiApplication app(argc, argv);
    return RunBenchmarks(argc, argv);
}
