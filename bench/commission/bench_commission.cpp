// A commission template's goods on 100,000 goods: every candidate into the
// basket and into table 2 of a template already holding 50,000 of them, then
// the save, against the same reads (the candidates, the template's rows) and
// writes (the 50,000 inserts, the bill rule replaced) through prepared SQLite
// statements in one transaction; and the goods picker's name search (name or
// pinyin initials) through DBPkg, against the same select raw with the same
// pinyin function registered.
#include "bench/BenchLoops.h"
#include "bench/BenchMain.h"
#include "bench/RawSteps.h"
#include "bench/ShopDatabaseCopy.h"
#include "commission/Commission.h"
#include "commission/CommissionPickers.h"
#include "core/data/ChangeSave.h"
#include "core/data/RecordIds.h"
#include "platform/base/Pinyin.h"

#include <QSet>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Goods IDs are printf('G%06d'), so text order matches number order. With kHeld 50,000 the delete
// keeps G000001 to G050000, the rows the template starts with, and drops every row an iteration
// added.
const int kGoods = BenchRows(100'000);
const int kHeld = kGoods / 2;
const QByteArray kRemoveAdded =
    QStringLiteral("DELETE FROM T_L_TICHENG_2 WHERE T_L_GOODS_ID > 'G%1'").arg(kHeld, 6, 10, QLatin1Char('0')).toUtf8();

struct Bench : BenchDatabase {
    Bench()
        : BenchDatabase(
            Sized(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {goods}) "
                                 "INSERT INTO T_L_GOODS(ID, CODE, NAME, GUIGE, UNIT, T_L_GOODSTYPE_ID) "
                                 "SELECT printf('G%06d', i), printf('C%06d', i), CASE i % 3 WHEN 0 THEN '洗发水' WHEN "
                                 "1 THEN '护发素' "
                                 "ELSE '沐浴露' END || i, '500ml', '瓶', 't' || (i % 10) FROM n;"
                                 "INSERT INTO T_L_TICHENG(ID, CODE, NAME) VALUES ('tpl', '01', '标准提成');"
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {held}) "
                                 "INSERT INTO T_L_TICHENG_2(ID, T_L_TICHENG_ID, T_L_GOODS_ID, AMT) "
                                 "SELECT printf('R%06d', i), 'tpl', printf('G%06d', i), 0.05 FROM n;"),
                  {{"goods", kGoods}, {"held", kHeld}}),
            SQLITE_OPEN_READWRITE)
    {
        AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
        AppInfo.Insert(QStringLiteral("T_L_SHOP_ID"), QStringLiteral("-1"));
        // Registered on the raw handle so the raw name search can call FUN_F_GETHZPY inside its
        // LIKE, as the DBPkg query's select does.
        sqlite3_create_function_v2(raw, "FUN_F_GETHZPY", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Initials,
                                   nullptr, nullptr, nullptr);
    }

    static void Initials(sqlite3_context *context, int, sqlite3_value **argv)
    {
        // A NULL name gives empty initials rather than a null pointer.
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
        const QByteArray initials = GetPinyinInitials(QString::fromUtf8(text ? text : "")).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, because initials is freed when the function
        // returns.
        sqlite3_result_text(context, initials.constData(), int(initials.size()), SQLITE_TRANSIENT);
    }

    // Undoes an iteration's inserts through the program's connection, so the next iteration again
    // finds 50,000 held rows and 50,000 to add.
    void RemoveAdded() { MainConn->Direct().executeNative(QString::fromUtf8(kRemoveAdded)); }
};

Bench &bench()
{
    // Built on first use and shared by every benchmark in this file. The raw benchmarks call
    // bench() too, so the data exists before they prepare statements.
    static Bench b;
    return b;
}

const CommissionTable &GoodsRatioTable()
{
    // The second of the commission tables, the one the template's goods rows go into.
    return CommissionTables()[1];
}

void BM_AllGoodsIntoTemplate(benchmark::State &state)
{
    bench();
    const QString candidates = GoodsCandidateSql({});
    for (auto _ : state) {
        QString error;
        // New packages and a new basket each iteration, so the timed work includes reading the
        // candidates and the template's rows again.
        DBPkg goods, rules;
        goods.SetConn(MainConn);
        rules.SetConn(MainConn);
        GoodsBasket basket;
        if (!goods.DBSQL(candidates, error) || !rules.DBSQL(RuleTableSql(GoodsRatioTable(), "tpl"), error))
            state.SkipWithError(qPrintable(error));
        basket.AddCandidates(*goods.GetDS(), AllRows(goods.GetDS()->RecordCount()));
        const int added = AddPickedItems(*rules.GetDS(), GoodsRatioTable(), "tpl", basket.Ids(), NewRecordId);
        // Only the goods the template lacks may be added: 100,000 minus 50,000 held gives 50,000.
        // Any other count, or a failed save, skips the run.
        if (added != kGoods - kHeld
            || !SaveChangesWithBatch(MainConn, {{&rules, GoodsRatioTable().table}}, MakeBillData("tpl", {}), error))
            state.SkipWithError(qPrintable(QStringLiteral("%1 added: ").arg(added) + error));
        state.PauseTiming();
        bench().RemoveAdded();
        state.ResumeTiming();
    }
}

// The template's save raw, its statements prepared once.
struct RawTemplateSave {
    explicit RawTemplateSave(sqlite3 *db) : db(db)
    {
        candidates = PrepareRaw(db, "SELECT ID, CODE, NAME, GUIGE, UNIT, T_L_GOODSTYPE_ID FROM T_L_GOODS WHERE 1=1");
        rules = PrepareRaw(db, "SELECT * FROM T_L_TICHENG_2 WHERE T_L_TICHENG_ID='tpl'");
        insert = PrepareRaw(db, "INSERT INTO T_L_TICHENG_2(ID, T_L_GOODS_ID, T_L_TICHENG_ID) VALUES (?, ?, 'tpl')");
        dropBill = PrepareRaw(db, "DELETE FROM T_L_TICHENG_BILL WHERE T_L_TICHENG_ID='tpl'");
        addBill = PrepareRaw(db, "INSERT INTO T_L_TICHENG_BILL(ID, T_L_TICHENG_ID, BILLTICHENG, FASTBILLTICHENG, "
                                 "JCBILLTICHENG, JSBILLTICHENG, BILLRATE, FASTBILLRATE, JCBILLRATE, JSBILLRATE) "
                                 "VALUES (?, 'tpl', 0, 0, 0, 0, 0, 0, 0, 0)");
        // SELECT * gives no fixed column order, so the goods column is found by name. If it is not
        // found, goodsColumn stays 0.
        for (int c = 0; c < sqlite3_column_count(rules); ++c)
            if (qstrcmp(sqlite3_column_name(rules, c), "T_L_GOODS_ID") == 0)
                goodsColumn = c;
    }
    ~RawTemplateSave()
    {
        // Every statement is finalized here, so a RawTemplateSave must outlive all its Save calls.
        for (sqlite3_stmt *statement : {candidates, rules, insert, dropBill, addBill})
            sqlite3_finalize(statement);
    }

    // Every column of every row read, the given column's texts kept.
    static QList<QByteArray> ReadAll(sqlite3_stmt *statement, int keep)
    {
        QList<QByteArray> kept;
        // The reset lets the same prepared statement be read again on every call.
        sqlite3_reset(statement);
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            // Every column's text is fetched, to match the cost of a package that loads whole
            // rows.
            for (int c = 0; c < sqlite3_column_count(statement); ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
            kept << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(statement, keep)));
        }
        // Any end other than SQLITE_DONE stops the process, so a read error is never timed as a
        // short result.
        if (step != SQLITE_DONE)
            qFatal("raw statement failed: %s", sqlite3_errmsg(sqlite3_db_handle(statement)));
        return kept;
    }

    // The number of rows added.
    int Save()
    {
        const QList<QByteArray> goods = ReadAll(candidates, 0);
        QSet<QByteArray> present;
        // IDs are compared upper-cased, so held IDs that differ only in case still count as
        // present.
        for (const QByteArray &held : ReadAll(rules, goodsColumn))
            present.insert(held.toUpper());
        int added = 0;
        ExecRaw(db, "BEGIN");
        for (const QByteArray &id : goods) {
            if (present.contains(id.toUpper()))
                continue;
            // A candidate is marked present once inserted, so a repeated ID in the candidates adds
            // only one row.
            present.insert(id.toUpper());
            // An insert counts only when it changed exactly one row.
            added += StepChangesOneRow(insert, {NewRecordId().toUtf8(), id}) ? 1 : 0;
        }
        // The bill rule is replaced: its old row is deleted, then a fresh one is inserted in the
        // same transaction.
        StepRaw(dropBill);
        const bool billSaved = StepChangesOneRow(addBill, {NewRecordId().toUtf8()});
        ExecRaw(db, "COMMIT");
        // -1 marks a failed bill insert. The benchmark then reports it, because -1 can never equal
        // the expected 50,000.
        return billSaved ? added : -1;
    }

    sqlite3 *db;
    sqlite3_stmt *candidates = nullptr, *rules = nullptr, *insert = nullptr, *dropBill = nullptr, *addBill = nullptr;
    int goodsColumn = 0;
};

// The same reads and writes raw: the candidates and the template's rows
// read, the goods it lacks inserted and its bill rule replaced in one
// transaction.
void BM_AllGoodsIntoTemplateRaw(benchmark::State &state)
{
    // Constructed once, so statement preparation stays outside the timed loop.
    RawTemplateSave save(bench().raw);
    for (auto _ : state) {
        const int added = save.Save();
        if (added != kGoods - kHeld)
            state.SkipWithError(
                qPrintable(QStringLiteral("%1 added: ").arg(added) + QString::fromUtf8(sqlite3_errmsg(save.db))));
        state.PauseTiming();
        // The removal runs on the raw handle with timing paused, restoring the 50,000 held rows.
        ExecRaw(save.db, kRemoveAdded.constData());
        state.ResumeTiming();
    }
}

void BM_NameSearch(benchmark::State &state)
{
    bench();
    GoodsCandidateFilter filter;
    // The text is matched against each name and against its pinyin initials.
    filter.name = QStringLiteral("xfs");
    TimeDbPkgQuery(state, GoodsCandidateSql(filter));
}

void BM_NameSearchRaw(benchmark::State &state)
{
    // The same select with its LIKE patterns written inline, stepped raw on the handle where the
    // pinyin function is registered.
    TimeRawSelect(state, bench().raw,
                  "SELECT ID,CODE,NAME,GUIGE,UNIT,T_L_GOODSTYPE_ID FROM T_L_GOODS WHERE 1=1 AND ((NAME LIKE '%xfs%' "
                  "ESCAPE '\\') OR (FUN_F_GETHZPY(NAME) LIKE '%xfs%' ESCAPE '\\'))");
}

}   // namespace

// Each iteration inserts 50,000 rows and then deletes them, so the iteration count is fixed rather
// than left to the library.
BENCHMARK(BM_AllGoodsIntoTemplate)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(BM_AllGoodsIntoTemplateRaw)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));
BENCHMARK(BM_NameSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameSearchRaw)->Unit(benchmark::kMillisecond);
TESSVIK_BENCHMARK_MAIN()
