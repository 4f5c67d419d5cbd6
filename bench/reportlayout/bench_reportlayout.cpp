// Laying a 10,000-row report out into page files against a raw baseline:
// the same rows' texts measured once and written as GBK bytes to one file.
#include "bench/QtBenchMain.h"
#include "bench/ReportLines.h"
#include "platform/base/AnsiCodec.h"
#include "platform/dataset/DataSet.h"
#include "report/BandNames.h"
#include "report/QuorvelReportStyle.h"
#include "report/TemplateFormat.h"
#include "report/TextMetrics.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const int Rows = BenchRows(10000);
// Rows are split into this many groups by their KEY value.
constexpr int Groups = 100;
constexpr int CellsPerRow = 8;

const QStringList &Fields()
{
    static const QStringList fields = {"KEY", "CODE", "NAME", "GOODS", "QTY", "PRICE", "AMT", "MEMO"};
    return fields;
}

TReportLine Line(const ReportTemplate &tmpl, const QString &band, const QStringList &texts)
{
    // Every line has CellsPerRow cells. BandLine places texts into those cells for the given band.
    return BandLine(tmpl, band, CellsPerRow, texts);
}

// Group header with the key, table header, a detail line of 8 fields,
// group footer and summary with sums of QTY and AMT.
ReportTemplate GroupedTemplate()
{
    // Line indexes follow push order: 0 group header, 1 table header, 2 detail, 3 group footer, 4
    // summary. The bindings below rely on this order.
    ReportTemplate tmpl;
    tmpl.Page.DataLine = 40;
    QStringList captions, placeholders;
    for (const QString &field : Fields()) {
        captions << field;
        placeholders << u'[' + field + u']';
    }
    tmpl.Lines.push_back(Line(tmpl, Band::GroupHeader, {QStringLiteral("[KEY]"), QStringLiteral("会员消费明细")}));
    tmpl.Lines.push_back(Line(tmpl, Band::TableHeader, captions));
    tmpl.Lines.push_back(Line(tmpl, Band::Detail, placeholders));
    // Positions 4 and 6 hold the sums, matching QTY and AMT at those indexes in Fields().
    const QStringList sums = {QStringLiteral("合计"),         {}, {}, {}, QStringLiteral("[求和(D.QTY)]"), {},
                              QStringLiteral("[求和(D.AMT)]")};
    tmpl.Lines.push_back(Line(tmpl, Band::GroupFooter, sums));
    tmpl.Lines.push_back(Line(tmpl, Band::Summary, sums));
    for (int c = 0; c < CellsPerRow; ++c)
        tmpl.SetCellContain({2, c}, PrintProperty::DetailField, Fields()[c], placeholders[c], {});
    // The group header's first cell shows the current KEY, so each group prints its key.
    tmpl.SetCellContain({0, 0}, PrintProperty::DetailField, QStringLiteral("KEY"), QStringLiteral("[KEY]"), {});
    for (int line : {3, 4})
        for (int c : {4, 6})
            tmpl.SetCellContain({line, c}, PrintProperty::Calculation, QStringLiteral("求和(D.%1)").arg(Fields()[c]),
                                sums[c], {});
    tmpl.MeasureAllCells();
    return tmpl;
}

std::vector<Record> DetailRows()
{
    std::vector<Record> rows;
    rows.reserve(Rows);
    for (int i = 0; i < Rows; ++i)
        rows.push_back({QStringLiteral("组%1").arg(i / (Rows / Groups), 3, 10, QLatin1Char('0')),
                        QStringLiteral("C%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(i),
                        QStringLiteral("商品名称%1").arg(i % 97), i % 9 + 1, QStringLiteral("%1.50").arg(i % 50),
                        QStringLiteral("%1.25").arg(i % 300), QStringLiteral("备注 %1").arg(i)});
    return rows;
}

struct Fixture {
    QTemporaryDir home;
    DataSet detail;
    TQuorvelReportStyle report;
    // Kept so the raw loop can use the detail line's fonts and cell widths.
    ReportTemplate tmpl = GroupedTemplate();
    // Kept for the raw loop, which reads the same values the dataset was loaded with.
    std::vector<Record> rows = DetailRows();

    Fixture()
    {
        // Points TESSVIK_HOME at the temporary folder before the template is loaded.
        qputenv("TESSVIK_HOME", home.path().toLocal8Bit());
        QString error;
        detail.Load({{"KEY", FieldType::String},
                     {"CODE", FieldType::String},
                     {"NAME", FieldType::String},
                     {"GOODS", FieldType::String},
                     {"QTY", FieldType::Integer},
                     {"PRICE", FieldType::Currency},
                     {"AMT", FieldType::Currency},
                     {"MEMO", FieldType::String}},
                    rows, error);
        QByteArray bytes;
        WriteTemplate(tmpl, bytes, error);
        if (!report.LoadFromStream(bytes).Done)
            qFatal("template not loaded");
        // Registered as "D", the name the sum expressions use in D.QTY and D.AMT.
        report.SetDataset(QStringLiteral("D"), &detail);
    }
};

Fixture &Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_LayoutIntoPageFiles(benchmark::State &state)
{
    Fixture &f = Shared();
    for (auto _ : state) {
        // Only the layout is timed. Deleting the pages happens with timing paused, so every pass
        // starts with no page files.
        benchmark::DoNotOptimize(f.report.PreparePrint(false));
        state.PauseTiming();
        f.report.DeletePages();
        state.ResumeTiming();
    }
    // Read after the final DeletePages, so this shows whatever count that call leaves.
    state.counters["pages"] = f.report.Counts.PageNum;
}

void BM_MeasureAndWriteTextsRaw(benchmark::State &state)
{
    Fixture &f = Shared();
    // Index 2 is the detail line, as pushed in GroupedTemplate.
    const TReportLine &detailLine = f.tmpl.Lines[2];
    const QString path = f.home.filePath(QStringLiteral("raw.txt"));
    for (auto _ : state) {
        QByteArray bytes;
        int height = 0;
        for (const Record &row : f.rows)
            for (int c = 0; c < CellsPerRow; ++c) {
                const TReportCell &cell = detailLine.Cells[static_cast<size_t>(c)];
                const QString text = row[static_cast<size_t>(c)].toString();
                // Each text is measured at its cell's width less 4. Heights are summed into one
                // value so the work cannot be discarded.
                height += TextHeight(text, cell.LogFont, cell.CellWidth - 4);
                bytes += ToAnsi(text);
            }
        // The file is opened and written inside the timed loop.
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        benchmark::DoNotOptimize(height);
    }
}

}

BENCHMARK(BM_LayoutIntoPageFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureAndWriteTextsRaw)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
