// Exporting the pages of a laid-out 10,000-row report to a BIFF worksheet
// and to RTF, against writing the same texts as label records and RTF
// lines in a plain loop. The measure named for it: each export within 3x
// its raw loop.
#include "bench/QtBenchMain.h"
#include "platform/base/AnsiCodec.h"
#include "platform/dataset/DataSet.h"
#include "report/BandNames.h"
#include "report/PageFile.h"
#include "report/QuorvelReportStyle.h"
#include "report/TemplateFormat.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

namespace {

const int Rows = BenchRows(10000);
constexpr int CellsPerRow = 8;

ReportTemplate DetailTemplate()
{
    ReportTemplate tmpl;
    tmpl.Page.DataLine = 40;
    const int width = tmpl.Page.PageWidth - tmpl.Page.LeftMargin - tmpl.Page.RightMargin;
    // The single detail line: eight cells across the printable width.
    TReportLine line = TReportLine::CreateLine(tmpl.Page.LeftMargin, CellsPerRow, width);
    line.BandProPerty = Band::Detail;
    line.BandPrintProPerty = QStringLiteral("Band");
    tmpl.Lines.push_back(line);
    for (int c = 0; c < CellsPerRow; ++c) {
        const QString field = QStringLiteral("F%1").arg(c);
        // Cell c is bound as a detail field to F0 through F7 and shows "[F0]" through "[F7]" until
        // laid out.
        tmpl.SetCellContain({0, c}, PrintProperty::DetailField, field, u'[' + field + u']', {});
    }
    tmpl.MeasureAllCells();
    return tmpl;
}

// Built once through Shared(). It loads the rows and the template, lays the report out into pages
// once, and then reads those pages back so the raw loops write the very texts the exports see.
struct Fixture {
    QTemporaryDir home;
    DataSet detail;
    TQuorvelReportStyle report;
    // The texts of the laid-out pages, line by line, for the baseline.
    std::vector<std::vector<QString>> lines;

    Fixture()
    {
        // Points TESSVIK_HOME at the temporary folder before the report is loaded or laid out.
        qputenv("TESSVIK_HOME", home.path().toLocal8Bit());
        FieldDefs fields;
        for (int c = 0; c < CellsPerRow; ++c)
            fields.push_back({QStringLiteral("F%1").arg(c), FieldType::String});
        std::vector<Record> rows;
        for (int i = 0; i < Rows; ++i) {
            Record row;
            for (int c = 0; c < CellsPerRow; ++c)
                row.push_back(c % 2 ? QStringLiteral("会员%1{%2}").arg(i).arg(c)
                                    : QStringLiteral("C%1-%2").arg(i).arg(c));
            rows.push_back(row);
        }
        QString error;
        // The load error is not checked here. The qFatal checks below stop the run if layout goes
        // wrong.
        detail.Load(fields, rows, error);
        QByteArray bytes;
        // The template goes through its serialized form and LoadFromStream, the same route a
        // stored template takes.
        WriteTemplate(DetailTemplate(), bytes, error);
        if (!report.LoadFromStream(bytes).Done)
            qFatal("template not loaded");
        report.SetDataset(QStringLiteral("D"), &detail);
        // qFatal aborts the process, so no benchmark ever times a report without pages.
        if (!report.PreparePrint(false).Done)
            qFatal("report not laid out");
        // The exports then read these pages, as from an open preview.
        report.PrintForQvReportPreview = true;
        // Pages are numbered from 1 up to and including PageNum.
        for (int p = 1; p <= report.Counts.PageNum; ++p) {
            ReportTemplate page;
            ReadPageFile(report.PagePath(p), page);
            for (const TReportLine &line : page.Lines) {
                std::vector<QString> texts;
                for (const TReportCell &cell : line.Cells)
                    texts.push_back(cell.CellText);
                lines.push_back(texts);
            }
        }
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

// Appends a 16-bit value low byte first. For example, 0x0204 becomes the bytes 04 02.
void AppendWord(QByteArray &bytes, quint16 value)
{
    char word[2];
    qToLittleEndian(value, word);
    bytes.append(word, 2);
}

// Truncates and rewrites the file. A failed open is not reported.
void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

void BM_SaveToExcelFile(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.report.SaveToExcelFile(f.home.filePath(QStringLiteral("report.xls"))));
    // Read after the loop, so the counter shows the page count the exports ran over.
    state.counters["pages"] = f.report.Counts.PageNum;
}

void BM_LabelRecordsRaw(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        QByteArray bytes;
        // One row per laid-out line across all pages, counted in 16 bits.
        quint16 row = 0;
        for (const auto &line : f.lines) {
            for (size_t c = 0; c < line.size(); ++c) {
                // Sizes below are byte counts after conversion, not character counts.
                const QByteArray text = ToAnsi(line[c]);
                AppendWord(bytes, 0x0204);
                // The length covers the four words that follow plus the text. For example, a
                // 6-byte text gives 8 + 6 = 14.
                AppendWord(bytes, static_cast<quint16>(8 + text.size()));
                AppendWord(bytes, row);
                AppendWord(bytes, static_cast<quint16>(c));
                AppendWord(bytes, 0);
                AppendWord(bytes, static_cast<quint16>(text.size()));
                bytes += text;
            }
            ++row;
        }
        // The file write sits inside the timed loop, as the export's own write does.
        WriteFile(f.home.filePath(QStringLiteral("raw.xls")), bytes);
    }
}

void BM_SaveToWordFile(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.report.SaveToWordFile(f.home.filePath(QStringLiteral("report.rtf"))));
}

void BM_RtfLinesRaw(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        QByteArray bytes;
        for (const auto &line : f.lines) {
            bytes += "\\pard\\plain";
            for (size_t c = 0; c < line.size(); ++c)
                bytes += "\\tql\\tx" + QByteArray::number(int(c) * 1000 + 20);
            bytes += "\r\n{\\plain";
            for (const QString &text : line)
                bytes += "\\tab\\plain\\f0\\fs18 " + ToAnsi(text);
            bytes += "{\\fs1\\par}}\r\n";
        }
        WriteFile(f.home.filePath(QStringLiteral("raw.rtf")), bytes);
    }
}

}

BENCHMARK(BM_SaveToExcelFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelRecordsRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveToWordFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfLinesRaw)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
