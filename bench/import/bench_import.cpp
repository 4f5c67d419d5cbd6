// A workbook of 10,000 members written by openpyxl imported into T_L_CLIENT
// (card numbers tested for repeats, level and shop resolved by name, the
// stamps), against reading the same workbook and executing one plain insert
// per row through DBPkg, in the same run. The imported rows are removed
// between runs, untimed. Last, the reader alone on 100,000 such rows: its
// peak memory against the workbook's unpacked XML.
#include "bench/BenchWorkbook.h"
#include "bench/PeakMemory.h"
#include "bench/QtBenchMain.h"
#include "bench/ShippedBenchDatabase.h"
#include "platform/base/SqlLiteral.h"
#include "platform/office/Workbook.h"
#include "screens/ExcelImport.h"
#include "tests/support/WorkbookFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <zip.h>

#include <algorithm>

namespace {

const int kRows = BenchRows(10000);
const int kLargeRows = BenchRows(100000);

// A title row and `rows` members, as openpyxl writes them; the writer's error.
QString WriteMembersWorkbook(const QString &path, int rows)
{
    const QJsonArray titles{"卡号", "卡面号", "姓名", "级别", "登记店面", "手机", "生日", "可用储值"};
    const QJsonArray row{
        "B{n}", "F{n}", "会员{n}", "普通卡", "总店", "138{n}", QJsonObject{{"date", "1990-05-17T00:00:00"}}, 12.5};
    const QJsonObject book{
        {"sheets",
         QJsonArray{QJsonObject{{"name", "会员"}, {"rows", QJsonArray{titles}}, {"repeat", QJsonArray{rows, row}}}}}};
    return WriteXlsxWithOpenpyxl(path, book);
}

// The unpacked size of every part of an archive.
qint64 UnpackedBytes(const QString &path)
{
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return 0;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
            total += qint64(stat.size);
    }
    zip_discard(archive);
    return total;
}

struct ImportBench {
    ShippedBenchDatabase db{
        QStringLiteral("INSERT INTO T_L_CLIENTLEVEL(ID, CODE, NAME) VALUES('lv1', '01', '普通卡')")};
    QString path = db.home.filePath(QStringLiteral("members.xlsx"));
    QString error;

    ImportBench()
    {
        error = WriteMembersWorkbook(path, kRows);
        AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("-1"));
    }

    // The workbook read anew, as each way starts from the file; null (the
    // run marked) when it cannot be read.
    std::optional<Workbook> Read(benchmark::State &state) { return ReadBenchWorkbook(state, path, error); }

    void RemoveImported(benchmark::State &state)
    {
        RunUntimed(state, QStringLiteral("delete from T_L_CLIENT where CODE like 'B%'"));
    }
};

ImportBench &bench()
{
    static ImportBench instance;
    return instance;
}

void BM_ReadAndRawInserts(benchmark::State &state)
{
    ImportBench &b = bench();
    DBPkg statements;
    statements.SetConn(MainConn);
    for (auto _ : state) {
        const std::optional<Workbook> book = b.Read(state);
        if (!book)
            break;
        QString error;
        const WorkbookSheet &sheet = book->ActiveSheet();
        for (int row = 2; row <= sheet.RowCount(); ++row) {
            QStringList values{QuotedStr(QString::number(row))};
            for (int column = 1; column <= 3; ++column)
                values << QuotedStr(sheet.CellText(row, column));
            statements.doSQL(
                QStringLiteral("insert into T_L_CLIENT (ID,CODE,CARDBACKNO,NAME) values(%1)").arg(values.join(',')),
                error);
        }
        b.RemoveImported(state);
    }
}

void BM_Import(benchmark::State &state)
{
    ImportBench &b = bench();
    const std::vector<ImportColumn> columns = ImportColumns(GetColumnDict(QStringLiteral("T_L_CLIENT"))->GetDS());
    for (auto _ : state) {
        const std::optional<Workbook> book = b.Read(state);
        if (!book)
            break;
        const QStringList matches = AutoMatch(ImportFields(QStringLiteral("T_L_CLIENT"), columns),
                                              WorkbookTitles(book->ActiveSheet()));
        const ImportRun run{QStringLiteral("T_L_CLIENT"), columns, matches, &book->ActiveSheet(), QStringLiteral("-1"),
                            QStringLiteral("-1")};
        if (RunImport(run, [](int) {}).Imported != kRows)
            state.SkipWithError("not every row was imported");
        b.RemoveImported(state);
    }
}

// The reader alone on 100,000 members: its peak memory growth against the
// unpacked XML of the workbook (the bound is 3x).
void BM_ReadLargeWorkbookMemory(benchmark::State &state)
{
    static const QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("members-100000.xlsx"));
    static const QString writeError = WriteMembersWorkbook(path, kLargeRows);
    const qint64 unpacked = UnpackedBytes(path);
    qint64 peak = 0;
    for (auto _ : state) {
        std::optional<Workbook> book;
        const PeakMemory memory;
        book = ReadBenchWorkbook(state, path, writeError);
        const qint64 growth = memory.GrowthBytes();
        if (!book)
            break;
        if (book->ActiveSheet().RowCount() != kLargeRows + 1)
            state.SkipWithError("not every row was read");
        peak = std::max(peak, growth);
        state.PauseTiming();
        book.reset();
        state.ResumeTiming();
    }
    state.counters["unpacked_xml_MB"] = double(unpacked) / (1 << 20);
    state.counters["peak_growth_MB"] = double(peak) / (1 << 20);
    state.counters["peak_per_xml_byte"] = unpacked > 0 ? double(peak) / double(unpacked) : 0;
}

}   // namespace

BENCHMARK(BM_ReadAndRawInserts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLargeWorkbookMemory)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
