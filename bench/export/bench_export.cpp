// Grid export and list opening against their nearest raw baselines, in the
// same run: 100,000 rows × 14 columns written by xlsx ways 1 and 3 against
// libxlsxwriter fed the same cells directly (peak memory growth reported),
// and a list of 100,000 rows opened by TfrmBaseList against DBPkg::DBSQL of
// its query on a copy of the shipped database.
#include "bench/PeakMemory.h"
#include "bench/QtBenchMain.h"
#include "bench/ShippedBenchDatabase.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "platform/office/TableSource.h"
#include "platform/office/XlsxExport.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"
#include "screens/forms/BaseList.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {

// Every export benchmark counts kRows items per iteration, and BM_OpenTheList requires the opened
// list to hold exactly kRows records.
const int kRows = BenchRows(100000);
// Column indexes 0 to 8 are text, 9 to 12 numbers and 13 the date. Column, Value and Text all
// split on kTextColumns and kColumns - 1, so changing either constant moves all three at once.
constexpr int kColumns = 14;
constexpr int kTextColumns = 9;   // then four numbers and a date

// The cells once, as a grid would give them.
class BenchTable : public TableSource {
public:
    // Fills three flat arrays. texts_ holds 9 entries per row, numbers_ 4 and dates_ 1, so cell
    // (r, c) is found by arithmetic alone. Every third text column holds a running number: row 2,
    // column 3 gives 2*14+3 = 31, padded to "00000031". The other text columns hold three
    // characters starting at (r + c) % 17, plus the column index. A start of at most 16 keeps
    // three characters inside the 20-character string.
    BenchTable()
    {
        const QString names = QStringLiteral("王李张刘陈杨黄赵吴周伟芳娜敏静丽强磊军洋");
        const QDateTime first(QDate(2021, 3, 1), QTime(8, 30));
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kTextColumns; ++c)
                texts_ << (c % 3 == 0 ? QStringLiteral("%1").arg(r * kColumns + c, 8, 10, QLatin1Char('0'))
                                      : names.mid((r + c) % 17, 3) + QString::number(c));
            for (int c = 0; c < 4; ++c)
                numbers_.push_back(r * 0.25 + c);
            // Rows are two minutes apart, so row 100 falls 200 minutes after 08:30, at 11:50 on 1
            // March 2021.
            dates_ << first.addSecs(qint64(r) * 120);
        }
    }
    int ColumnCount() const override { return kColumns; }
    TableColumn Column(int column) const override
    {
        const CellKind kind = column < kTextColumns   ? CellKind::Text
                              : column < kColumns - 1 ? CellKind::Number
                                                      : CellKind::Date;
        return {QStringLiteral("列%1").arg(column), kind, true};
    }
    int RowCount() const override { return kRows; }
    // Returns typed values so the exporters can write numbers and dates as such. Row 2, column 10
    // reads numbers_[2*4 + 1] = 9, which holds 2*0.25 + 1 = 1.5.
    QVariant Value(int row, int column) const override
    {
        if (column < kTextColumns)
            return texts_[row * kTextColumns + column];
        if (column < kColumns - 1)
            return numbers_[size_t(row * 4 + column - kTextColumns)];
        return dates_[row];
    }
    // Same indexing as Value, but numbers and dates come back as display text. The direct baseline
    // uses this form only for its pre-encoded text columns.
    QString Text(int row, int column) const override
    {
        if (column < kTextColumns)
            return texts_[row * kTextColumns + column];
        if (column < kColumns - 1)
            return QString::number(numbers_[size_t(row * 4 + column - kTextColumns)]);
        return dates_[row].toString(QStringLiteral("yyyy/M/d H:mm:ss"));
    }

private:
    QStringList texts_;
    std::vector<double> numbers_;
    QList<QDateTime> dates_;
};

// Built on the first call and reused by every later call, so the 100,000-row construction is paid
// once per process rather than per iteration.
BenchTable &Table()
{
    static BenchTable table;
    return table;
}

// The temporary directory lives until the process exits. Every iteration gets the same path and
// overwrites the previous file, so disk use stays at one file per name.
QString OutputFile(const char *name)
{
    static QTemporaryDir dir;
    return dir.filePath(QLatin1String(name));
}

// The same cells straight into libxlsxwriter: texts already UTF-8, numbers
// and dates typed, constant memory.
void BM_DirectXlsxWriter(benchmark::State &state)
{
    const BenchTable &table = Table();
    // The text cells are converted to UTF-8 before the timed loop, so the baseline measures
    // libxlsxwriter alone.
    std::vector<QByteArray> utf8;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kTextColumns; ++c)
            utf8.push_back(table.Text(r, c).toUtf8());
    double peak = 0;
    for (auto _ : state) {
        // Measures growth from this point only, so each iteration's peak is taken separately and
        // the largest one is reported.
        PeakMemory growth;
        lxw_workbook_options options{};
        // In libxlsxwriter's constant-memory mode each row is flushed once a later row is started.
        // Rows must therefore be written in ascending order, as the loops below do.
        options.constant_memory = LXW_TRUE;
        lxw_workbook *book = workbook_new_opt(OutputFile("direct.xlsx").toUtf8().constData(), &options);
        lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
        lxw_format *date = workbook_add_format(book);
        format_set_num_format(date, "yyyy-mm-dd hh:mm:ss");
        // Row 0 takes the captions, so data row r goes to sheet row r + 1.
        for (int c = 0; c < kColumns; ++c)
            worksheet_write_string(sheet, 0, c, table.Column(c).caption.toUtf8().constData(), nullptr);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kTextColumns; ++c)
                worksheet_write_string(sheet, r + 1, c, utf8[size_t(r * kTextColumns + c)].constData(), nullptr);
            for (int c = kTextColumns; c < kColumns - 1; ++c)
                worksheet_write_number(sheet, r + 1, c, table.Value(r, c).toDouble(), nullptr);
            const QDateTime moment = table.Value(r, kColumns - 1).toDateTime();
            // Seconds go in as a double. Sub-second parts are dropped, which loses nothing because
            // every date here falls on a whole minute.
            lxw_datetime when{moment.date().year(), moment.date().month(),  moment.date().day(),
                              moment.time().hour(), moment.time().minute(), double(moment.time().second())};
            worksheet_write_datetime(sheet, r + 1, kColumns - 1, &when, date);
        }
        workbook_close(book);
        peak = std::max(peak, growth.GrowthMb());
    }
    state.counters["peak_growth_MB"] = peak;
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Shared timing loop for the project's exporters. Only the write call sits inside the PeakMemory
// scope, and any result other than Done marks the run as failed.
void RunWay(benchmark::State &state, const std::function<ExportResult(const QString &)> &write)
{
    double peak = 0;
    for (auto _ : state) {
        PeakMemory growth;
        if (write(OutputFile("way.xlsx")).kind != ExportResult::Done)
            state.SkipWithError("the export failed");
        peak = std::max(peak, growth.GrowthMb());
    }
    state.counters["peak_growth_MB"] = peak;
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_XlsxWay1(benchmark::State &state)
{
    RunWay(state, [](const QString &path) { return WriteXlsxFast(Table(), path); });
}

void BM_XlsxWay3(benchmark::State &state)
{
    RunWay(state, [](const QString &path) {
        return WriteXlsxSheets(Table(), path, QStringLiteral("S"), kXlsxRowsPerSheet, {});
    });
}

// A copy of the shipped database with 100,000 reservations.
ShippedBenchDatabase &Database()
{
    // The {rows} placeholder is replaced with kRows. Row i = 5 gets ID R00000005, mobile
    // 13900000005 and a reservation date five minutes after 2026-01-01 00:00. The copy is made
    // once, on the first call.
    static ShippedBenchDatabase database(Sized(
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {rows}) "
            "INSERT INTO T_L_RESERVE(ID, NAME, MOBILE, RESERVEDATE, T_L_SHOP_ID, REMARK, CREATEDATE, CREATEUSER) "
            "SELECT printf('R%08d', i), '预约人' || i, printf('139%08d', i), datetime('2026-01-01', '+' || i || ' "
            "minutes'), "
            "'-1', '到店', datetime('2025-12-01'), '-1' FROM n"),
        {{"rows", kRows}}));
    return database;
}

void BM_DBSQLOfTheListQuery(benchmark::State &state)
{
    // The database copy must exist before the list builds its query, and the query is built once,
    // outside the timed loop, so only DBSQL is measured.
    Database();
    Param.Insert(QStringLiteral("ModName"), QStringLiteral("T_L_RESERVE"));
    TfrmBaseList list;
    const QString sql = list.MakeQueryString().sql;
    for (auto _ : state) {
        // A fresh DBPkg each iteration means every pass runs the full query rather than reusing a
        // loaded data set.
        DBPkg data;
        data.SetConn(MainConn);
        QString error;
        if (!data.DBSQL(sql, error))
            state.SkipWithError(error.toUtf8().constData());
        benchmark::DoNotOptimize(data.GetDS()->RecordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_OpenTheList(benchmark::State &state)
{
    Database();
    for (auto _ : state) {
        // ModName is set before each construction, because the list reads it when it is built.
        Param.Insert(QStringLiteral("ModName"), QStringLiteral("T_L_RESERVE"));
        TfrmBaseList list;
        list.resize(1024, 768);
        list.show();
        // Lets the events queued by show run, including the loading and painting they trigger, so
        // that the record count checked below reflects the opened list.
        QApplication::processEvents();
        if (list.pData->GetDS()->RecordCount() != kRows)
            state.SkipWithError("the list is not whole");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

}   // namespace

BENCHMARK(BM_DirectXlsxWriter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxWay1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxWay3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DBSQLOfTheListQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTheList)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
