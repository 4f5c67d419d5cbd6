// The goods categories' tree window opened on 10,000 nodes (100 top nodes
// of 99 children each): its query, the tree built and fully expanded, the
// parent shown and the first paint, against the raw DBSQL of the same
// query, in the same run. Closing the window is not timed. The tree list
// alone over the rows already read shows its own share of the opening.
#include "bench/QtBenchMain.h"
#include "bench/ShippedBenchDatabase.h"
#include "core/data/DBPkg.h"
#include "platform/ui/TreeList.h"
#include "screens/forms/BaseTree.h"

#include <QScrollBar>

#include <memory>

namespace {

const int kNodes = BenchRows(10000);
const QString kQuery = QStringLiteral("select * from T_L_GOODSTYPE order by [CODE]");

ShippedBenchDatabase &database()
{
    static ShippedBenchDatabase db(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO T_L_GOODSTYPE(ID, PID, CODE, NAME) SELECT printf('G%05d', i), "
                       "CASE WHEN i % 100 = 0 THEN NULL ELSE printf('G%05d', i - i % 100) END, printf('%05d', i), "
                       "'类别' || i FROM n")
            .arg(kNodes - 1));
    return db;
}

void BM_RawDBSQL(benchmark::State &state)
{
    database();
    RunRawDBSQL(state, kQuery);
}

void BM_OpenTree(benchmark::State &state)
{
    database();
    for (auto _ : state) {
        Param.Insert(QStringLiteral("ModName"), QStringLiteral("T_L_GOODSTYPE"));
        auto form = std::make_unique<TfrmBaseTree>();
        form->resize(800, 600);
        form->show();
        QApplication::processEvents();
        if (form->pData->GetDS()->RecordCount() != kNodes)
            state.SkipWithError("the tree did not read every node");
        // Every node laid out as a row of the expanded tree, not just marked.
        if (form->findChild<TreeList *>()->verticalScrollBar()->maximum() < kNodes - 100)
            state.SkipWithError("the tree is not laid out expanded");
        // Closing the window is not part of opening it.
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

void BM_TreeListOfReadRows(benchmark::State &state)
{
    database();
    DBPkg data;
    data.SetConn(MainConn);
    QString error;
    if (!data.DBSQL(kQuery, error))
        state.SkipWithError(qPrintable(error));
    for (auto _ : state) {
        auto tree = std::make_unique<TreeList>();
        tree->resize(600, 560);
        tree->SetDataSet(data.GetDS(), {{QStringLiteral("CODE"), QStringLiteral("编号")},
                                        {QStringLiteral("NAME"), QStringLiteral("名称")}});
        tree->ExpandAll();
        tree->show();
        QApplication::processEvents();
        if (tree->verticalScrollBar()->maximum() < kNodes - 100)
            state.SkipWithError("the tree is not laid out expanded");
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
}

}   // namespace

BENCHMARK(BM_RawDBSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeListOfReadRows)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
