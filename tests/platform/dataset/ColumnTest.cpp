/*
 * Tests DataSet's column storage with one value of each field type, covering nulls, extremes and a
 * 1 MB blob. Each value must survive loading and a data packet write and read. WideResult loads
 * every case as a field of one three-row set, and Change edits, deletes and appends rows. The
 * tests check the delta logged against the loaded values, its packet round trip, and that
 * CancelUpdates and Cancel restore the load. They also check that MergeChangeLog makes the changes
 * the new base.
 */
#include "platform/dataset/Column.h"
#include "platform/dataset/DataSet.h"
#include "platform/dataset/FieldValue.h"
#include "platform/dataset/Packet.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct StoredCase {
    const char *what;
    FieldType type;
    QVariant value;
};

QVariant Money(qint64 units)
{
    return QVariant::fromValue(Currency::FromUnits(units));
}

std::vector<StoredCase> StoredCases()
{
    // 1 << 20 gives 1,048,576 bytes, all the same byte.
    const QByteArray megabyte(1 << 20, '\xA5');
    return {
        {"null text", FieldType::String, QVariant()},
        {"empty text", FieldType::String, QString("")},
        {"text with zero bytes and Chinese", FieldType::String, QString::fromUtf8("会员\0a\0", 8)},
        {"memo", FieldType::Memo, QString("line1\r\nline2")},
        {"null small integer", FieldType::SmallInt, QVariant()},
        {"smallest small integer", FieldType::SmallInt, -32768},
        {"largest small integer", FieldType::SmallInt, 32767},
        {"smallest integer", FieldType::Integer, std::numeric_limits<int>::min()},
        {"largest integer", FieldType::Integer, std::numeric_limits<int>::max()},
        {"smallest large integer", FieldType::LargeInt, std::numeric_limits<qlonglong>::min()},
        {"largest large integer", FieldType::LargeInt, std::numeric_limits<qlonglong>::max()},
        {"null float", FieldType::Float, QVariant()},
        {"negative zero", FieldType::Float, -0.0},
        {"tiny float", FieldType::Float, std::numeric_limits<double>::denorm_min()},
        {"smallest money", FieldType::Currency, Money(std::numeric_limits<qint64>::min())},
        {"largest money", FieldType::Currency, Money(std::numeric_limits<qint64>::max())},
        {"zero money", FieldType::Currency, Money(0)},
        {"false", FieldType::Boolean, false},
        {"true", FieldType::Boolean, true},
        {"null Boolean", FieldType::Boolean, QVariant()},
        {"first date", FieldType::Date, QDate(1, 1, 1)},
        {"null date", FieldType::Date, QVariant()},
        {"last time", FieldType::Time, QTime(23, 59, 59, 999)},
        {"date and time", FieldType::DateTime, QDateTime(QDate(2024, 2, 29), QTime(12, 0, 0, 1))},
        {"null date and time", FieldType::DateTime, QVariant()},
        {"empty blob", FieldType::Blob, QByteArray("")},
        {"null blob", FieldType::Blob, QVariant()},
        {"blob of 1 MB", FieldType::Blob, megabyte},
    };
}

// Each case as a one-field, two-row data set (the value, then null), so
// offsets and null flags are read after a neighbour too.
TEST(ColumnTest, EveryTypeKeepsItsValueThroughTheColumnsAndAPacket)
{
    for (const StoredCase &c : StoredCases()) {
        SCOPED_TRACE(c.what);
        DataSet loaded;
        QString error;
        // Load takes field definitions and rows, and fills error when it fails.
        ASSERT_TRUE(loaded.Load({{"V", c.type}}, {{c.value}, {QVariant()}}, error)) << error.toStdString();
        EXPECT_TRUE(SameValue(loaded.ValueAt(0, 0), c.value));
        // Validity is compared on its own so that empty text or an empty blob stays set rather
        // than turning null.
        EXPECT_EQ(loaded.ValueAt(0, 0).isValid(), c.value.isValid());
        EXPECT_FALSE(loaded.ValueAt(1, 0).isValid());
        DataSet read;
        // The packet is written and read into a second set to check the values survive
        // serialisation.
        ASSERT_TRUE(LoadDataPacket(WriteDataPacket(loaded), read, error)) << error.toStdString();
        EXPECT_TRUE(SameValue(read.ValueAt(0, 0), c.value));
        EXPECT_FALSE(read.ValueAt(1, 0).isValid());
    }
}

FieldDefs WideFields()
{
    FieldDefs fields;
    const std::vector<StoredCase> cases = StoredCases();
    // Fields are named F0, F1 and so on, one per case, in StoredCases order.
    for (size_t i = 0; i < cases.size(); ++i)
        fields.push_back({QStringLiteral("F%1").arg(i), cases[i].type});
    return fields;
}

// Row 0 holds every case's value, row 1 nulls, row 2 the value again.
std::vector<Record> WideRows()
{
    Record values;
    for (const StoredCase &c : StoredCases())
        values.push_back(c.value);
    // Record(values.size()) is a row of default, null QVariants as wide as the others.
    return {values, Record(values.size()), values};
}

Record RowAt(DataSet &ds, int row)
{
    Record values;
    for (int f = 0; f < ds.FieldCount(); ++f)
        values.push_back(ds.ValueAt(row, f));
    return values;
}

bool SameRecord(const Record &a, const Record &b)
{
    // The four-iterator std::equal makes records of different lengths compare unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), SameValue);
}

class WideResult : public testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(ds.Load(WideFields(), WideRows(), error)) << error.toStdString();
    }

    // Row 1 (all null) gets row 0's values, row 2 is deleted, a row of row 0's
    // values is appended.
    void Change()
    {
        // Record numbers count from 1, so this edits row 1, the all-null row.
        ds.SetRecNo(2);
        ds.Edit();
        for (int f = 0; f < ds.FieldCount(); ++f)
            ds.SetValue(f, WideRows()[0][size_t(f)]);
        ds.Post();
        // After the edit, record 3 is row 2, the one to delete.
        ds.SetRecNo(3);
        ds.Delete();
        ds.Append();
        for (int f = 0; f < ds.FieldCount(); ++f)
            ds.SetValue(f, WideRows()[0][size_t(f)]);
        ds.Post();
    }

    DataSet ds;
};

TEST_F(WideResult, ChangesAreLoggedAgainstTheLoadedColumns)
{
    Change();
    const Delta delta = ds.GetDelta();
    // The edit logs an old-values row and a modified row, then come one deleted row and one
    // inserted row.
    ASSERT_EQ(delta.rows.size(), 4u);
    EXPECT_EQ(delta.rows[0].kind, DeltaRowKind::OldValues);
    // The old values are row 1 before the edit, which is all null.
    EXPECT_TRUE(SameRecord(delta.rows[0].values, WideRows()[1]));
    EXPECT_EQ(delta.rows[1].kind, DeltaRowKind::Modified);
    // Fields null in both rows are not assigned.
    for (size_t f = 0; f < delta.fields.size(); ++f)
        EXPECT_EQ(delta.rows[1].assigned[f], WideRows()[0][f].isValid()) << f;
    EXPECT_EQ(delta.rows[2].kind, DeltaRowKind::Deleted);
    EXPECT_TRUE(SameRecord(delta.rows[2].values, WideRows()[2]));
    EXPECT_EQ(delta.rows[3].kind, DeltaRowKind::Inserted);
    EXPECT_TRUE(SameRecord(delta.rows[3].values, WideRows()[0]));
    Delta read;
    QString error;
    ASSERT_TRUE(ReadDeltaPacket(WriteDeltaPacket(delta), read, error)) << error.toStdString();
    // The read delta is compared by writing it again, byte for byte, rather than field by field.
    EXPECT_EQ(WriteDeltaPacket(read), WriteDeltaPacket(delta));
}

TEST_F(WideResult, CancelUpdatesGivesBackTheLoadedValues)
{
    const QByteArray before = WriteDataPacket(ds);
    Change();
    // Undoing the edit, the delete and the append must give back three rows and the same packet
    // bytes as before.
    ds.CancelUpdates();
    ASSERT_EQ(ds.RecordCount(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(SameRecord(RowAt(ds, row), WideRows()[size_t(row)])) << row;
    EXPECT_EQ(WriteDataPacket(ds), before);
}

TEST_F(WideResult, CancelOfAnEditGivesBackTheLoadedValues)
{
    // Record 1 is row 0.
    ds.SetRecNo(1);
    ds.Edit();
    ds.SetValue(0, "changed");
    // Field 5 is the smallest small integer case, so a SmallInt is edited as well as text.
    ds.SetValue(5, 1);
    ds.Cancel();
    EXPECT_TRUE(SameRecord(RowAt(ds, 0), WideRows()[0]));
    EXPECT_EQ(ds.ChangeCount(), 0);
}

TEST_F(WideResult, MergedChangesBecomeTheBaseAndTravelInPackets)
{
    Change();
    // After merging, rows 0 and 1 and the appended row all hold row 0's values, and no change is
    // pending.
    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);
    ASSERT_EQ(ds.RecordCount(), 3);
    DataSet read;
    QString error;
    ASSERT_TRUE(LoadDataPacket(WriteDataPacket(ds), read, error)) << error.toStdString();
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(SameRecord(RowAt(ds, row), WideRows()[0])) << row;
        EXPECT_TRUE(SameRecord(RowAt(read, row), WideRows()[0])) << row;
    }
    // A merged row edited back to what it was leaves no change.
    ds.SetRecNo(1);
    ds.Edit();
    ds.SetValue(0, "other");
    // Setting the field back to its merged value in the same edit leaves nothing to log.
    ds.SetValue(0, WideRows()[0][0]);
    ds.Post();
    EXPECT_EQ(ds.ChangeCount(), 0);
}

TEST(ColumnTest, InvalidUtf8ReadsAsItWouldAsAText)
{
    // The column is used directly with a PackedValue, so the raw bytes bypass any text conversion
    // a DataSet would do.
    Column column(FieldType::String);
    // The explicit length keeps all four bytes, and the middle two are not valid UTF-8.
    const QByteArray bytes("a\xff\xfe"
                           "b",
                           4);
    PackedValue packed;
    packed.bytes = bytes;
    column.Append(packed);
    EXPECT_EQ(column.Value(0).toString(), QString::fromUtf8(bytes));
    // The bytes are stored as valid UTF-8, yet the value reads as QString::fromUtf8 of the raw
    // bytes would.
    EXPECT_TRUE(column.Packed(0).bytes.isValidUtf8());
}

}   // namespace
