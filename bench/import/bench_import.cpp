// A workbook of 10,000 members written by openpyxl imported into T_L_CLIENT
// (card numbers tested for repeats, level and shop resolved by name, the
// stamps), against reading the same workbook and executing one plain insert
// per row through DBPkg, in the same run. The imported rows are removed
// between runs, untimed.
#include "bench/BenchWorkbook.h"
#include "bench/QtBenchMain.h"
#include "bench/ShippedBenchDatabase.h"
#include "core/data/Utils.h"
#include "platform/office/Workbook.h"
#include "screens/ExcelImport.h"
#include "tests/support/WorkbookFixture.h"

#include <QJsonArray>

namespace {

constexpr int kRows = 10000;

struct ImportBench {
    ShippedBenchDatabase db{QStringLiteral("INSERT INTO T_L_CLIENTLEVEL(ID, CODE, NAME) VALUES('lv1', '01', '普通卡')")};
    QString path = db.home.filePath(QStringLiteral("members.xlsx"));
    QString error;

    ImportBench()
    {
        const QJsonArray titles{"卡号", "卡面号", "姓名", "级别", "登记店面", "手机", "生日", "可用储值"};
        const QJsonArray row{"B{n}", "F{n}", "会员{n}", "普通卡", "总店", "138{n}", QJsonObject{{"date", "1990-05-17T00:00:00"}}, 12.5};
        const QJsonObject book{{"sheets", QJsonArray{QJsonObject{
                                              {"name", "会员"}, {"rows", QJsonArray{titles}}, {"repeat", QJsonArray{kRows, row}}}}}};
        error = WriteXlsxWithOpenpyxl(path, book);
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
            statements.doSQL(QStringLiteral("insert into T_L_CLIENT (ID,CODE,CARDBACKNO,NAME) values(%1)").arg(values.join(',')),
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

}  // namespace

BENCHMARK(BM_ReadAndRawInserts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
