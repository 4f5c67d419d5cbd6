// Printing a stock-bill-like report of 10,000 and 100,000 lines to PDF
// (30 lines a page) against a raw QPdfWriter pass that draws the same texts
// in the same cells with the same borders. The measure named for it: within
// 2x of the raw pass, and a peak memory that grows by less than 20 MB from
// 10,000 to 100,000 lines (peak_mb: the peak above the memory held before
// the print started; a size run in a process of its own, as with
// --benchmark_filter=/10000/, since memory freed by an earlier run is reused).
#include "bench/PeakMemory.h"
#include "bench/QtBenchMain.h"
#include "bench/ReportLines.h"
#include "platform/dataset/DataSet.h"
#include "platform/ui/PrintService.h"
#include "report/BandNames.h"
#include "report/CellPainter.h"
#include "report/QuorvelReportStyle.h"
#include "report/TemplateFormat.h"
#include "report/TextMetrics.h"

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// One cell per entry of Fields(); RawPage's loops rely on both template lines having this many
// cells.
constexpr int CellsPerRow = 8;
// Detail lines per page: 10,000 lines make 334 pages (333 full and one of 10), and 100,000 lines
// make 3,334.
constexpr int RowsPerPage = 30;

const QStringList &Fields()
{
    static const QStringList fields = {"CODE", "NAME", "SIZE", "UNIT", "QTY", "PRICE", "AMT", "MEMO"};
    return fields;
}

// A table header of captions and a detail line of eight fields.
ReportTemplate BillTemplate()
{
    ReportTemplate tmpl;
    tmpl.Page.DataLine = RowsPerPage;
    QStringList placeholders;
    for (const QString &field : Fields())
        placeholders << u'[' + field + u']';
    tmpl.Lines.push_back(BandLine(tmpl, Band::TableHeader, CellsPerRow, Fields()));
    tmpl.Lines.push_back(BandLine(tmpl, Band::Detail, CellsPerRow, placeholders));
    for (int c = 0; c < CellsPerRow; ++c)
        tmpl.SetCellContain({1, c}, PrintProperty::DetailField, Fields()[c], placeholders[c], {});
    tmpl.MeasureAllCells();
    return tmpl;
}

// Row i's eight texts: i = 5 gives C0000005, 商品名称5, 6×6, 件, 6, 5.50, 5.25 and 备注 5.
QStringList RowTexts(int i)
{
    return {QStringLiteral("C%1").arg(i, 7, 10, QLatin1Char('0')),
            QStringLiteral("商品名称%1").arg(i % 97),
            QStringLiteral("%1×%2").arg(i % 12 + 1).arg(i % 7 + 1),
            QStringLiteral("件"),
            QString::number(i % 9 + 1),
            QStringLiteral("%1.50").arg(i % 50),
            QStringLiteral("%1.25").arg(i % 300),
            QStringLiteral("备注 %1").arg(i)};
}

// The same texts as RowTexts, as records for the data set.
std::vector<Record> Rows(int count)
{
    std::vector<Record> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Record row;
        for (const QString &text : RowTexts(i))
            row.push_back(text);
        rows.push_back(std::move(row));
    }
    return rows;
}

struct Fixture {
    QTemporaryDir home;
    ReportTemplate tmpl = BillTemplate();

    Fixture()
    {
        // Set before the print service is installed, pointing the program's home at the temporary
        // folder.
        qputenv("TESSVIK_HOME", home.path().toLocal8Bit());
        // Printing writes its PDFs into the printed folder, which PrintedBytes sums and
        // RemovePrinted empties.
        InstallPrintService(std::make_unique<PdfPrintService>(home.filePath(QStringLiteral("printed"))));
    }
};

Fixture &Shared()
{
    // Shared by both benchmarks, so both draw from one template and one temporary folder.
    static Fixture fixture;
    return fixture;
}

qint64 PrintedBytes(const QString &folder)
{
    qint64 bytes = 0;
    for (const QFileInfo &file : QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
        bytes += file.size();
    return bytes;
}

void RemovePrinted(const QString &folder)
{
    QDir(folder).removeRecursively();
}

void BM_PrintToPdf(benchmark::State &state)
{
    Fixture &f = Shared();
    const int count = static_cast<int>(state.range(0));
    DataSet detail;
    QString error;
    FieldDefs fields;
    for (const QString &name : Fields())
        fields.push_back({name, FieldType::String});
    // Loaded outside the timed loop, as the template is too.
    if (!detail.Load(fields, Rows(count), error))
        qFatal("rows not loaded: %s", qPrintable(error));
    TQuorvelReportStyle report;
    QByteArray bytes;
    // The template passes through its written form before the report loads it from the stream.
    if (!WriteTemplate(f.tmpl, bytes, error) || !report.LoadFromStream(bytes).Done)
        qFatal("template not loaded: %s", qPrintable(error));
    report.DataSource = &detail;
    const QString folder = f.home.filePath(QStringLiteral("printed"));
    double peak = 0;
    qint64 printed = 0;
    for (auto _ : state) {
        // Growth is measured from here, above the memory held before this print.
        PeakMemory memory;
        benchmark::DoNotOptimize(report.Print(false));
        peak = std::max(peak, memory.GrowthMb());
        // Sizing and removing the PDFs is not timed; the removal makes the next iteration count
        // only its own file.
        state.PauseTiming();
        printed = PrintedBytes(folder);
        if (printed == 0)
            qFatal("nothing printed");
        RemovePrinted(folder);
        state.ResumeTiming();
    }
    state.counters["rows"] = count;
    state.counters["pages"] = report.Counts.PageNum;
    state.counters["pdf_kb"] = printed / 1024.0;
    state.counters["peak_mb"] = peak;
}

// The same page geometry as the layout's: the header line, then the
// detail lines below it, 30 to a page.
class RawPage {
public:
    // Holds references into the template's lines, so the template must outlive the page; Shared()
    // keeps it for the whole process.
    explicit RawPage(const ReportTemplate &tmpl) : header_(tmpl.Lines[0]), detail_(tmpl.Lines[1]) { }

    void Draw(QPainter &painter, const std::vector<QStringList> &rows, int first, int last) const
    {
        int top = header_.Cells[0].CellRect.Top;
        DrawLine(painter, header_, top, Fields());
        top += header_.LineHeight();
        for (int r = first; r < last; ++r) {
            DrawLine(painter, detail_, top, rows[static_cast<size_t>(r)]);
            top += detail_.LineHeight();
        }
    }

private:
    static void DrawLine(QPainter &painter, const TReportLine &line, int top, const QStringList &texts)
    {
        for (int c = 0; c < CellsPerRow; ++c) {
            const TReportCell &cell = line.Cells[static_cast<size_t>(c)];
            // Moves the cell from its place in the template to this line's top.
            const int shift = top - cell.CellRect.Top;
            const QRect box = ToQRect(cell.CellRect).translated(0, shift);
            painter.setPen(QPen(Qt::black, 1));
            painter.drawLine(box.topLeft(), box.bottomLeft());
            painter.drawLine(box.topLeft(), box.topRight());
            painter.drawLine(box.topRight(), box.bottomRight());
            painter.drawLine(box.bottomLeft(), box.bottomRight());
            // Left and top aligned text needs no layout: drawn at its baseline.
            const QFont font = FontFromLogFont(cell.LogFont);
            painter.setFont(font);
            const QRect text = ToQRect(cell.TextRect).translated(0, shift);
            // The baseline sits at the text box's top plus the font's ascent.
            painter.drawText(QPointF(text.left(), text.top() + QFontMetricsF(font).ascent()), texts[c]);
        }
    }

    const TReportLine &header_;
    const TReportLine &detail_;
};

void BM_RawPdfWriter(benchmark::State &state)
{
    Fixture &f = Shared();
    const int count = static_cast<int>(state.range(0));
    std::vector<QStringList> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        rows.push_back(RowTexts(i));
    const RawPage page(f.tmpl);
    const QString path = f.home.filePath(QStringLiteral("raw.pdf"));
    double peak = 0;
    int pages = 0;
    qint64 printed = 0;
    for (auto _ : state) {
        PeakMemory memory;
        // A new writer in each iteration overwrites raw.pdf.
        QPdfWriter writer(path);
        ApplyPaperToPrinter(f.tmpl.Page, writer);
        QPainter painter;
        if (!painter.begin(&writer))
            qFatal("raw PDF not started");
        // Maps template page units onto the writer's device size.
        painter.setTransform(PageToDevice(QSize(f.tmpl.Page.PageWidth, f.tmpl.Page.PageHeight),
                                          QSizeF(writer.width(), writer.height())));
        pages = 0;
        for (int first = 0; first < count; first += RowsPerPage) {
            // Each page after the first starts with newPage.
            if (first > 0 && !writer.newPage())
                qFatal("raw PDF page not started");
            // The last page may be short: with 10,000 rows its first row is 9,990 and it draws 10.
            page.Draw(painter, rows, first, std::min(count, first + RowsPerPage));
            ++pages;
        }
        if (!painter.end())
            qFatal("raw PDF not finished");
        peak = std::max(peak, memory.GrowthMb());
        printed = QFileInfo(path).size();
    }
    state.counters["rows"] = count;
    state.counters["pages"] = pages;
    state.counters["pdf_kb"] = printed / 1024.0;
    state.counters["peak_mb"] = peak;
}

}

// Iterations(1) makes one print per size, each size a run of its own.
BENCHMARK(BM_PrintToPdf)->Apply(TenAndHundredThousandRows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawPdfWriter)->Apply(TenAndHundredThousandRows)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
