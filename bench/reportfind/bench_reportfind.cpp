// A report window's find over 100,000 members: the query filled from the
// find panel, its rows read into the grid and the shop filter applied,
// against the raw DBSQL of the filled query, in the same run.
#include "bench/QtBenchMain.h"
#include "bench/ShippedBenchDatabase.h"
#include "core/data/DBPkg.h"
#include "platform/base/SqlLiteral.h"
#include "screens/forms/BaseReport.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

const int kMembers = BenchRows(100000);
// {NAME} marks where the find panel's value goes.
const QString kReport = QStringLiteral(
    "select ID, CODE, NAME, MOBILE, T_L_SHOP_ID from T_L_CLIENT where NAME like {NAME}");
// kReport as it reads once the NAME box holds "会员%". Every seeded name starts with 会员, so this
// matches all members.
const QString kFilled = QStringLiteral(
    "select ID, CODE, NAME, MOBILE, T_L_SHOP_ID from T_L_CLIENT where NAME like '会员%'");

ShippedBenchDatabase &database()
{
    // Built once on first use. It seeds kMembers clients, the RPT_BENCH report row holding kReport
    // as a quoted literal, and one find column NAME with an EDIT control.
    static ShippedBenchDatabase db(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                       "INSERT INTO T_L_CLIENT(ID, CODE, NAME, MOBILE, T_L_SHOP_ID) SELECT printf('C%06d', i), "
                       "printf('%06d', i), '会员' || i, printf('138%08d', i), '-1' FROM n;"
                       "INSERT INTO T_DD_MOD_TABLE(MOD, LBL, RPTSQL) VALUES('RPT_BENCH', '会员报表', %2);"
                       "INSERT INTO T_DD_LISTFIND(MOD, COL, LBL, CONTROL, WIDTH, SEQ) VALUES('RPT_BENCH', 'NAME', "
                       "'姓名', 'EDIT', 100, 10)")
            .arg(kMembers)
            .arg(QuotedStr(kReport)));
    return db;
}

void BM_RawDBSQL(benchmark::State &state)
{
    // Forces the database setup before the timed loop.
    database();
    RunRawDBSQL(state, kFilled);
}

void BM_ReportFind(benchmark::State &state)
{
    database();
    // Set before the form is built, since the form is constructed with no argument naming the
    // report.
    Param.Insert(QStringLiteral("ModName"), QStringLiteral("RPT_BENCH"));
    auto form = std::make_unique<TfrmBaseReport>();
    form->resize(800, 600);
    form->show();
    // The form is shown and pending events are handled before its child widgets are looked up.
    QApplication::processEvents();
    // The box is found by object name. A missing box would leave a null pointer, which is not
    // checked.
    form->findChild<QLineEdit *>(QStringLiteral("edtNAME"))->setText(QStringLiteral("会员%"));
    auto *find = form->findChild<QPushButton *>(QStringLiteral("btnFind"));
    for (auto _ : state) {
        find->click();
        // Since every name matches, each click must load exactly kMembers rows. Any other count
        // marks the run as failed.
        if (form->pData->GetDS()->RecordCount() != kMembers)
            state.SkipWithError("the find did not read every member");
    }
}

}   // namespace

BENCHMARK(BM_RawDBSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportFind)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
