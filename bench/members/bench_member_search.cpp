// The advanced member search over 100,000 members: a text, an age range, a
// birthday window, an end-date window and days without consumption, from
// the criteria to the loaded data set, against the same rows selected by a
// raw prepared SQLite statement with SQLite's own date functions (values
// read as Qt values). Both must find the same members.
#include "bench/BenchMain.h"
#include "bench/RawSteps.h"
#include "bench/ShopDatabaseCopy.h"
#include "core/data/DBPkg.h"
#include "members/MemberCriteria.h"
#include "platform/dataset/DataSet.h"

#include <QSet>
#include <QVariant>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

const QDate kToday(2026, 6, 15);

const MemberCriteria kCriteria{
    {QStringLiteral("edtNAME"), QStringLiteral("1")}, {QStringLiteral("edtAGE1"), qlonglong(20)},
    {QStringLiteral("edtAGE2"), qlonglong(40)},       {QStringLiteral("edtBIRTHDAY"), qlonglong(30)},
    {QStringLiteral("edtENDDATE"), qlonglong(60)},    {QStringLiteral("edtNOCOST"), qlonglong(90)}};

// The same rows in SQLite's terms (no 29 February and no New Year in the window).
const char *const kRawSearch =
    "SELECT * FROM VIW_T_L_CLIENT WHERE NAME LIKE '%1%' "
    "AND BIRTHDAY < date(?1, '-20 years', '+1 day') AND BIRTHDAY >= date(?1, '-41 years', '+1 day') "
    "AND strftime('%m%d', BIRTHDAY) BETWEEN strftime('%m%d', ?1) AND strftime('%m%d', date(?1, '+30 days')) "
    "AND ENDDATE >= ?1 AND ENDDATE < date(?1, '+61 days') "
    "AND coalesce(LASTCOST, CREATEDATE) < date(?1, '-89 days')";

// Members numbered from the first to the last; a smaller fixture takes its
// members where the search finds some (83 of the 100,000, 9 of these 1,000).
const int kMembers = BenchRows(100000);
const int kFirstMember = kMembers < 100000 ? 2001 : 1;

// An empty password skips the hashing trigger.
struct Bench : BenchDatabase {
    Bench()
        : BenchDatabase(Sized(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT {first} UNION ALL SELECT i + 1 FROM n WHERE i < {last}) "
                "INSERT INTO T_L_CLIENT(ID, CODE, NAME, PASSWORD, T_L_SHOP_ID, BIRTHDAY, ENDDATE, LASTCOST, "
                "CREATEDATE) "
                "SELECT printf('M%06d', i), printf('C%06d', i), '会员' || i, '', '-1', "
                "date('1960-01-01', '+' || (i * 7 % 20011) || ' days'), date('2026-01-01', '+' || (i % 997) || ' "
                "days'), "
                "CASE WHEN i % 3 = 0 THEN NULL ELSE datetime('2025-01-01 10:00:00', '+' || (i % 701) || ' days') END, "
                "datetime('2024-01-01 09:30:00', '+' || (i % 365) || ' days') FROM n"),
            {{"first", kFirstMember}, {"last", kFirstMember + kMembers - 1}}))
    {
    }
};

Bench &bench()
{
    static Bench b;
    return b;
}

QSet<QString> ProgramSearch(DBPkg &data)
{
    QString error;
    data.DBSQL(QStringLiteral("select * from VIW_T_L_CLIENT where 1=1") + CriteriaCondition(kCriteria, kToday), error);
    QSet<QString> ids;
    DataSet *rows = data.GetDS();
    for (rows->First(); !rows->Eof(); rows->Next())
        ids << rows->FieldByName(QStringLiteral("ID")).AsString();
    return ids;
}

// Every row's values as Qt values; the IDs found.
QSet<QString> RawSearch(sqlite3_stmt *statement, const QByteArray &today)
{
    sqlite3_reset(statement);
    sqlite3_bind_text(statement, 1, today.constData(), int(today.size()), SQLITE_TRANSIENT);
    QSet<QString> ids;
    QVariantList values;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        values.clear();
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                values << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)));
            else
                values << QVariant(sqlite3_column_double(statement, c));
        }
        ids << values.first().toString();
    }
    if (step != SQLITE_DONE)
        qFatal("raw search failed: %s", sqlite3_errmsg(sqlite3_db_handle(statement)));
    return ids;
}

void BM_MemberSearch(benchmark::State &state)
{
    bench();
    DBPkg data;
    data.SetConn(MainConn);
    qsizetype found = 0;
    for (auto _ : state)
        found = ProgramSearch(data).size();
    state.counters["members"] = double(found);
}

void BM_MemberSearchRaw(benchmark::State &state)
{
    sqlite3_stmt *statement = PrepareRaw(bench().raw, kRawSearch);
    const QByteArray today = kToday.toString(Qt::ISODate).toUtf8();
    DBPkg data;
    data.SetConn(MainConn);
    const QSet<QString> program = ProgramSearch(data);
    if (program.isEmpty() || RawSearch(statement, today) != program)
        state.SkipWithError("the search and the raw select find different members");
    qsizetype found = 0;
    for (auto _ : state)
        found = RawSearch(statement, today).size();
    state.counters["members"] = double(found);
    sqlite3_finalize(statement);
}

}   // namespace

BENCHMARK(BM_MemberSearch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemberSearchRaw)->Unit(benchmark::kMillisecond);
TESSVIK_BENCHMARK_MAIN()
