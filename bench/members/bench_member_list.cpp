// The member list over 100,000 members in three shops, for an operator who
// sees two of them: the list query, a filter button and the advanced search
// (query, load, shop filter) against DBPkg::DBSQL of the same text; the
// list's opening with its real form and grid (the window shown, the rows
// loaded and painted) against DBSQL of the list query (the measure named for
// it: within 1.5x); and the
// points clearing of 1,000 members, one procedure call each, against the
// procedure's statements (points read, repeat probe, update, ledger row)
// through the SQLite C API, one transaction per member. Call IDs are new in
// every repetition; rows= counts the ledger rows each side saved.
#include "bench/BenchLoops.h"
#include "bench/QtBenchMain.h"
#include "bench/RawSteps.h"
#include "bench/ShopDatabaseCopy.h"
#include "core/data/DBPkg.h"
#include "core/data/Dictionary.h"
#include "core/data/ShopAccess.h"
#include "members/MemberCriteria.h"
#include "members/MemberList.h"
#include "members/PointsClearing.h"
#include "members/forms/F_ClientList.h"
#include "platform/dataset/DataSet.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

const QDate kToday(2026, 6, 15);
const MemberListOperator kOperator{QStringLiteral("S1"), QStringLiteral("('S1','S2')"), false, true};
constexpr int kCleared = 1000;

// An empty password skips the hashing trigger. The list's window reads the
// module dictionary as the program has it read at start-up.
struct Bench : BenchDatabase {
    QStringList columns;

    Bench()
        : BenchDatabase(
            Sized(QStringLiteral(
                      "INSERT INTO T_L_SHOP(ID, CODE, NAME) VALUES('S1', '101', '一店'), ('S2', '102', '二店'), "
                      "('S3', '103', '三店');"
                      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {members}) "
                      "INSERT INTO T_L_CLIENT(ID, CODE, NAME, MOBILE, PASSWORD, T_L_SHOP_ID, ISSTOP, JF, ENDDATE, "
                      "CREATEDATE) "
                      "SELECT printf('M%06d', i), printf('C%06d', i), '会员' || i, printf('139%08d', i), '', "
                      "'S' || (i % 3 + 1), i % 10 = 0, i % 500, date('2026-01-01', '+' || (i % 997) || ' days'), "
                      "datetime('2024-01-01 09:30:00', '+' || (i % 365) || ' days') FROM n"),
                  {{"members", BenchRows(100000)}}),
            SQLITE_OPEN_READWRITE)
    {
        AppInfo.Insert(QStringLiteral("ShopPri"), kOperator.shopPri);
        ReadModuleDictionary();
        columns = CatalogueColumns(QStringLiteral("VIW_T_L_CLIENT"));
    }
};

Bench &bench()
{
    static Bench b;
    return b;
}

QString ListSql()
{
    ListQuerySource source;
    source.module = QStringLiteral("T_L_CLIENT");
    source.view = QStringLiteral("VIW_T_L_CLIENT");
    source.viewColumns = bench().columns;
    source.orderBy = QStringLiteral("order by CODE");
    return ClientListQuery(source, kOperator).sql;
}

QString FilterSql()
{
    const QString condition = *SearchCondition(CriteriaToText({{QStringLiteral("cbxSTOP"), QStringLiteral("已停用")}}),
                                               kToday);
    return ClientFilterQuery(QStringLiteral("VIW_T_L_CLIENT"), bench().columns, kOperator, condition).sql;
}

QString SearchSql()
{
    const QString condition = *SearchCondition(CriteriaToText({{QStringLiteral("edtENDDATE"), qlonglong(60)}}), kToday);
    return ClientSearchQuery(QStringLiteral("VIW_T_L_CLIENT"), bench().columns, kOperator, condition).sql;
}

// The list's way: the query built, loaded and filtered to the shops.
void Open(benchmark::State &state, QString (*sql)())
{
    bench();
    DBPkg data;
    data.SetConn(MainConn);
    for (auto _ : state) {
        LoadOrSkip(data, sql(), state);
        benchmark::DoNotOptimize(data.GetDS()->RecordCount());
        ApplyShopFilter(&data, QStringLiteral("T_L_SHOP_ID"));
    }
}

// The list as the menu opens it: its window, query, grid and first paint;
// the rows it shows, or none.
int OpenTheMemberList(QString *sql = nullptr)
{
    Param.Insert(QStringLiteral("ModName"), QStringLiteral("T_L_CLIENT"));
    TfrmF_ClientList list;
    list.resize(1000, 600);
    list.show();
    QApplication::processEvents();
    if (sql)
        *sql = list.pData->SelfSQL;
    return list.pData->GetDS()->RecordCount();
}

void BM_OpenTheMemberList(benchmark::State &state)
{
    bench();
    int rows = 0;
    for (auto _ : state)
        if ((rows = OpenTheMemberList()) == 0)
            state.SkipWithError("the member list shows no rows");
    state.counters["rows"] = rows;
}

// DBSQL of the text the opened list ran.
void BM_OpenTheMemberListDBSQL(benchmark::State &state)
{
    bench();
    static QString sql;
    if (sql.isEmpty() && OpenTheMemberList(&sql) == 0)
        qFatal("the member list shows no rows");
    TimeDbPkgQuery(state, sql);
}

void Raw(benchmark::State &state, QString (*sql)())
{
    bench();
    RunRawDBSQL(state, sql());
}

QByteArray MemberId(int i)
{
    return QStringLiteral("M%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8();
}

// Ledger rows saved under the side's prefix.
qint64 SavedClearings(char prefix)
{
    return CountRaw(bench().raw, "SELECT count(*) FROM T_L_JF WHERE ID LIKE ?1 || '%'", {QByteArray(1, prefix)});
}

void BM_ClearPoints(benchmark::State &state)
{
    bench();
    const qint64 before = SavedClearings('P');
    for (auto _ : state) {
        const int round = NextBenchId();
        for (int i = 1; i <= kCleared; ++i) {
            const ClearJFCall call{QStringLiteral("P%1-%2").arg(round).arg(i),
                                   QString::fromUtf8(MemberId(i)),
                                   QStringLiteral("S1"),
                                   QStringLiteral("-1"),
                                   0,
                                   round % 7};
            QString error;
            if (!WorkDB->doSQL(SaveClearJFSql(call), error))
                state.SkipWithError(qPrintable(error));
        }
    }
    CountSaved(state, SavedClearings('P') - before, state.iterations() * kCleared);
}

// The procedure's statements in its order, one transaction per member: the
// stored points, the repeat probe, the update and the ledger row.
constexpr const char *kClearSteps[] = {
    "SELECT ifnull(JF,0) FROM T_L_CLIENT WHERE ID=?1",
    "SELECT T_L_CLIENT_ID FROM T_L_JF WHERE ID=?1",
    "UPDATE T_L_CLIENT SET JF=?1 WHERE ID=?2",
    "INSERT INTO T_L_JF(ID, T_L_CLIENT_ID, T_L_SHOP_ID, JFTYPE, JF, REMARK, CREATEDATE, CREATEUSER) "
    "VALUES(?1, ?2, 'S1', '积分清零', ?3, '积分清零操作', getdate(), '-1')",
};
enum ClearStep { StoredPoints, Repeat, SetPoints, LedgerRow };

void BM_ClearPointsRaw(benchmark::State &state)
{
    RawStatements steps(bench().raw, kClearSteps);
    const qint64 before = SavedClearings('R');
    for (auto _ : state) {
        const int round = NextBenchId();
        for (int i = 1; i <= kCleared; ++i) {
            const QByteArray id = QStringLiteral("R%1-%2").arg(round).arg(i).toUtf8();
            const QByteArray member = MemberId(i);
            InRawTransaction(steps.Db(), [&] {
                const QVariant stored = steps.Run(StoredPoints, {member});
                if (!stored.isValid() || steps.Run(Repeat, {id}).isValid())
                    qFatal("raw clearing of %s refused", member.constData());
                if (!steps.RunChangesOneRow(SetPoints, {round % 7, member}))
                    qFatal("raw points of %s not changed", member.constData());
                steps.Run(LedgerRow, {id, member, double(round % 7) - stored.toDouble()});
            });
        }
    }
    CountSaved(state, SavedClearings('R') - before, state.iterations() * kCleared);
}

}   // namespace

[[maybe_unused]] const bool kQueriesRegistered = [] {
    RegisterWithBaseline("BM_ListQuery", "DBSQL", Open, Raw, &ListSql, benchmark::kMillisecond);
    RegisterWithBaseline("BM_FilterButton", "DBSQL", Open, Raw, &FilterSql, benchmark::kMillisecond);
    RegisterWithBaseline("BM_SuperSearch", "DBSQL", Open, Raw, &SearchSql, benchmark::kMillisecond);
    return true;
}();
BENCHMARK(BM_ClearPoints)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(BM_ClearPointsRaw)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(BM_OpenTheMemberList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenTheMemberListDBSQL)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return RunQtBenchmarks(argc, argv);
}
