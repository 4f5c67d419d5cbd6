/*
 * These tests cover the packet format and its zlib wrapping, end to end. Data sets are written
 * with WriteDataPacket and deltas with WriteDeltaPacket. They are compressed whole by
 * CompressPacket or piece by piece by PacketDeflater, then inflated by DecompressPacket or a
 * reusable PacketInflater, and finally read by LoadDataPacket or ReadDeltaPacket. Every failing
 * read is checked to leave its output unchanged, whether that is a data set, a delta or a byte
 * array. Corrupt inputs are made by patching bytes of a 32-byte one-field packet at known offsets,
 * by truncating real packets, or by flipping single bytes.
 */
#include "Members.h"

#include "platform/dataset/FieldValue.h"
#include "platform/dataset/Packet.h"
#include "platform/dataset/PacketCompression.h"

#include <QBuffer>
#include <QtEndian>
#include <gtest/gtest.h>
#include <zlib.h>

#include <limits>

namespace {

// S is required and has a size and a label, so the checks cover round-tripping field definitions
// as well as values.
FieldDefs EveryType()
{
    return {
        {"S", FieldType::String, 20, true, "文本"},
        {"SI", FieldType::SmallInt},
        {"I", FieldType::Integer},
        {"L", FieldType::LargeInt},
        {"F", FieldType::Float},
        {"C", FieldType::Currency},
        {"B", FieldType::Boolean},
        {"D", FieldType::Date},
        {"T", FieldType::Time},
        {"DT", FieldType::DateTime},
        {"BL", FieldType::Blob},
        {"M", FieldType::Memo},
    };
}

// Currency values are given as text; the extremes are the smallest four-decimal amounts at each
// end. The third row is null in every field except the required S.
std::vector<Record> EveryTypeRows()
{
    const QByteArray binary("\x00\xff\x01'\"\r\n", 7);
    return {
        {"张三 O'Brien", -32768, std::numeric_limits<int>::min(), std::numeric_limits<qlonglong>::min(), 0.1,
         "-922337203685.4775", true, QDate(1, 1, 1), QTime(0, 0), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)),
         binary, QString("line1\nline2")},
        {"", 32767, std::numeric_limits<int>::max(), std::numeric_limits<qlonglong>::max(), -1e300, "0.0001", false,
         QDate(9999, 12, 31), QTime(23, 59, 59, 999), QDateTime(QDate(1900, 1, 1), QTime(0, 0)), QByteArray(""), ""},
        {"x", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant()},
    };
}

void ExpectSameContent(DataSet &a, DataSet &b)
{
    // Definitions are compared before rows. The count checks are ASSERTs so that the index loops
    // below stay in range when the two data sets differ.
    ASSERT_EQ(a.FieldCount(), b.FieldCount());
    for (int f = 0; f < a.FieldCount(); ++f) {
        const FieldDef &x = a.Fields()[size_t(f)];
        const FieldDef &y = b.Fields()[size_t(f)];
        EXPECT_TRUE(x.name == y.name && x.type == y.type && x.size == y.size && x.required == y.required
                    && x.displayLabel == y.displayLabel)
            << x.name.toStdString();
    }
    ASSERT_EQ(a.RecordCount(), b.RecordCount());
    for (int r = 0; r < a.RecordCount(); ++r)
        for (int f = 0; f < a.FieldCount(); ++f)
            EXPECT_TRUE(SameValue(a.ValueAt(r, f), b.ValueAt(r, f))) << "row " << r << " field " << f;
}

// Serialise, compress, decompress, load.
bool RoundTrip(const DataSet &from, DataSet &to, QString &error)
{
    // Each stage runs only if the one before it succeeded, so a false result can come from
    // compression, decompression or loading.
    QByteArray compressed, packet;
    return CompressPacket(WriteDataPacket(from), compressed) && DecompressPacket(compressed, packet)
           && LoadDataPacket(packet, to, error);
}

}   // namespace

TEST(Packet, ResultRoundTripsEveryTypeNullsAndBlobs)
{
    DataSet source;
    QString error;
    ASSERT_TRUE(source.Load(EveryType(), EveryTypeRows(), error)) << error.toStdString();
    DataSet copy;
    ASSERT_TRUE(RoundTrip(source, copy, error)) << error.toStdString();
    ExpectSameContent(source, copy);
    // Field 10 is BL. All 7 bytes of the first row's blob survive, including the zero byte and the
    // quote and line-break bytes.
    EXPECT_EQ(copy.ValueAt(0, 10).toByteArray().size(), 7);
    EXPECT_EQ(copy.ValueAt(2, 10).isValid(), false);
    EXPECT_EQ(copy.ValueAt(1, 10).isValid(), true);   // an empty blob is not null
    // A data set loaded from a packet starts with no pending changes.
    EXPECT_EQ(copy.ChangeCount(), 0);
}

TEST(Packet, ResultCarriesPendingChangesButNotDeletedRows)
{
    DataSet source;
    LoadMembers(source);
    QString error;
    // The filter leaves M1 and M3 visible. Delete removes the current row, which is M1 as the
    // expected list shows.
    ASSERT_TRUE(source.SetFilter("SHOP = 'S1'", error));
    source.SetFiltered(true);
    source.Delete();
    DataSet copy;
    ASSERT_TRUE(RoundTrip(source, copy, error)) << error.toStdString();
    // The copy has no filter, yet it lists only M2, M3 and M4. The pending deletion of M1 was
    // applied when the result packet was written.
    EXPECT_EQ(VisibleIds(copy), QStringList({"M2", "M3", "M4"}));
}

TEST(Packet, DeltaRoundTripsKindsAndAssignedFlags)
{
    DataSet ds;
    QString error;
    ASSERT_TRUE(ds.Load(EveryType(), EveryTypeRows(), error));
    // This edits the first row, setting C and clearing BL, then deletes the last row and appends
    // one. The delta has four rows, because the edit yields an old-values row followed by its
    // modified row.
    ds.Edit();
    ds.FieldByName("C").SetValue("12.3456");
    ds.FieldByName("BL").Clear();
    ds.Post();
    ds.Last();
    ds.Delete();
    ds.Append();
    ds.FieldByName("S").SetValue("new");
    // A 100000-byte blob makes the packet large enough that compression handles real bulk.
    ds.FieldByName("BL").SetValue(QByteArray(100000, 'z'));
    ds.Post();
    const Delta delta = ds.GetDelta();

    QByteArray compressed, packet;
    ASSERT_TRUE(CompressPacket(WriteDeltaPacket(delta), compressed));
    ASSERT_TRUE(DecompressPacket(compressed, packet));
    Delta read;
    ASSERT_TRUE(ReadDeltaPacket(packet, read, error)) << error.toStdString();
    ASSERT_EQ(read.rows.size(), 4u);
    ASSERT_EQ(read.fields.size(), delta.fields.size());
    for (size_t r = 0; r < read.rows.size(); ++r) {
        EXPECT_EQ(read.rows[r].kind, delta.rows[r].kind);
        EXPECT_EQ(read.rows[r].assigned, delta.rows[r].assigned);
        for (size_t f = 0; f < read.fields.size(); ++f)
            EXPECT_TRUE(SameValue(read.rows[r].values[f], delta.rows[r].values[f])) << r << "/" << f;
    }
    EXPECT_EQ(read.rows[1].kind, DeltaRowKind::Modified);
    // BL on the modified row is assigned but null. This is how a cleared value stays distinct from
    // one that was never touched.
    EXPECT_TRUE(read.rows[1].assigned[10]);
    EXPECT_FALSE(read.rows[1].values[10].isValid());
}

TEST(PacketCompression, ProducesAStandardZlibStream)
{
    const QByteArray data = QByteArray("会员 member ").repeated(5000);
    QByteArray compressed;
    ASSERT_TRUE(CompressPacket(data, compressed));
    // 0x78 0x9C is the standard zlib header for a 32 KB window at the default compression level.
    EXPECT_EQ(quint8(compressed[0]), 0x78);
    EXPECT_EQ(quint8(compressed[1]), 0x9C);   // default level
    // The buffer is sized exactly to the original data. Plain zlib uncompress must fit the whole
    // stream into it and return Z_OK, which shows the output is an ordinary zlib stream.
    QByteArray plain(data.size(), '\0');
    uLongf size = uLongf(plain.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(plain.data()), &size,
                         reinterpret_cast<const Bytef *>(compressed.constData()), uLong(compressed.size())),
              Z_OK);
    EXPECT_EQ(plain, data);

    QByteArray back;
    ASSERT_TRUE(DecompressPacket(compressed, back));
    EXPECT_EQ(back, data);

    QByteArray empty;
    ASSERT_TRUE(CompressPacket(QByteArray(""), empty));
    // The 8 bytes are a 2-byte header, a 2-byte empty final deflate block and the 4-byte Adler-32
    // checksum.
    EXPECT_EQ(empty.size(), 8);   // header, empty deflate block, checksum
    // The output starts as "old" so the check shows that a successful decompression replaces the
    // output rather than appending to it.
    QByteArray emptyBack("old");
    ASSERT_TRUE(DecompressPacket(empty, emptyBack));
    EXPECT_TRUE(emptyBack.isEmpty());
}

TEST(PacketCompression, LargePacketsDeflatedInPiecesAreOneStandardStream)
{
    // Sizes from where pieces begin, ending in whole and partial pieces; the
    // text repeats across piece borders, so a piece that lost its
    // predecessor's window shows.
    QByteArray pattern;
    // Each entry is a number from i*7919 mod 10007 followed by a short text, so the numbers vary
    // while the text repeats throughout.
    for (int i = 0; i < 4000; ++i)
        pattern += QByteArray::number(i * 7919 % 10007) + " 会员 ";
    // Three sizes are used: exactly 512 KB, one byte more, and 5 MB plus 12345.
    for (const qsizetype size : {qsizetype(512) << 10, (qsizetype(512) << 10) + 1, (qsizetype(5) << 20) + 12345}) {
        QByteArray data = pattern.repeated(int(size / pattern.size()) + 1).left(size);
        // A zero byte in the middle shows that binary content passes through unchanged.
        data[size / 2] = '\0';
        QByteArray compressed;
        ASSERT_TRUE(CompressPacket(data, compressed)) << size;
        EXPECT_EQ(quint8(compressed[0]), 0x78);
        EXPECT_EQ(quint8(compressed[1]), 0x9C);
        QByteArray plain(data.size(), '\0');
        uLongf plainSize = uLongf(plain.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef *>(plain.data()), &plainSize,
                             reinterpret_cast<const Bytef *>(compressed.constData()), uLong(compressed.size())),
                  Z_OK)
            << size;
        EXPECT_EQ(plain, data) << size;
        // A loose bound on the ratio, which still fails if compression stops working across the
        // whole input.
        EXPECT_LT(compressed.size(), data.size() / 4) << size;
        QByteArray back;
        ASSERT_TRUE(DecompressPacket(compressed, back)) << size;
        EXPECT_EQ(back, data) << size;
    }
}

// A packet deflated while it is written, its first bytes given last, is the
// stream CompressPacket makes of the whole.
TEST(PacketCompression, APacketDeflatedWhileWrittenIsTheSameStream)
{
    QByteArray pattern;
    for (int i = 0; i < 4000; ++i)
        pattern += QByteArray::number(i * 7919 % 10007) + " 会员 ";
    constexpr qsizetype KB = 1024;
    constexpr qsizetype MB = 1024 * KB;
    // held is how many leading bytes are supplied only at Finish; chunk is the size of each
    // Append. In the first case, Append receives slices starting at 10, 17, …, 94, which makes 13
    // slices, the last one 6 bytes.
    const struct {
        qsizetype size;
        qsizetype held;
        qsizetype chunk;
    } cases[] = {
        {100, 10, 7},   // one pass
        {512 * KB - 1, 10, 100 * KB},   // just below pieces
        {512 * KB, 10, 100 * KB},   // the smallest size deflated in pieces
        {2 * MB, 10, 256 * KB},
        {5 * MB + 12345, 10, 300001},   // pieces deflated while written
        {5 * MB + 12345, MB + 5, MB / 3},   // held bytes past the first piece
        // Pieces of 256 KB: the held bytes end where the 32 KB window the
        // second piece is primed with begins, and inside that window.
        {2 * MB + 256 * KB, 224 * KB, 64 * KB},
        {2 * MB + 256 * KB, 250 * KB, 100 * KB},
        {4 * MB, 10, 256 * KB},   // whole pieces given one by one
        {3 * MB, 0, 3 * MB},
    };
    for (const auto &c : cases) {
        QByteArray data = pattern.repeated(int(c.size / pattern.size()) + 1).left(c.size);
        QByteArray expected;
        ASSERT_TRUE(CompressPacket(data, expected)) << c.size;
        // The deflater is given the held count up front, then receives everything after those
        // bytes, in order, before Finish hands over the first held bytes.
        PacketDeflater deflater(c.held);
        for (qsizetype at = c.held; at < c.size; at += c.chunk)
            deflater.Append(QByteArrayView(data).sliced(at, std::min(c.chunk, c.size - at)));
        QByteArray streamed;
        ASSERT_TRUE(deflater.Finish(QByteArrayView(data).first(c.held), streamed)) << c.size << " " << c.held;
        // The result must match CompressPacket's output for the whole input byte for byte, not
        // just inflate to the same data.
        EXPECT_EQ(streamed, expected) << c.size << " " << c.held;
    }
}

TEST(PacketCompression, BrokenStreamsLeaveTheOutputAsItWas)
{
    QByteArray good;
    ASSERT_TRUE(CompressPacket(QByteArray("some packet bytes ").repeated(1000), good));
    QByteArray flipped = good;
    // XOR with 0x55 corrupts one byte inside the compressed body, while the bad-checksum case
    // changes only the final byte of the Adler-32 checksum.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);
    QByteArray badChecksum = good;
    badChecksum[badChecksum.size() - 1] = char(badChecksum[badChecksum.size() - 1] ^ 1);
    const struct {
        const char *label;
        QByteArray in;
    } cases[] = {
        {"null", QByteArray()},
        {"empty", QByteArray("")},
        {"not zlib", QByteArray("plain text, not a zlib stream")},
        {"truncated", good.left(good.size() / 2)},
        {"no checksum", good.left(good.size() - 4)},
        {"flipped byte", flipped},
        {"bad checksum", badChecksum},
        {"trailing bytes", good + "xx"},
    };
    for (const auto &c : cases) {
        // The output starts as "kept" so each failure can be checked to leave it untouched.
        QByteArray out("kept");
        EXPECT_FALSE(DecompressPacket(c.in, out)) << c.label;
        EXPECT_EQ(out, "kept") << c.label;
    }
    QByteArray out("kept");
    EXPECT_FALSE(CompressPacket(QByteArray(), out));
    EXPECT_EQ(out, "kept");
}

// The inflated size may reach the limit but not pass it, whatever room the
// output has grown to on the way.
TEST(PacketCompression, InflatingStopsPastTheLimit)
{
    for (const qsizetype size : {qsizetype(100), qsizetype(32 * 1024), qsizetype(100 * 1024 + 7)}) {
        // "限 limit " is 10 bytes in UTF-8, so repeating it size/10 + 1 times and cutting to size
        // gives exactly size bytes.
        const QByteArray data = QByteArray("限 limit ").repeated(int(size / 10) + 1).left(size);
        QByteArray compressed;
        ASSERT_TRUE(CompressPacket(data, compressed));
        QByteArray out("kept");
        // The third argument is the largest inflated size allowed. Output of exactly that size is
        // accepted, and one byte less than the data is refused.
        ASSERT_TRUE(DecompressPacket(compressed, out, size)) << size;
        EXPECT_EQ(out, data) << size;
        out = "kept";
        EXPECT_FALSE(DecompressPacket(compressed, out, size - 1)) << size;
        EXPECT_EQ(out, "kept") << size;
        PacketInflater inflater;
        // On failure, Inflate returns nullptr. On success, it returns a pointer to the inflated
        // bytes it holds.
        EXPECT_EQ(inflater.Inflate(compressed, size - 1), nullptr) << size;
        const QByteArray *inflated = inflater.Inflate(compressed, size);
        ASSERT_NE(inflated, nullptr) << size;
        EXPECT_EQ(*inflated, data) << size;
    }
}

// One inflater for packet after packet: each comes out whole and alone, a
// smaller one after a larger, and after a broken one.
TEST(PacketCompression, AnInflaterGivesEachPacketAsItWas)
{
    QByteArray broken;
    ASSERT_TRUE(CompressPacket(QByteArray("broken ").repeated(100), broken));
    // Removing two bytes cuts into the checksum, so inflating this stream always fails.
    broken.chop(2);
    // The sizes are 3,000,000 bytes, then 5 bytes, then 0, then 220,000. Each smaller packet after
    // a larger one would show any leftover bytes from the previous packet.
    const QByteArray packets[] = {
        QByteArray("大 large ").repeated(300000),
        QByteArray("small"),
        QByteArray(""),
        QByteArray("中 middle ").repeated(20000),
    };
    PacketInflater inflater;
    for (const QByteArray &packet : packets) {
        QByteArray compressed;
        ASSERT_TRUE(CompressPacket(packet, compressed));
        const QByteArray *inflated = inflater.Inflate(compressed);
        ASSERT_NE(inflated, nullptr) << packet.size();
        EXPECT_EQ(*inflated, packet) << packet.size();
        // A failed inflate between good packets must not disturb the next good packet.
        EXPECT_EQ(inflater.Inflate(broken), nullptr) << packet.size();
    }
}

// A packet past what the inflater keeps is let go once it is loaded, not
// at the next packet: the data set holds its rows by then. A small one stays
// for the next packet to reuse.
TEST(PacketCompression, AnInflaterLetsALargePacketGoOnceLoaded)
{
    const struct {
        QByteArray packet;
        bool kept;
    } cases[] = {
        {QByteArray("small ").repeated(1000), true},
        {QByteArray("大 large ").repeated(PacketInflater::KeptBytes / 10 + 1), false},
    };
    for (const auto &c : cases) {
        QByteArray compressed;
        ASSERT_TRUE(CompressPacket(c.packet, compressed));
        PacketInflater inflater;
        const QByteArray *inflated = inflater.Inflate(compressed);
        ASSERT_NE(inflated, nullptr);
        EXPECT_EQ(*inflated, c.packet);
        // Loaded is the point at which a packet larger than KeptBytes is released. A smaller
        // packet's buffer stays for reuse.
        inflater.Loaded();
        EXPECT_EQ(inflater.KeptCapacity() > 0, c.kept) << c.packet.size();
    }
}

TEST(PacketCompression, StreamCopies)
{
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::ReadWrite));
    ASSERT_TRUE(ByteArrayToStream(QByteArray("\x00\x01packet", 8), buffer));
    // ByteArrayToStream leaves the stream positioned at its start.
    EXPECT_EQ(buffer.pos(), 0);
    buffer.seek(5);
    QByteArray out;
    // Even after the seek to 5, all 8 bytes come back, so StreamToByteArray reads from the start
    // regardless of the current position.
    ASSERT_TRUE(StreamToByteArray(buffer, out));
    EXPECT_EQ(out, QByteArray("\x00\x01packet", 8));
    QBuffer closed;
    QByteArray kept("kept");
    // An unopened buffer makes both copies fail, and the output array keeps its old contents.
    EXPECT_FALSE(StreamToByteArray(closed, kept));
    EXPECT_FALSE(ByteArrayToStream("x", closed));
    EXPECT_EQ(kept, "kept");
}

namespace {

// One Boolean field "B" and one row holding true. Offsets: 0 magic,
// 4 version, 6 kind, 7 field count, 11 name length, 15 name, 16 type,
// 17 size, 21 required, 22 label length, 26 row count, 30 state, 31 value.
QByteArray TinyPacket()
{
    DataSet ds;
    QString error;
    ds.Load({{"B", FieldType::Boolean}}, {{true}}, error);
    return WriteDataPacket(ds);
}

// This writes value little-endian over width bytes at offset. For example, Patched(7, 2, 4) puts
// 02 00 00 00 at bytes 7 to 10, declaring two fields.
QByteArray Patched(int offset, quint32 value, int width)
{
    QByteArray p = TinyPacket();
    for (int i = 0; i < width; ++i)
        p[offset + i] = char((value >> (8 * i)) & 0xFF);
    return p;
}

}   // namespace

TEST(Packet, CorruptPacketsFailAndTheDataSetKeepsItsRows)
{
    ASSERT_EQ(TinyPacket().size(), 32);
    const struct {
        const char *label;
        QByteArray packet;
    } cases[] = {
        {"empty", QByteArray()},
        {"bad magic", Patched(0, 'X', 1)},
        {"newer version", Patched(4, 2, 2)},
        {"delta where a result is expected", Patched(6, 2, 1)},
        {"huge field count", Patched(7, 0xFFFFFFFF, 4)},
        {"two fields declared", Patched(7, 2, 4)},
        {"huge name length", Patched(11, 0x7FFFFFFF, 4)},
        {"unknown type 0", Patched(16, 0, 1)},
        {"unknown type 13", Patched(16, 13, 1)},
        {"negative size", Patched(17, 0x80000000, 4)},
        {"required flag 2", Patched(21, 2, 1)},
        {"huge row count", Patched(26, 0x7FFFFFFF, 4)},
        {"two rows declared", Patched(26, 2, 4)},
        {"bad value state", Patched(30, 3, 1)},
        {"unassigned in a result", Patched(30, 2, 1)},
        {"Boolean 2", Patched(31, 2, 1)},
        {"trailing byte", TinyPacket() + 'x'},
    };
    for (const auto &c : cases) {
        DataSet ds;
        LoadMembers(ds);
        QString error;
        EXPECT_FALSE(LoadDataPacket(c.packet, ds, error)) << c.label;
        // Every refusal must explain itself with an error that mentions "packet".
        EXPECT_TRUE(error.contains("packet")) << c.label << ": " << error.toStdString();
        // The members data set still has its 4 rows and 5 fields after the failed load, so a
        // refused packet changes nothing.
        EXPECT_EQ(ds.RecordCount(), 4) << c.label;
        EXPECT_EQ(ds.FieldCount(), 5) << c.label;
    }
}

TEST(Packet, EveryTruncationOfARealPacketFails)
{
    DataSet source;
    QString error;
    ASSERT_TRUE(source.Load(EveryType(), EveryTypeRows(), error));
    const QByteArray packet = WriteDataPacket(source);
    // Every prefix fails, from empty up to one byte short of the full packet.
    for (qsizetype n = 0; n < packet.size(); ++n) {
        DataSet ds;
        LoadMembers(ds);
        ASSERT_FALSE(LoadDataPacket(packet.left(n), ds, error)) << n;
        ASSERT_EQ(ds.RecordCount(), 4);
    }
}

TEST(Packet, MalformedDeltasAreRefused)
{
    DataSet ds;
    LoadMembers(ds);
    ds.Edit();
    ds.FieldByName("NAME").SetValue("x");
    ds.Post();
    const QByteArray good = WriteDeltaPacket(ds.GetDelta());
    // Row kinds sit right after the row count; find them from the end of the header.
    DataSet tiny;
    QString error;
    tiny.Load({{"B", FieldType::Boolean}}, {{true}}, error);
    tiny.Edit();
    tiny.FieldByName("B").SetValue(false);
    tiny.Post();
    const QByteArray pair = WriteDeltaPacket(tiny.GetDelta());
    // Offsets: 26 row count, 30 first kind, 31-32 state and value, 33 second kind, 34 state, 35 value.
    ASSERT_EQ(pair.size(), 36);
    // Only one byte is replaced; the rest of the two-row delta (old values, then modified) stays
    // valid.
    auto patched = [&](int offset, char value) {
        QByteArray p = pair;
        p[offset] = value;
        return p;
    };
    const struct {
        const char *label;
        QByteArray packet;
    } cases[] = {
        {"result where a delta is expected", WriteDataPacket(tiny)},
        {"modified row first", patched(30, 2)},
        {"old values twice", patched(33, 1)},
        {"unknown kind", patched(30, 9)},
        {"old values last", pair.left(33).replace(26, 4, QByteArray("\x01\x00\x00\x00", 4))},
        {"unassigned in old values", patched(31, 2)},
        {"truncated", good.left(good.size() - 1)},
    };
    for (const auto &c : cases) {
        Delta delta;
        // The delta starts with three rows so the check can show that a refused packet leaves it
        // untouched.
        delta.rows.resize(3);
        EXPECT_FALSE(ReadDeltaPacket(c.packet, delta, error)) << c.label;
        EXPECT_EQ(delta.rows.size(), 3u) << c.label;
    }
    Delta delta;
    ASSERT_TRUE(ReadDeltaPacket(good, delta, error)) << error.toStdString();
    // The single edit gives two rows: the old values and the modified row.
    EXPECT_EQ(delta.rows.size(), 2u);
}

TEST(Packet, FlippingAnyByteNeverBreaksTheDataSet)
{
    DataSet source;
    QString error;
    ASSERT_TRUE(source.Load(EveryType(), EveryTypeRows(), error));
    const QByteArray packet = WriteDataPacket(source);
    int refused = 0;
    for (qsizetype i = 0; i < packet.size(); ++i) {
        QByteArray broken = packet;
        // XOR 0xFF changes every bit of one byte. A flip that lands inside a value can still give
        // a well-formed packet, so acceptance is allowed.
        broken[i] = char(broken[i] ^ 0xFF);
        DataSet ds;
        LoadMembers(ds);
        if (LoadDataPacket(broken, ds, error)) {
            EXPECT_EQ(ds.FieldCount(), source.FieldCount()) << i;   // a changed value, still well formed
        } else {
            ++refused;
            EXPECT_EQ(ds.RecordCount(), 4) << i;
        }
        Delta delta;
        // The result is ignored; reading a corrupt data packet as a delta only has to return
        // without crashing.
        ReadDeltaPacket(broken, delta, error);   // must not crash either
    }
    // More than half the flips must be refused, so the format's checks catch most damage.
    EXPECT_GT(refused, packet.size() / 2);
}
