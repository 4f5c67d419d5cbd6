// DBPkg against raw SQLite doing the same work on a copy of the shipped shop
// database: DBSQL of 10,000 and 100,000 member-like rows against the
// physical limit (a flat read: typed values into columns sized for all rows
// and texts exactly, before the first step; the measure named for it: DBSQL
// of 100,000 rows within 3x its time, aimed at 2x, and within 1.5x its
// memory) and a Qt-value baseline (peak memory reported), the memory left
// resident by four loads of the same list into one data set, and SaveData of
// 1,000 modified rows against the same changes written raw: one prepared
// update with the values bound, in one transaction, each row checked (the
// measure named for it: at most 1.42x the raw save), and beside them the
// engine's share alone: the save's statement through the T-SQL front with
// its values made beforehand. The ratios of the medians, wall and CPU time,
// are printed at the end of the run.
#include "bench/BenchMain.h"
#include "bench/PeakMemory.h"
#include "bench/RawRows.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "database/ShopDatabase.h"
#include "platform/base/TimeZone.h"
#include "platform/sqlengine/SqlConnection.h"
#include "platform/sqlengine/SqlServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>
#include <time.h>

namespace {

const int kAllRows = BenchRows(100000);
constexpr int kSaveRows = 1000;

// Member tables as the member forms use them, filled with plausible values
// (a third of the end dates and remarks null).
const char *const kMemberColumns = R"SQL((
    ID NVARCHAR(36) COLLATE NOCASE PRIMARY KEY, CODE NVARCHAR(50) COLLATE NOCASE,
    CARDBACKNO NVARCHAR(50) COLLATE NOCASE, NAME NVARCHAR(50) COLLATE NOCASE,
    PASSWORD NVARCHAR(50) COLLATE NOCASE, SEX NVARCHAR(2) COLLATE NOCASE, BIRTHDAY DATETIME,
    MOBILE NVARCHAR(20) COLLATE NOCASE, PHONE NVARCHAR(30) COLLATE NOCASE, EMAIL NVARCHAR(50) COLLATE NOCASE,
    ADDRESS NVARCHAR(100) COLLATE NOCASE, REMARK NVARCHAR(200) COLLATE NOCASE, CARDNO NVARCHAR(30) COLLATE NOCASE,
    T_L_SHOP_ID NVARCHAR(36) COLLATE NOCASE, T_L_CLIENTTYPE_ID NVARCHAR(36) COLLATE NOCASE,
    T_L_CLIENTLEVEL_ID NVARCHAR(36) COLLATE NOCASE, AMT MONEY, JF FLOAT, YAJIN MONEY, ENDDATE DATETIME,
    ISSTOP BIT, BBACK BIT, NOTLOCAL BIT, LASTLINKTIME DATETIME, T_L_YEWUYUAN_ID NVARCHAR(36) COLLATE NOCASE,
    CREATEDATE DATETIME, CREATEUSER NVARCHAR(36) COLLATE NOCASE);
)SQL";

const char *const kMemberRows = R"SQL(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {rows})
INSERT INTO T_BENCH_CLIENT SELECT
    printf('%08X-0000-4000-8000-%012X', i, i * 7919), printf('%010d', i), printf('M%07d', i),
    '会员' || i, printf('%06d', i % 1000000), CASE i % 2 WHEN 0 THEN '男' ELSE '女' END,
    printf('19%02d-%02d-%02d 00:00:00.000', 50 + i % 50, 1 + i % 12, 1 + i % 28),
    printf('139%08d', i), printf('0571-%08d', i), printf('m%d@example.com', i),
    '浙江省杭州市西湖区文三路' || i || '号', CASE WHEN i % 3 = 0 THEN NULL ELSE '备注' || i END,
    printf('33010219800101%04d', i % 10000), '-1', printf('TYPE%d', i % 5), printf('LEVEL%d', i % 4),
    (i % 5000) * 1.25, (i % 900) * 0.5, 20, CASE WHEN i % 3 = 0 THEN NULL ELSE '2030-12-31 00:00:00.000' END,
    0, 0, i % 2, NULL, printf('EMP%d', i % 20), '2019-05-08 12:00:00.000', '-1'
FROM n;
INSERT INTO T_BENCH_SAVE SELECT * FROM T_BENCH_CLIENT ORDER BY ID LIMIT 1000;
)SQL";

// The two tables with the same member-like columns and their rows.
QByteArray MemberTablesScript()
{
    return QByteArray("CREATE TABLE T_BENCH_CLIENT ") + kMemberColumns + "CREATE TABLE T_BENCH_SAVE " + kMemberColumns
           + Sized(QString::fromUtf8(kMemberRows), {{"rows", kAllRows}}).toUtf8();
}

void Check(int sqliteResult, sqlite3 *db, const char *what)
{
    if (sqliteResult != SQLITE_OK && sqliteResult != SQLITE_DONE && sqliteResult != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

struct Bench {
    QTemporaryDir home;
    DBPkg pkg;
    sqlite3 *raw = nullptr;

    Bench()
    {
        qputenv("TESSVIK_HOME", home.path().toUtf8());
        ShopDatabase::RegisterRoutines();
        const QString data = home.path() + QStringLiteral("/Data");
        QDir().mkpath(data);
        const QString shipped = QStringLiteral(TESSVIK_BUILD_DIR "/database/Data/") + ShopDatabase::kShippedFile;
        const QString engineFile = data + QLatin1Char('/') + ShopDatabase::kShippedFile;
        const QString rawFile = home.path() + QStringLiteral("/raw.mdf");
        if (!QFile::copy(shipped, engineFile) || !QFile::copy(shipped, rawFile))
            throw std::runtime_error("no shipped database at " + shipped.toStdString());
        for (const QString &file : {engineFile, rawFile})
            QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);

        SqlServer(data).attachDatabase(ShopDatabase::kName, ShopDatabase::kShippedFile);
        CreateGlobals();
        MainConn->Tag = 1;
        MainConn->SetParam(QStringLiteral("HostName"), QStringLiteral("127.0.0.1"));
        MainConn->SetParam(QStringLiteral("Database"), ShopDatabase::kName);
        MainConn->Open();
        MainConn->Direct().executeNative(QString::fromUtf8(MemberTablesScript()));
        pkg.SetConn(MainConn);

        // Raw SQLite with the engine's storage settings: WAL, full sync, freed
        // space cleared (the engine's connections clear it, so a raw side
        // without it would leave that work out of the baseline).
        Check(sqlite3_open_v2(rawFile.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr),
              raw, "open");
        Check(sqlite3_exec(raw, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA secure_delete=ON;", nullptr,
                           nullptr, nullptr),
              raw, "pragma");
        Check(sqlite3_exec(raw, MemberTablesScript().constData(), nullptr, nullptr, nullptr), raw, "fill");
    }
    ~Bench() { sqlite3_close_v2(raw); }
};

Bench &bench()
{
    static Bench b;
    return b;
}

// The same query through the C API, every row held as Qt values by the
// values' storage classes (no typing by declared column type).
QList<QVariantList> RawSelect(int rows)
{
    sqlite3 *db = bench().raw;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = QByteArray("SELECT * FROM T_BENCH_CLIENT LIMIT ") + QByteArray::number(rows);
    Check(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), db, "prepare");
    QList<QVariantList> result = StepRowsAsQtValues(stmt);
    sqlite3_finalize(stmt);
    return result;
}

// The physical limit of a load: each value read once, typed by its column's
// declared type as the data set types it, into columns sized for all rows
// before the first step. Whole numbers and bits as words, money as a word
// of ten-thousandths, floats as doubles, dates as milliseconds since 1970,
// texts into one arena per column with end offsets; a null flag per value.
enum class FlatKind { Text, Whole, Real, Money, Moment };

FlatKind KindOfDeclared(const char *declared)
{
    const QByteArray type = QByteArray(declared ? declared : "").toUpper();
    if (type == "MONEY")
        return FlatKind::Money;
    if (type == "FLOAT")
        return FlatKind::Real;
    if (type == "BIT" || type.contains("INT"))
        return FlatKind::Whole;
    if (type == "DATETIME")
        return FlatKind::Moment;
    return FlatKind::Text;
}

struct TypedColumn {
    FlatKind kind = FlatKind::Text;
    std::vector<quint8> nulls;
    std::vector<qint64> words;
    std::vector<double> reals;
    std::vector<char> arena;
    std::vector<quint32> ends;

    TypedColumn(FlatKind k, size_t rows, size_t textBytes) : kind(k), nulls(rows)
    {
        if (kind == FlatKind::Real)
            reals.resize(rows);
        else if (kind != FlatKind::Text)
            words.resize(rows);
        else {
            ends.resize(rows);
            arena.reserve(textBytes);
        }
    }
};

int Digits(const char *text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// "yyyy-MM-dd HH:mm:ss.zzz" (time and milliseconds optional) as milliseconds
// since 1970 (days from the civil date).
qint64 MomentMs(const char *text, int bytes)
{
    if (bytes < 10)
        return 0;
    int y = Digits(text, 0, 4);
    const unsigned m = unsigned(Digits(text, 5, 2)), d = unsigned(Digits(text, 8, 2));
    y -= m <= 2;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const qint64 days = qint64(era) * 146097 + qint64(doe) - 719468;
    qint64 ms = days * 86400000;
    if (bytes >= 19)
        ms += (Digits(text, 11, 2) * 3600 + Digits(text, 14, 2) * 60 + Digits(text, 17, 2)) * 1000LL;
    if (bytes >= 23)
        ms += Digits(text, 20, 3);
    return ms;
}

void ReadTyped(sqlite3_stmt *stmt, int c, size_t row, TypedColumn &column)
{
    if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
        column.nulls[row] = 1;
        if (column.kind == FlatKind::Text)
            column.ends[row] = quint32(column.arena.size());
        return;
    }
    switch (column.kind) {
    case FlatKind::Whole:
        column.words[row] = sqlite3_column_int64(stmt, c);
        return;
    case FlatKind::Real:
        column.reals[row] = sqlite3_column_double(stmt, c);
        return;
    case FlatKind::Money:
        column.words[row] = std::llround(sqlite3_column_double(stmt, c) * 10000);
        return;
    case FlatKind::Moment:
        column.words[row] = MomentMs(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                     sqlite3_column_bytes(stmt, c));
        return;
    case FlatKind::Text: {
        const char *bytes = reinterpret_cast<const char *>(sqlite3_column_text(stmt, c));
        column.arena.insert(column.arena.end(), bytes, bytes + sqlite3_column_bytes(stmt, c));
        column.ends[row] = quint32(column.arena.size());
        return;
    }
    }
}

struct FlatRows {
    std::vector<TypedColumn> columns;
    size_t count = 0;
};

// The UTF-8 bytes of each column's values in the first rows, which the
// flat read reserves for a text column: its arena holds an exact copy.
std::vector<size_t> TextBytes(int rows)
{
    sqlite3 *db = bench().raw;
    sqlite3_stmt *stmt = nullptr;
    Check(sqlite3_prepare_v2(db, "SELECT * FROM T_BENCH_CLIENT LIMIT 0", -1, &stmt, nullptr), db, "prepare");
    QByteArrayList sums;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        sums << QByteArray("ifnull(sum(length(CAST(\"") + sqlite3_column_name(stmt, c) + "\" AS BLOB))), 0)";
    sqlite3_finalize(stmt);
    const QByteArray sql = "SELECT " + sums.join(", ") + " FROM (SELECT * FROM T_BENCH_CLIENT LIMIT "
                           + QByteArray::number(rows) + ")";
    Check(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), db, "prepare");
    Check(sqlite3_step(stmt), db, "step");
    std::vector<size_t> bytes;
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
        bytes.push_back(size_t(sqlite3_column_int64(stmt, c)));
    sqlite3_finalize(stmt);
    return bytes;
}

// The same query through the C API into typed, preallocated columns.
FlatRows RawFlatSelect(int rows, const std::vector<size_t> &textBytes)
{
    sqlite3 *db = bench().raw;
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = QByteArray("SELECT * FROM T_BENCH_CLIENT LIMIT ") + QByteArray::number(rows);
    Check(sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr), db, "prepare");
    FlatRows result;
    const int columns = sqlite3_column_count(stmt);
    result.columns.reserve(size_t(columns));
    for (int c = 0; c < columns; ++c)
        result.columns.emplace_back(KindOfDeclared(sqlite3_column_decltype(stmt, c)), size_t(rows),
                                    textBytes.at(size_t(c)));
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c)
            ReadTyped(stmt, c, result.count, result.columns[size_t(c)]);
        ++result.count;
    }
    Check(step, db, "step");
    sqlite3_finalize(stmt);
    if (result.count != size_t(rows))
        throw std::runtime_error("flat read: rows missing");
    return result;
}

void DBPkgSelect(int rows)
{
    QString error;
    if (!bench().pkg.DBSQL(QStringLiteral("select top %1 * from T_BENCH_CLIENT").arg(rows), error)
        || bench().pkg.qry->RecordCount() != rows)
        throw std::runtime_error("DBSQL: " + error.toStdString());
}

void ReportPeak(benchmark::State &state, const PeakMemory &memory)
{
    state.counters["peak_MiB"] = memory.GrowthMb();
}

void BM_RawSelect(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(RawSelect(rows));
    PeakMemory memory;
    const QList<QVariantList> held = RawSelect(rows);
    ReportPeak(state, memory);
    state.counters["rows"] = double(held.size());
}

void BM_RawFlatSelect(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const std::vector<size_t> textBytes = TextBytes(rows);
    for (auto _ : state)
        benchmark::DoNotOptimize(RawFlatSelect(rows, textBytes));
    PeakMemory memory;
    const FlatRows held = RawFlatSelect(rows, textBytes);
    ReportPeak(state, memory);
    state.counters["rows"] = double(held.count);
}

void BM_DBPkgDBSQL(benchmark::State &state)
{
    const int rows = int(state.range(0));
    for (auto _ : state)
        DBPkgSelect(rows);
    bench().pkg.qry->Close();
    PeakMemory memory;
    DBPkgSelect(rows);
    ReportPeak(state, memory);
    state.counters["rows"] = bench().pkg.qry->RecordCount();
    bench().pkg.qry->Close();
}

// 刷新 of a large list: the same query loaded into the same data set again
// and again. What stays resident after each load should be what the rows
// hold, not the rows before them as well.
void BM_RefreshMemory(benchmark::State &state)
{
    constexpr int kRefreshes = 4;
    const int rows = int(state.range(0));
    bench().pkg.qry->Close();
    PeakMemory memory;
    for (auto _ : state) {
        DBPkgSelect(rows);
        state.counters["first_MiB"] = memory.ResidentGrowthMb();
        for (int refresh = 1; refresh < kRefreshes; ++refresh)
            DBPkgSelect(rows);
        state.counters["fourth_MiB"] = memory.ResidentGrowthMb();
    }
    state.counters["peak_MiB"] = memory.GrowthMb();
    state.counters["rows"] = bench().pkg.qry->RecordCount();
    bench().pkg.qry->Close();
}

// The values round `round` of a save gives the rows: a new name each (by
// its place), the same points and money for all.
QString SavedName(int place, int round)
{
    return QStringLiteral("会员%1-%2").arg(place).arg(round);
}
double SavedPoints(int round)
{
    return round * 0.5;
}
QString SavedMoney(int round)
{
    return QStringLiteral("%1.25").arg(round);
}

// Loads the 1,000 rows and changes a text, a number and a money field of
// each; the values differ from call to call so every row really changes.
int ModifySaveRows()
{
    static int round = 0;
    ++round;
    DBPkg &pkg = bench().pkg;
    QString error;
    if (!pkg.DBSQL(QStringLiteral("select * from T_BENCH_SAVE"), error))
        throw std::runtime_error("DBSQL: " + error.toStdString());
    DataSet &rows = *pkg.qry;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        rows.Edit();
        rows.FieldByName(QStringLiteral("NAME")).SetValue(SavedName(rows.RecNo(), round));
        rows.FieldByName(QStringLiteral("JF")).SetValue(SavedPoints(round));
        rows.FieldByName(QStringLiteral("AMT")).SetValue(SavedMoney(round));
        rows.Post();
    }
    return round;
}

void DBPkgSave()
{
    QString error;
    if (!bench().pkg.SaveData(QStringLiteral("T_BENCH_SAVE"), QStringLiteral("ID"), error))
        throw std::runtime_error("SaveData: " + error.toStdString());
}

// The rows of a table holding a round's points and money.
const char *const kRowsOfRound = "select count(*) from T_BENCH_SAVE where JF=%1 and AMT=%2";

qint64 RawRowsOfRound(int round)
{
    const QByteArray sql = QString::fromLatin1(kRowsOfRound).arg(SavedPoints(round)).arg(SavedMoney(round)).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    Check(sqlite3_prepare_v2(bench().raw, sql.constData(), -1, &stmt, nullptr), bench().raw, "prepare");
    Check(sqlite3_step(stmt), bench().raw, "count");
    const qint64 count = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return count;
}

// One round of the save's changes as the raw side binds them.
struct RawRound {
    int round = 0;
    QByteArrayList ids;
    QByteArrayList names;
    double points = 0;
    double money = 0;
};

RawRound MakeRawRound(int round)
{
    RawRound values{round, {}, {}, SavedPoints(round), SavedMoney(round).toDouble()};
    sqlite3_stmt *stmt = nullptr;
    Check(sqlite3_prepare_v2(bench().raw, "SELECT ID FROM T_BENCH_SAVE ORDER BY rowid", -1, &stmt, nullptr),
          bench().raw, "prepare");
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        values.ids << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        values.names << SavedName(int(values.ids.size()), round).toUtf8();
    }
    sqlite3_finalize(stmt);
    if (values.ids.size() != kSaveRows)
        throw std::runtime_error("the raw side has not the rows to save");
    return values;
}

// The raw save: one prepared update, its values bound row by row, in one
// transaction; every row checked to have changed.
void RawSave(sqlite3_stmt *update, const RawRound &values)
{
    sqlite3 *db = bench().raw;
    Check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    for (qsizetype r = 0; r < values.ids.size(); ++r) {
        sqlite3_reset(update);
        sqlite3_bind_text(update, 1, values.names[r].constData(), int(values.names[r].size()), SQLITE_STATIC);
        sqlite3_bind_double(update, 2, values.points);
        sqlite3_bind_double(update, 3, values.money);
        sqlite3_bind_text(update, 4, values.ids[r].constData(), int(values.ids[r].size()), SQLITE_STATIC);
        Check(sqlite3_step(update), db, "update");
        if (sqlite3_changes(db) != 1)
            throw std::runtime_error("raw update touched no row: " + values.ids[r].toStdString());
    }
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
}

// Two rounds of values, taken in turn across the repetitions too, so every
// raw save really changes its rows: SQLite writes no page for a row given
// the values it holds, so repeating one round would sync nothing.
// The raw side's prepared update and the two rounds it takes in turn.
struct RawSaver {
    std::vector<RawRound> rounds;
    sqlite3_stmt *update = nullptr;

    RawSaver(int first, int second) : rounds{MakeRawRound(first), MakeRawRound(second)}
    {
        Check(sqlite3_prepare_v2(bench().raw, "UPDATE T_BENCH_SAVE SET NAME=?1, JF=?2, AMT=?3 WHERE ID=?4", -1, &update,
                                 nullptr),
              bench().raw, "prepare");
    }
    ~RawSaver() { sqlite3_finalize(update); }
    RawSaver(const RawSaver &) = delete;
    RawSaver &operator=(const RawSaver &) = delete;

    void Save(int turn) { RawSave(update, rounds[size_t(turn % 2)]); }
    // The rows holding the values of the round of `turn`.
    qint64 SavedRows(int turn) const { return RawRowsOfRound(rounds[size_t(turn % 2)].round); }
};

void BM_RawSave(benchmark::State &state)
{
    RawSaver raw(1, 2);
    static int last = 0;
    for (auto _ : state)
        raw.Save(last++);
    const qint64 saved = raw.SavedRows(last - 1);
    if (saved != kSaveRows)
        state.SkipWithError("the raw save did not change every row");
    state.counters["rows"] = double(saved);
}

// The statement a save sends for these rows, built as the save builds it
// (not a literal, which the engine would look up by its text each time),
// with each row's values as it binds them, made outside the timing.
const QString kEngineUpdate = QString::fromLatin1(
    " update T_BENCH_SAVE set NAME = :SaveValue1,JF = :SaveValue2,AMT = :SaveValue3 where ID = :SaveKey");

std::vector<SqlParameters> EngineRound(const RawRound &values)
{
    // One set of names for every row, made as the save makes them.
    const QStringList names = QString::fromLatin1("SaveValue1 SaveValue2 SaveValue3 SaveKey").split(QLatin1Char(' '));
    std::vector<SqlParameters> rows;
    for (qsizetype r = 0; r < values.ids.size(); ++r)
        rows.push_back({{names[0], QString::fromUtf8(values.names[r])},
                        {names[1], values.points},
                        {names[2], values.money},
                        {names[3], QString::fromUtf8(values.ids[r])}});
    return rows;
}

// The engine's share of a save: the same statements through the T-SQL
// front (one text, the values bound by name, each row checked), in one
// transaction, without the data set and the statements' building.
void BM_EngineSave(benchmark::State &state)
{
    std::vector<std::vector<SqlParameters>> rounds;
    for (int round : {-1, -2})
        rounds.push_back(EngineRound(MakeRawRound(round)));
    SqlConnection &db = MainConn->Direct();
    static int last = 0;   // across the repetitions, as the raw save's
    for (auto _ : state) {
        SqlTransaction transaction(db);
        for (const SqlParameters &row : rounds[size_t(last % 2)])
            if (db.execute(kEngineUpdate, row).rowsAffected != 1)
                throw std::runtime_error("the engine's update touched no row");
        transaction.commit();
        ++last;
    }
    const ResultSet saved = db.query(
        QString::fromLatin1(kRowsOfRound).arg(SavedPoints(-1 - (last - 1) % 2)).arg(SavedMoney(-1 - (last - 1) % 2)));
    const qint64 rows = saved.rows.value(0).value(0).toLongLong();
    if (rows != kSaveRows)
        state.SkipWithError("the engine did not change every row");
    state.counters["rows"] = double(rows);
}

void BM_DBPkgSaveData(benchmark::State &state)
{
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        round = ModifySaveRows();
        state.ResumeTiming();
        DBPkgSave();
    }
    const ResultSet saved = MainConn->Direct().query(
        QString::fromLatin1(kRowsOfRound).arg(SavedPoints(round)).arg(SavedMoney(round)));
    const qint64 rows = saved.rows.value(0).value(0).toLongLong();
    if (rows != kSaveRows)
        state.SkipWithError("SaveData did not change every row");
    state.counters["rows"] = double(rows);
}

}

// Wall and this thread's CPU time of one piece of work, in milliseconds.
class SideTimer {
public:
    SideTimer() : wall_(Now(CLOCK_MONOTONIC)), cpu_(Now(CLOCK_THREAD_CPUTIME_ID)) { }
    void AddTo(BenchRounds &side) const
    {
        side.wall.push_back(Now(CLOCK_MONOTONIC) - wall_);
        side.cpu.push_back(Now(CLOCK_THREAD_CPUTIME_ID) - cpu_);
    }

private:
    static double Now(clockid_t clock)
    {
        timespec t{};
        clock_gettime(clock, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    double wall_;
    double cpu_;
};

// SaveData and the raw save in turn within each iteration, each timed by
// itself, the one after the rows' change first every other time: a change
// of the machine's load falls on both sides alike. Reports the medians of
// both sides and their ratios, wall and CPU. The raw side takes rounds of
// its own (3 and 4), so that its first save changes the rows too.
void BM_SaveSideBySide(benchmark::State &state)
{
    RawSaver rawSaver(3, 4);
    static int last = 0;
    int saveRound = 0;
    BenchRounds raw;
    BenchRounds save;
    for (auto _ : state) {
        saveRound = ModifySaveRows();
        const auto rawSave = [&] {
            const SideTimer timer;
            rawSaver.Save(last);
            timer.AddTo(raw);
        };
        if (last % 2 == 1)
            rawSave();
        const SideTimer timer;
        DBPkgSave();
        timer.AddTo(save);
        if (last % 2 == 0)
            rawSave();
        ++last;
    }
    const ResultSet saved = MainConn->Direct().query(
        QString::fromLatin1(kRowsOfRound).arg(SavedPoints(saveRound)).arg(SavedMoney(saveRound)));
    if (saved.rows.value(0).value(0).toLongLong() != kSaveRows || rawSaver.SavedRows(last - 1) != kSaveRows)
        state.SkipWithError("a save did not change every row");
    const BenchSpread rawWall = SpreadOf(raw.wall), rawCpu = SpreadOf(raw.cpu);
    const BenchSpread saveWall = SpreadOf(save.wall), saveCpu = SpreadOf(save.cpu);
    state.counters["raw_wall_ms"] = rawWall.median;
    state.counters["raw_cpu_ms"] = rawCpu.median;
    state.counters["save_wall_ms"] = saveWall.median;
    state.counters["save_cpu_ms"] = saveCpu.median;
    state.counters["wall_ratio"] = saveWall.median / rawWall.median;
    state.counters["cpu_ratio"] = saveCpu.median / rawCpu.median;
}

BENCHMARK(BM_RawFlatSelect)->Apply(TenAndHundredThousandRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSelect)->Apply(TenAndHundredThousandRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DBPkgDBSQL)->Apply(TenAndHundredThousandRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshMemory)->Arg(kAllRows)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DBPkgSaveData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSideBySide)->Iterations(BenchIterations(60))->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    CacheLocalTimeZone();
    QCoreApplication app(argc, argv);
    try {
        bench();
    } catch (const std::exception &e) {
        fprintf(stderr, "set-up failed: %s\n", e.what());
        return 1;
    }
    return RunBenchmarks(argc, argv,
                         {{"BM_DBPkgSaveData", "BM_RawSave"},
                          {"BM_EngineSave", "BM_RawSave"},
                          {"BM_DBPkgDBSQL/100000", "BM_RawFlatSelect/100000"}});
}
