// Packet round trip of a member list: serialise, compress, decompress, load.
#include "bench/BenchMain.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"

#include <QDate>
#include <QDateTime>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// Rows in the member list that every benchmark in this file serialises, loads or compresses.
const int MemberRows = BenchRows(100000);

// Covers one field of each type the records fill, in the order MemberRecords gives its values,
// with sizes for the strings.
FieldDefs MemberFields()
{
    return {
        {"ID", FieldType::String, 36, true},
        {"CODE", FieldType::String, 20},
        {"NAME", FieldType::String, 20},
        {"MOBILE", FieldType::String, 20},
        {"T_L_SHOP_ID", FieldType::String, 36},
        {"T_L_CLIENTLEVEL_ID", FieldType::String, 36},
        {"AMT", FieldType::Currency},
        {"JF", FieldType::Float},
        {"TIMES", FieldType::Integer},
        {"BIRTHDAY", FieldType::Date},
        {"CREATEDATE", FieldType::DateTime},
        {"ISSTOP", FieldType::Boolean},
        {"REMARK", FieldType::Memo},
        {"PHOTO", FieldType::Blob},
    };
}

// Random ID made of 8-4-4-4-12 hex digits in upper case. The last group masks the 64-bit draw to
// 48 bits, so it fits its 12 digits.
QString RecordId(QRandomGenerator &random)
{
    return QStringLiteral("%1-%2-%3-%4-%5")
        .arg(random.generate(), 8, 16, QLatin1Char('0'))
        .arg(random.bounded(0x10000), 4, 16, QLatin1Char('0'))
        .arg(random.bounded(0x10000), 4, 16, QLatin1Char('0'))
        .arg(random.bounded(0x10000), 4, 16, QLatin1Char('0'))
        .arg(random.generate64() & 0xFFFFFFFFFFFFull, 12, 16, QLatin1Char('0'))
        .toUpper();
}

// The fixed seed gives every benchmark and every run the same records. Names are one surname and
// two given characters. Birthday is null for every 4th row, the stop flag is set for every 50th, a
// remark appears on every 10th, and the photo is always null.
std::vector<Record> MemberRecords()
{
    QRandomGenerator random(20240101);
    const QString surnames = QStringLiteral("王李张刘陈杨黄赵吴周");
    const QString given = QStringLiteral("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平");
    const QStringList shops = {RecordId(random), RecordId(random), RecordId(random)};
    const QStringList levels = {RecordId(random), RecordId(random)};
    // Creation times run from here in steps of 300 seconds, one step per row.
    const QDateTime start(QDate(2020, 1, 1), QTime(9, 0));
    std::vector<Record> rows;
    rows.reserve(MemberRows);
    for (int i = 0; i < MemberRows; ++i) {
        const QString name = QString(surnames[random.bounded(surnames.size())]) + given[random.bounded(given.size())]
                             + given[random.bounded(given.size())];
        rows.push_back({
            RecordId(random),
            QStringLiteral("%1").arg(i + 1, 8, 10, QLatin1Char('0')),
            name,
            QStringLiteral("13%1").arg(random.bounded(1000000000), 9, 10, QLatin1Char('0')),
            shops[i % shops.size()],
            levels[i % levels.size()],
            QVariant::fromValue(Currency::FromFen(random.bounded(1000000))),
            double(random.bounded(50000)),
            random.bounded(100),
            i % 4 == 0 ? QVariant() : QVariant(QDate(1960, 1, 1).addDays(random.bounded(20000))),
            start.addSecs(qint64(i) * 300),
            i % 50 == 0,
            i % 10 == 0 ? QVariant(QStringLiteral("老会员，生日送礼")) : QVariant(),
            QVariant(),
        });
    }
    return rows;
}

// Function-local static, filled on the first call only while it is not active, so later calls
// return the same loaded set. The load's error text is not read.
const DataSet &Members()
{
    static DataSet dataSet;
    if (!dataSet.Active()) {
        QString error;
        dataSet.Load(MemberFields(), MemberRecords(), error);
    }
    return dataSet;
}

// Sizes are in units of 2^20 bytes. Items count every member row of each iteration.
void ReportSizes(benchmark::State &state, const QByteArray &packet, const QByteArray &compressed)
{
    state.counters["packet_MB"] = double(packet.size()) / (1 << 20);
    state.counters["compressed_MB"] = double(compressed.size()) / (1 << 20);
    state.SetItemsProcessed(state.iterations() * MemberRows);
}

void BM_Serialise(benchmark::State &state)
{
    QByteArray packet;
    for (auto _ : state)
        benchmark::DoNotOptimize(packet = WriteDataPacket(Members()));
    state.SetItemsProcessed(state.iterations() * MemberRows);
}

void BM_Compress(benchmark::State &state)
{
    // The packet is written once before the loop, so only compression is timed.
    const QByteArray packet = WriteDataPacket(Members());
    QByteArray compressed;
    for (auto _ : state)
        CompressPacket(packet, compressed);
    ReportSizes(state, packet, compressed);
}

void BM_Decompress(benchmark::State &state)
{
    const QByteArray packet = WriteDataPacket(Members());
    QByteArray compressed, plain;
    // Compresses once outside the loop, so only decompression is timed.
    CompressPacket(packet, compressed);
    for (auto _ : state)
        DecompressPacket(compressed, plain);
    ReportSizes(state, packet, compressed);
}

void BM_LoadPacket(benchmark::State &state)
{
    const QByteArray packet = WriteDataPacket(Members());
    // One target, reloaded each iteration.
    DataSet target;
    QString error;
    for (auto _ : state)
        if (!LoadDataPacket(packet, target, error))
            state.SkipWithError(error.toUtf8().constData());
    state.SetItemsProcessed(state.iterations() * MemberRows);
}

// The whole trip, as a result travels from the server to a client.
void BM_PacketRoundTrip(benchmark::State &state)
{
    DataSet target;
    QByteArray packet, compressed, plain;
    QString error;
    for (auto _ : state) {
        // Members() returns the cached set, so each iteration times writing the packet but never
        // building the records.
        packet = WriteDataPacket(Members());
        CompressPacket(packet, compressed);
        DecompressPacket(compressed, plain);
        if (!LoadDataPacket(plain, target, error))
            state.SkipWithError(error.toUtf8().constData());
    }
    ReportSizes(state, packet, compressed);
}

// Baseline: filling a data set from records of Qt values already in memory.
void BM_LoadRecordsBaseline(benchmark::State &state)
{
    const std::vector<Record> records = MemberRecords();
    DataSet target;
    QString error;
    for (auto _ : state) {
        // Load is given a moved copy, so each iteration copies the records, and the copy is part
        // of the timed work.
        std::vector<Record> copy = records;
        target.Load(MemberFields(), std::move(copy), error);
    }
    state.SetItemsProcessed(state.iterations() * MemberRows);
}

// Baseline: zlib alone on the same bytes, without our framing.
void BM_ZlibBaseline(benchmark::State &state)
{
    const QByteArray packet = WriteDataPacket(Members());
    for (auto _ : state)
        benchmark::DoNotOptimize(qUncompress(qCompress(packet, -1)));
    state.SetItemsProcessed(state.iterations() * MemberRows);
}

}   // namespace

BENCHMARK(BM_Serialise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPacket)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PacketRoundTrip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRecordsBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibBaseline)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    Members();   // built once, outside the timed loops
    // Results of the registered benchmarks come from RunBenchmarks, which receives the command
    // line.
    return RunBenchmarks(argc, argv);
}
