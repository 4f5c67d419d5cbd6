// Fields defined before a load, filled by name, and read-only lookup fields.
#include "platform/dataset/DataSet.h"

#include <gtest/gtest.h>

TEST(DefinedFields, ALoadFillsTheDefinedFieldsByNameAndConvertsTheValues)
{
    DataSet data;
    // The defined fields fix the names, the order and the types of what any later load keeps.
    data.DefineFields({{"ID", FieldType::String}, {"QTY", FieldType::Integer}, {"NOTE", FieldType::String}});
    QString error;
    // Loaded columns go to defined fields by name, ignoring case. EXTRA has no defined field and
    // is dropped.
    ASSERT_TRUE(data.Load({{"qty", FieldType::String}, {"EXTRA", FieldType::String}, {"id", FieldType::String}},
                          {{"5", "x", "A"}, {QVariant(), "y", "B"}}, error))
        << error.toStdString();
    ASSERT_EQ(data.FieldCount(), 3);
    EXPECT_EQ(data.Fields()[1].name, "QTY");
    // ValueAt takes a 0-based row and field. The text "5" arrives as the integer 5 in the Integer
    // QTY.
    EXPECT_EQ(data.ValueAt(0, 1), QVariant(5));
    EXPECT_EQ(data.ValueAt(1, 0), QVariant("B"));
    // NOTE was defined but not loaded, so it stays null.
    EXPECT_FALSE(data.ValueAt(0, 2).isValid());

    // A value the defined type cannot take fails the load and changes nothing.
    EXPECT_FALSE(data.Load({{"QTY", FieldType::String}}, {{"many"}}, error));
    // The refused load leaves both earlier rows in place.
    EXPECT_EQ(data.RecordCount(), 2);

    // Clearing the definitions lets the next load keep its own fields.
    data.DefineFields({});
    ASSERT_TRUE(data.Load({{"OTHER", FieldType::String}}, {{"z"}}, error));
    EXPECT_EQ(data.Fields()[0].name, "OTHER");
}

TEST(DefinedFields, AResultLoadedAsColumnsFillsThemByNameToo)
{
    // Query results arrive as columns; defined fields still take them by name.
    const FieldDefs result = {{"QTY", FieldType::Integer}, {"ID", FieldType::String}};
    // Columns for two rows. Each AppendConverted puts row r's value in its column, converted to
    // the result field's type.
    Columns columns = ColumnsFor(result, 2);
    QString error;
    for (size_t r = 0; r < 2; ++r) {
        ASSERT_TRUE(AppendConverted(columns[0], result[0], QVariant(int(r) + 7), r, error));
        ASSERT_TRUE(AppendConverted(columns[1], result[1], QVariant(QStringLiteral("M%1").arg(r)), r, error));
    }
    DataSet data;
    data.DefineFields({{"ID", FieldType::String}, {"QTY", FieldType::String}, {"SEL", FieldType::Integer}});
    // QTY arrives as integers and is stored as text in the defined String field, so 7 reads "7".
    // SEL is not in the result and stays null.
    ASSERT_TRUE(data.LoadColumns(result, std::move(columns), error)) << error.toStdString();
    ASSERT_EQ(data.FieldCount(), 3);
    EXPECT_EQ(data.ValueAt(1, 0), QVariant("M1"));
    EXPECT_EQ(data.ValueAt(0, 1), QVariant("7"));
    EXPECT_FALSE(data.ValueAt(0, 2).isValid());
}

TEST(DefinedFields, LookupFieldsReadTheirRowsWhenReadAndIgnoreCase)
{
    DataSet shops;
    QString error;
    ASSERT_TRUE(
        shops.Load({{"ID", FieldType::String}, {"NAME", FieldType::String}}, {{"S1", "总店"}, {"S2", "分店"}}, error));
    DataSet members;
    // The keys are "s2", null and "S9", so only the first has a shops row.
    ASSERT_TRUE(members.Load({{"SHOP", FieldType::String}}, {{"s2"}, {QVariant()}, {"S9"}}, error));
    members.AddLookupField({"SHOP_NAME", "SHOP", &shops, "ID", "NAME", "门店"});
    // Lookup field names ignore case and are numbered from 0 among the lookup fields.
    const int field = members.FindLookupField("shop_name");
    ASSERT_EQ(field, 0);
    // "s2" finds shop S2 without regard to case. A null key and the unknown S9 give invalid
    // values.
    EXPECT_EQ(members.LookupValue(0, field), QVariant("分店"));
    EXPECT_FALSE(members.LookupValue(1, field).isValid());
    EXPECT_FALSE(members.LookupValue(2, field).isValid());
    shops.SetRecNo(2);
    shops.Edit();
    shops.FieldByName("NAME").SetValue("新店");
    shops.Post();
    // The value is read from the shops rows at the time of the call, so the posted rename shows at
    // once.
    EXPECT_EQ(members.LookupValue(0, field), QVariant("新店"));
    // Index 1 is out of range for the single lookup field and throws.
    EXPECT_THROW(members.LookupValue(0, 1), DataSetError);
    members.ClearLookupFields();
    EXPECT_EQ(members.FindLookupField("SHOP_NAME"), -1);
}
