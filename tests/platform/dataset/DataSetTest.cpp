/*
 * Tests DataSet on the four rows M1 to M4 that LoadMembers provides, covering the cursor, typed
 * field reads, loads that fail, the Edit, Insert and Browse states, and the change log. The
 * helpers below find a row by ID and then edit, append or delete it, so each case reads as a list
 * of posted changes. GetDelta reports those changes as delta rows. MergeChangeLog folds them into
 * the base and CancelUpdates throws them away. Call order matters: field writes need Edit or
 * Insert, GetDelta needs nothing left unposted, and moving the cursor posts a pending insert.
 */
#include "Members.h"

#include <gtest/gtest.h>

namespace {

// Reads a field of the current row as text. FieldByName throws DataSetError for an unknown name or
// a closed data set.
QString Text(DataSet &ds, const char *field)
{
    return ds.FieldByName(field).AsString();
}

}   // namespace

TEST(DataSet, CursorWalksTheRows)
{
    DataSet ds;
    EXPECT_FALSE(ds.Active());
    // A data set that was never loaded has no fields, so lookup throws instead of returning an
    // empty field.
    EXPECT_THROW(ds.FieldByName("ID"), DataSetError);
    LoadMembers(ds);
    EXPECT_EQ(ds.GetState(), DataSet::State::Browse);
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Bof());
    // Walking the rows with VisibleIds leaves the cursor on the last row with Eof set, as the next
    // two checks show.
    EXPECT_EQ(VisibleIds(ds), QStringList({"M1", "M2", "M3", "M4"}));
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 4);
    ds.Prior();
    EXPECT_EQ(Text(ds, "ID"), "M3");
    // The cursor was on 3 after Prior from 4. An out-of-range RecNo is ignored, not clamped.
    ds.SetRecNo(9);   // out of range: stays
    EXPECT_EQ(ds.RecNo(), 3);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    // Field names match without regard to case, so "id" finds ID.
    EXPECT_EQ(Text(ds, "id"), "M4");
    ds.Close();
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_FALSE(ds.Active());
}

TEST(DataSet, FieldsReadTypedValues)
{
    DataSet ds;
    LoadMembers(ds);
    // 10.5 is 105000 units of a ten-thousandth, and its text drops the trailing zeros.
    EXPECT_EQ(ds.FieldByName("AMT").AsCurrency(), Currency::FromUnits(105000));
    EXPECT_EQ(ds.FieldByName("AMT").AsString(), "10.5");
    EXPECT_EQ(ds.FieldByName("BIRTHDAY").Value().toDate(), QDate(1990, 5, 1));
    EXPECT_EQ(ds.FieldByName("ID").Def().Caption(), "编号");
    EXPECT_EQ(ds.FieldByName("SHOP").Def().Caption(), "SHOP");
    // A text field is not converted to an integer on demand. AsInteger throws.
    EXPECT_THROW(ds.FieldByName("NAME").AsInteger(), DataSetError);
    EXPECT_THROW(ds.FieldByName("NOSUCH"), DataSetError);
    // Row 3 has a null NAME and BIRTHDAY. They read as empty text and a default QDateTime.
    ds.SetRecNo(3);
    EXPECT_TRUE(ds.FieldByName("NAME").IsNull());
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "");
    EXPECT_EQ(ds.FieldByName("BIRTHDAY").AsDateTime(), QDateTime());
}

namespace {

// `count` names F0, F1, ... and then the extra ones.
FieldDefs NamedFields(int count, const QStringList &extra = {})
{
    FieldDefs fields;
    // Gives the names F0 up to F(count-1), so F57 exists when count is 100.
    for (int i = 0; i < count; ++i)
        fields.push_back({QStringLiteral("F%1").arg(i), FieldType::String});
    for (const QString &name : extra)
        fields.push_back({name, FieldType::String});
    return fields;
}

}   // namespace

TEST(DataSet, LoadRefusesBadContentAndKeepsWhatItHad)
{
    const struct {
        const char *label;
        FieldDefs fields;
        std::vector<Record> rows;
    } cases[] = {
        {"duplicate name", {{"ID", FieldType::String}, {"id", FieldType::Integer}}, {}},
        {"duplicate further on",
         {{"ID", FieldType::String}, {"NAME", FieldType::String}, {"Name", FieldType::Memo}},
         {}},
        {"duplicate non-ASCII name",
         {{"Äpfel", FieldType::String}, {"ID", FieldType::String}, {"äPFEL", FieldType::String}},
         {}},
        {"duplicate among a hundred names", NamedFields(100, {QStringLiteral("f57")}), {}},
        {"empty name", {{" ", FieldType::String}}, {}},
        {"short row", {{"A", FieldType::String}, {"B", FieldType::String}}, {{"x"}}},
        {"text in integer", {{"N", FieldType::Integer}}, {{"12"}, {"abc"}}},
        {"too big for small integer", {{"N", FieldType::SmallInt}}, {{40000}}},
        {"bad date", {{"D", FieldType::Date}}, {{"2024-13-45"}}},
        {"bad currency", {{"C", FieldType::Currency}}, {{"1.2.3"}}},
    };
    // Each case starts from four loaded rows with the cursor on 2. A refused Load must report an
    // error and keep both the rows and the cursor. Names clash without regard to case, including
    // non-ASCII ones (Äpfel and äPFEL) and f57 among a hundred F names. Values must convert to
    // their field type, and 40000 does not fit a SmallInt.
    for (const auto &c : cases) {
        DataSet ds;
        LoadMembers(ds);
        ds.SetRecNo(2);
        QString error;
        EXPECT_FALSE(ds.Load(c.fields, c.rows, error)) << c.label;
        EXPECT_FALSE(error.isEmpty()) << c.label;
        EXPECT_EQ(ds.RecNo(), 2) << c.label;
        EXPECT_EQ(VisibleIds(ds).size(), 4) << c.label;
    }
}

// "BB" and "C#" fold to the same hash: only equal names are refused, few
// or many.
TEST(DataSet, NamesSharingAHashAreNotRepeats)
{
    // A short list and a long list of names are both tried, each with the two hash-sharing names.
    for (const int count : {2, 100}) {
        DataSet ds;
        QString error;
        EXPECT_TRUE(ds.Load(NamedFields(count, {QStringLiteral("BB"), QStringLiteral("C#")}), {}, error))
            << count << ' ' << error.toStdString();
        EXPECT_FALSE(
            ds.Load(NamedFields(count, {QStringLiteral("BB"), QStringLiteral("C#"), QStringLiteral("bb")}), {}, error))
            << count;
        // The error names the later duplicate as it was spelled in the load.
        EXPECT_EQ(error.toStdString(), "Duplicate field name 'bb'");
    }
}

TEST(DataSet, AReloadWithFewerRowsHasNoCurrentRowWhileItResets)
{
    DataSet ds;
    LoadMembers(ds);
    ds.SetRecNo(4);
    QVariant seen = QStringLiteral("unread");
    // Reads the current ID from inside the reset signal. Because the cursor was on row 4 and only
    // one row arrives, it must not point past the new end.
    QObject::connect(&ds, &DataSet::WasReset, [&ds, &seen] { seen = ds.Value(ds.FindField("ID")); });
    QString error;
    ASSERT_TRUE(ds.Load({{"ID", FieldType::String}}, {{"only"}}, error)) << error.toStdString();
    // Inside WasReset no row is current, so the read gives an invalid value.
    EXPECT_FALSE(seen.isValid());
    EXPECT_EQ(Text(ds, "ID"), "only");
}

TEST(DataSet, EditPostAndCancel)
{
    DataSet ds;
    LoadMembers(ds);
    // Writes need Edit or Insert state. In Browse they throw.
    EXPECT_THROW(ds.FieldByName("NAME").SetValue("x"), DataSetError);   // not editing
    ds.Edit();
    ds.FieldByName("NAME").SetValue("李四");
    ds.Cancel();
    EXPECT_EQ(Text(ds, "NAME"), "张三");
    EXPECT_EQ(ds.ChangeCount(), 0);

    ds.Edit();
    // Currency is fixed-point: 0.1 is 1000 units, plus 2000 gives 3000, which is exactly "0.3".
    ds.FieldByName("AMT").SetValue("0.1");
    ds.FieldByName("AMT").SetValue(ds.FieldByName("AMT").AsCurrency() + Currency::FromUnits(2000));
    ds.Post();
    EXPECT_EQ(ds.FieldByName("AMT").AsString(), "0.3");
    EXPECT_EQ(ds.CurrentUpdateStatus(), DataSet::UpdateStatus::Modified);
    EXPECT_EQ(ds.ChangeCount(), 1);

    // Setting the double 10.5 equals the loaded value, so the row counts as unmodified again.
    ds.Edit();   // back to what was loaded: no longer a change
    ds.FieldByName("AMT").SetValue(10.5);
    ds.Post();
    EXPECT_EQ(ds.CurrentUpdateStatus(), DataSet::UpdateStatus::Unmodified);
    EXPECT_EQ(ds.ChangeCount(), 0);

    ds.Edit();
    // Refused text throws but keeps the edit open. A null required ID then fails Post, which
    // leaves the state at Edit, and Cancel brings M1 back.
    EXPECT_THROW(ds.FieldByName("AMT").SetValue("lots"), DataSetError);
    ds.FieldByName("ID").Clear();
    EXPECT_THROW(ds.Post(), DataSetError);   // ID is required
    EXPECT_EQ(ds.GetState(), DataSet::State::Edit);
    ds.Cancel();
    EXPECT_EQ(Text(ds, "ID"), "M1");
}

TEST(DataSet, InsertAppendAndCancel)
{
    DataSet ds;
    LoadMembers(ds);
    ds.SetRecNo(2);
    // Insert puts the new row at the cursor's position and RecordCount already includes it, giving
    // 5.
    ds.Insert();
    EXPECT_EQ(ds.GetState(), DataSet::State::Insert);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.RecordCount(), 5);
    ds.Cancel();
    EXPECT_EQ(VisibleIds(ds), QStringList({"M1", "M2", "M3", "M4"}));

    ds.SetRecNo(2);
    ds.Insert();
    ds.FieldByName("ID").SetValue("N1");
    // Moving off an inserted row posts it.
    ds.Next();   // moving posts
    EXPECT_EQ(ds.GetState(), DataSet::State::Browse);
    ds.Append();
    // A failed Post keeps the appended row open, so the ID can still be set and posted.
    EXPECT_THROW(ds.Post(), DataSetError);   // ID required
    ds.FieldByName("ID").SetValue("N2");
    ds.Post();
    EXPECT_EQ(VisibleIds(ds), QStringList({"M1", "N1", "M2", "M3", "M4", "N2"}));
    EXPECT_EQ(ds.ChangeCount(), 2);

    DataSet empty;
    QString error;
    ASSERT_TRUE(empty.Load(MemberFields(), {}, error));
    // Edit on a data set with no rows starts an insert instead.
    empty.Edit();   // an empty data set inserts
    EXPECT_EQ(empty.GetState(), DataSet::State::Insert);
    // Moving to another row first posts the empty insert, and the missing ID makes that post
    // throw.
    EXPECT_THROW(empty.SetRecNo(1), DataSetError);   // the posting move fails: ID required
}

namespace {

// Reduces a delta row to its kind and ID text, so whole deltas compare as short lists.
struct DeltaShape {
    DeltaRowKind kind;
    QString id;
};

std::vector<DeltaShape> Shape(const Delta &delta)
{
    std::vector<DeltaShape> shape;
    // Looks up the ID column by name in lower case. The next line uses the index for every row.
    const int id = delta.FieldIndex("id");
    for (const DeltaRow &row : delta.rows)
        shape.push_back({row.kind, row.values[size_t(id)].toString()});
    return shape;
}

bool operator==(const DeltaShape &a, const DeltaShape &b)
{
    return a.kind == b.kind && a.id == b.id;
}

void EditRow(DataSet &ds, const char *id, const char *field, const QVariant &value)
{
    // ASSERT_TRUE in a void helper returns from the helper only. The test then goes on with the
    // cursor where it was.
    ASSERT_TRUE(ds.Locate("ID", {id}));
    ds.Edit();
    ds.FieldByName(field).SetValue(value);
    ds.Post();
}

void AppendRow(DataSet &ds, const char *id)
{
    ds.Append();
    ds.FieldByName("ID").SetValue(id);
    ds.FieldByName("NAME").SetValue("new");
    ds.Post();
}

void DeleteRow(DataSet &ds, const char *id)
{
    ASSERT_TRUE(ds.Locate("ID", {id}));
    ds.Delete();
}

}   // namespace

TEST(DataSet, DeltaHoldsTheFourRowKindsInChangeOrder)
{
    using K = DeltaRowKind;
    const struct {
        const char *label;
        std::function<void(DataSet &)> changes;
        std::vector<DeltaShape> expected;
    } cases[] = {
        {"modify", [](DataSet &ds) { EditRow(ds, "M2", "NAME", "Bob"); }, {{K::OldValues, "M2"}, {K::Modified, ""}}},
        {"modify the key",
         [](DataSet &ds) { EditRow(ds, "M2", "ID", "M9"); },
         {{K::OldValues, "M2"}, {K::Modified, "M9"}}},
        {"insert", [](DataSet &ds) { AppendRow(ds, "N1"); }, {{K::Inserted, "N1"}}},
        {"delete", [](DataSet &ds) { DeleteRow(ds, "M3"); }, {{K::Deleted, "M3"}}},
        {"insert then delete",
         [](DataSet &ds) {
             // An inserted row deleted before any merge leaves no trace in the delta.
             AppendRow(ds, "N1");
             DeleteRow(ds, "N1");
         },
         {}},
        {"insert then modify",
         [](DataSet &ds) {
             // Editing an inserted row updates its Inserted entry in place rather than adding a
             // Modified pair.
             AppendRow(ds, "N1");
             EditRow(ds, "N1", "ID", "N2");
         },
         {{K::Inserted, "N2"}}},
        {"modify then delete",
         [](DataSet &ds) {
             // The Deleted entry carries the loaded ID M1, not the edited X.
             EditRow(ds, "M1", "ID", "X");
             DeleteRow(ds, "X");
         },
         {{K::Deleted, "M1"}}},
        {"delete then insert the same key",
         [](DataSet &ds) {
             // Deleting and re-adding the same key stays two separate entries.
             DeleteRow(ds, "M4");
             AppendRow(ds, "M4");
         },
         {{K::Deleted, "M4"}, {K::Inserted, "M4"}}},
        {"order of first change",
         [](DataSet &ds) {
             // A row keeps the place of its first change. The second edit of M3 does not move it
             // after N1.
             EditRow(ds, "M3", "SHOP", "S9");
             AppendRow(ds, "N1");
             EditRow(ds, "M3", "SHOP", "S8");
         },
         {{K::OldValues, "M3"}, {K::Modified, ""}, {K::Inserted, "N1"}}},
    };
    // Each case runs on a fresh load, so no change leaks from one case into the next.
    for (const auto &c : cases) {
        DataSet ds;
        LoadMembers(ds);
        c.changes(ds);
        EXPECT_TRUE(Shape(ds.GetDelta()) == c.expected) << c.label;
    }
}

TEST(DataSet, ModifiedRowFlagsOnlyTheChangedFields)
{
    DataSet ds;
    LoadMembers(ds);
    ds.Edit();
    ds.FieldByName("NAME").SetValue("王五");
    ds.FieldByName("BIRTHDAY").Clear();
    ds.FieldByName("SHOP").SetValue("S1");   // same value: not a change
    // A delta cannot be taken while an edit is still open.
    EXPECT_THROW(ds.GetDelta(), DataSetError);   // post first
    ds.Post();
    const Delta delta = ds.GetDelta();
    ASSERT_EQ(delta.rows.size(), 2u);
    const DeltaRow &old = delta.rows[0];
    const DeltaRow &modified = delta.rows[1];
    EXPECT_EQ(old.values[1].toString(), "张三");
    EXPECT_EQ(old.values[4].toDate(), QDate(1990, 5, 1));
    // Only NAME (1) and BIRTHDAY (4) count as assigned. SHOP was written with its own value and is
    // not flagged.
    EXPECT_EQ(modified.assigned, std::vector<bool>({false, true, false, false, true}));
    EXPECT_EQ(modified.values[1].toString(), "王五");
    // Both values are invalid, and only the assigned flags tell an assigned null from an untouched
    // field.
    EXPECT_FALSE(modified.values[4].isValid());   // assigned null
    EXPECT_FALSE(modified.values[0].isValid());   // not assigned
    EXPECT_EQ(delta.fields.size(), MemberFields().size());
}

// A row remembers only the fields its edits set; the base of each is the
// value before the first edit that set it, whatever edits come between.
TEST(DataSet, ARowsBaseOutlivesLaterEditsOfItsFields)
{
    DataSet ds;
    LoadMembers(ds);
    // Returns the assigned flags of the last delta row, which is the Modified row here, or an
    // empty vector when there is no change.
    const auto assignedAfter = [&ds] {
        const Delta delta = ds.GetDelta();
        return delta.rows.empty() ? std::vector<bool>() : delta.rows.back().assigned;
    };
    EditRow(ds, "M1", "NAME", "A");
    EditRow(ds, "M1", "NAME", "B");
    EditRow(ds, "M1", "AMT", "1");
    ASSERT_TRUE(ds.Locate("ID", {"M1"}));
    ds.Edit();
    ds.FieldByName("SHOP").SetValue("S7");
    ds.FieldByName("NAME").SetValue("C");
    ds.Cancel();   // undoes this edit only
    EXPECT_EQ(Text(ds, "NAME"), "B");
    EXPECT_EQ(Text(ds, "SHOP"), "S1");
    // After two posted edits the old NAME is still the loaded one.
    EXPECT_EQ(ds.GetDelta().rows.front().values[1].toString(), "张三");
    // NAME and AMT are flagged. The cancelled edit of SHOP left nothing behind.
    EXPECT_EQ(assignedAfter(), std::vector<bool>({false, true, false, true, false}));

    // Restoring NAME to its base clears its flag, but AMT still differs, so the row stays
    // modified.
    EditRow(ds, "M1", "NAME", "张三");   // back to its base; the money still differs
    EXPECT_EQ(ds.CurrentUpdateStatus(), DataSet::UpdateStatus::Modified);
    EXPECT_EQ(assignedAfter(), std::vector<bool>({false, false, false, true, false}));
    EditRow(ds, "M1", "AMT", "10.5");
    EXPECT_EQ(ds.CurrentUpdateStatus(), DataSet::UpdateStatus::Unmodified);
    EXPECT_EQ(ds.ChangeCount(), 0);

    EditRow(ds, "M2", "NAME", "X");
    EditRow(ds, "M2", "SHOP", "S9");
    DeleteRow(ds, "M2");   // the row deleted is the one loaded
    // The Deleted entry shows the loaded NAME and SHOP, not the later edits X and S9.
    EXPECT_EQ(ds.GetDelta().rows.back().values[1].toString(), "O'Brien");
    EXPECT_EQ(ds.GetDelta().rows.back().values[2].toString(), "S2");

    EditRow(ds, "M4", "NAME", "Y");
    ds.MergeChangeLog();
    EditRow(ds, "M4", "NAME", "Z");   // its base is now the merged value
    EXPECT_EQ(ds.GetDelta().rows.front().values[1].toString(), "Y");
}

TEST(DataSet, MergeMakesTheChangesTheBase)
{
    DataSet ds;
    LoadMembers(ds);
    EditRow(ds, "M1", "NAME", "A");
    AppendRow(ds, "N1");
    DeleteRow(ds, "M2");
    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_TRUE(ds.GetDelta().IsEmpty());
    // The deleted M2 is gone for good, and the appended N1 is now a base row at the end.
    EXPECT_EQ(VisibleIds(ds), QStringList({"M1", "M3", "M4", "N1"}));
    ASSERT_TRUE(ds.Locate("ID", {"M1"}));
    EXPECT_EQ(Text(ds, "NAME"), "A");
    EXPECT_EQ(ds.CurrentUpdateStatus(), DataSet::UpdateStatus::Unmodified);
    ds.CancelUpdates();   // nothing left to undo
    EXPECT_EQ(VisibleIds(ds), QStringList({"M1", "M3", "M4", "N1"}));
}

TEST(DataSet, CancelUpdatesRestoresTheLoadedRows)
{
    DataSet ds;
    LoadMembers(ds);
    EditRow(ds, "M1", "NAME", "A");
    AppendRow(ds, "N1");
    DeleteRow(ds, "M2");
    EditRow(ds, "M4", "ID", "X");
    DeleteRow(ds, "X");
    // The change to M4 and its deletion are undone together with the others, and all four rows
    // come back in their loaded order with their loaded values.
    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(VisibleIds(ds), QStringList({"M1", "M2", "M3", "M4"}));
    ds.First();
    EXPECT_EQ(Text(ds, "NAME"), "张三");
}

TEST(DataSet, LocateFindsRowsIgnoringCaseWhenAsked)
{
    DataSet ds;
    LoadMembers(ds);
    // Case-insensitive matching finds O'Brien from lower-case text.
    EXPECT_TRUE(ds.Locate("NAME", {"o'brien"}, Qt::CaseInsensitive));
    EXPECT_EQ(Text(ds, "ID"), "M2");
    EXPECT_FALSE(ds.Locate("NAME", {"lee"}));
    EXPECT_EQ(Text(ds, "ID"), "M2");   // not found: cursor stays
    // Several fields are separated by ';' and take one value each, and field names ignore case.
    // The text "-3.25" is converted before it is compared with the currency AMT.
    EXPECT_TRUE(ds.Locate("shop;AMT", {"S1", "-3.25"}));
    EXPECT_EQ(Text(ds, "ID"), "M3");
    // A null value matches a null field, which is row M3's NAME.
    EXPECT_TRUE(ds.Locate("NAME", {QVariant()}));
    EXPECT_EQ(Text(ds, "ID"), "M3");
    // A value that cannot convert to the field's type gives no match rather than an error.
    EXPECT_FALSE(ds.Locate("AMT", {"not money"}));
    EXPECT_THROW(ds.Locate("NOSUCH", {"x"}), DataSetError);
    // An unknown field, or a value count unlike the field count, throws.
    EXPECT_THROW(ds.Locate("ID;NAME", {"x"}), DataSetError);
}
