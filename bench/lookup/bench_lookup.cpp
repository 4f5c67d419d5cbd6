// The shop lookup opened on 100,000 shops with the last one chosen so far:
// the dialog's whole opening (its query, the grid, the quick find panel,
// the styles, the row made current, the first paint) against the raw DBSQL
// of the same query, in the same run.
#include "bench/QtBenchMain.h"
#include "bench/ShippedBenchDatabase.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "screens/forms/BEFindList.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

const int kShops = BenchRows(100000);
const QString kQuery = QStringLiteral("select * from T_L_SHOP where 1=1  order by [CODE]");

struct Bench {
    ShippedBenchDatabase database{
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "INSERT INTO T_L_SHOP(ID, CODE, NAME, ADDRESS, TEL) SELECT printf('S%06d', i), printf('%06d', i), "
            "'第' || i || '分店', '东城路' || i || '号', printf('0571-%08d', i) FROM n")
            .arg(kShops)};
};

Bench &bench()
{
    static Bench b;
    return b;
}

void BM_RawDBSQL(benchmark::State &state)
{
    bench();
    RunRawDBSQL(state, kQuery);
}

void BM_OpenFindList(benchmark::State &state)
{
    bench();
    for (auto _ : state) {
        Param.Insert(QStringLiteral("SelModName"), QStringLiteral("T_L_SHOP"));
        Param.Insert(QStringLiteral("SelID"), QStringLiteral("S%1").arg(kShops, 6, 10, QLatin1Char('0')));
        Param.Insert(QStringLiteral("SelFormTop"), 100);
        Param.Insert(QStringLiteral("SelFormLeft"), 100);
        TfrmBEFindList form;
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        QApplication::processEvents();
        if (form.pData->GetDS()->RecNo() != kShops + 1)   // the shipped shop comes first
            state.SkipWithError("the last shop is not current");
    }
}

}   // namespace

BENCHMARK(BM_RawDBSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFindList)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
