// Packets written by an earlier build (tests/platform/dataset/packets/): they must read
// back to the same content, and writing that content again gives the same bytes.
#include "platform/dataset/DataSet.h"
#include "platform/dataset/FieldValue.h"
#include "platform/dataset/Packet.h"

#include <QFile>
#include <gtest/gtest.h>

#include <limits>

namespace {

// One field of each of the twelve types, in a fixed order. The stored packets are compared byte
// for byte, so changing any name, type, size, flag, label or the order breaks both fixture tests.
FieldDefs FixtureFields()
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

QVariant Money(qint64 units)
{
    return QVariant::fromValue(Currency::FromUnits(units));
}

std::vector<Record> FixtureRows()
{
    // The length is given explicitly because the bytes include a zero, and the char-pointer
    // constructor alone would stop at that zero.
    const QByteArray binary("\x00\xff\x01'\"\r\n", 7);
    // The first two rows hold each type's extremes, the third is null everywhere but the required
    // S, and the fourth ("gone") exists to be deleted in LoadFixture.
    return {
        {QString::fromUtf8("张三\0O'Brien", 13), -32768, std::numeric_limits<int>::min(),
         std::numeric_limits<qlonglong>::min(), 0.1, Money(std::numeric_limits<qint64>::min()), true, QDate(1, 1, 1),
         QTime(0, 0), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)), binary, QString("line1\nline2")},
        {"", 32767, std::numeric_limits<int>::max(), std::numeric_limits<qlonglong>::max(), -1e300,
         Money(std::numeric_limits<qint64>::max()), false, QDate(9999, 12, 31), QTime(23, 59, 59, 999),
         QDateTime(QDate(1900, 1, 1), QTime(0, 0)), QByteArray(""), ""},
        {"x", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
         QVariant(), QVariant(), QVariant()},
        {"gone", 1, 2, 3, 4.5, "6.78", false, QDate(2020, 1, 2), QTime(3, 4, 5),
         QDateTime(QDate(2020, 1, 2), QTime(3, 4)), QByteArray("b"), "m"},
    };
}

// The fixture's data set: loaded rows with a modified, a deleted and an inserted one pending.
void LoadFixture(DataSet &ds)
{
    QString error;
    ASSERT_TRUE(ds.Load(FixtureFields(), FixtureRows(), error)) << error.toStdString();
    // Every step from here is recorded in the stored packets. Changing the rows touched, the
    // values set or the order of edits changes the expected bytes.
    ds.SetRecNo(2);
    ds.Edit();
    ds.FieldByName("S").SetValue("改过");
    // Clear leaves C null, so the posted row carries a null that was assigned rather than left
    // untouched.
    ds.FieldByName("C").Clear();
    ds.Post();
    ds.SetRecNo(4);
    ds.Delete();
    ds.Append();
    ds.FieldByName("S").SetValue("new");
    // Two zero bytes, with the length given explicitly so that both are kept.
    ds.FieldByName("BL").SetValue(QByteArray("\0\0", 2));
    ds.Post();
}

// This returns an empty array when the file cannot be opened. Each test asserts a non-empty
// packet, so a missing fixture fails instead of comparing against nothing.
QByteArray ReadFixture(const char *name)
{
    QFile file(QStringLiteral(TESSVIK_SOURCE_DIR "/tests/platform/dataset/packets/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ExpectSameRecords(DataSet &a, DataSet &b)
{
    // This is an ASSERT so that, on a count mismatch, the loops below never index past the shorter
    // data set. Only values are compared here, not field definitions.
    ASSERT_EQ(a.RecordCount(), b.RecordCount());
    for (int row = 0; row < a.RecordCount(); ++row)
        for (int f = 0; f < a.FieldCount(); ++f)
            EXPECT_TRUE(SameValue(a.ValueAt(row, f), b.ValueAt(row, f))) << "row " << row << " field " << f;
}

TEST(PacketFixtureTest, ResultPacketOfAnEarlierBuildReadsBackAndWritesTheSameBytes)
{
    const QByteArray packet = ReadFixture("result.tvdp");
    ASSERT_FALSE(packet.isEmpty());
    DataSet expected;
    LoadFixture(expected);
    DataSet read;
    QString error;
    ASSERT_TRUE(LoadDataPacket(packet, read, error)) << error.toStdString();
    ExpectSameRecords(read, expected);
    // The data set that was read and a freshly built one must each write exactly the stored bytes.
    // That holds only if reading loses nothing and writing gives the same output for the same
    // content.
    EXPECT_EQ(WriteDataPacket(read), packet);
    EXPECT_EQ(WriteDataPacket(expected), packet);
}

TEST(PacketFixtureTest, DeltaPacketOfAnEarlierBuildReadsBackAndWritesTheSameBytes)
{
    const QByteArray packet = ReadFixture("delta.tvdp");
    ASSERT_FALSE(packet.isEmpty());
    DataSet source;
    LoadFixture(source);
    Delta read;
    QString error;
    ASSERT_TRUE(ReadDeltaPacket(packet, read, error)) << error.toStdString();
    const Delta expected = source.GetDelta();
    // Rows are compared in order, so the delta must list its rows in the same order as the stored
    // packet.
    ASSERT_EQ(read.rows.size(), expected.rows.size());
    for (size_t r = 0; r < read.rows.size(); ++r) {
        EXPECT_EQ(read.rows[r].kind, expected.rows[r].kind);
        EXPECT_EQ(read.rows[r].assigned, expected.rows[r].assigned);
        for (size_t f = 0; f < read.fields.size(); ++f)
            EXPECT_TRUE(SameValue(read.rows[r].values[f], expected.rows[r].values[f])) << r << " " << f;
    }
    EXPECT_EQ(WriteDeltaPacket(read), packet);
    EXPECT_EQ(WriteDeltaPacket(expected), packet);
}

}   // namespace
