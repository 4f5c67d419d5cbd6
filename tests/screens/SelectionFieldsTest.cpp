// Fields defined from the column dictionary before a selection list's
// query, with read-only lookup fields of its references.
#include "screens/SelectionFields.h"
#include "ScreensDatabaseTest.h"
#include "core/data/DBPkg.h"

#include <gtest/gtest.h>

using SelectionFieldsTest = ScreensDatabaseTest;

TEST_F(SelectionFieldsTest, TheDictionaryDefinesTheFieldsAndReferencesLookUpTheirNames)
{
    Run("insert into T_L_CLIENT(ID, CODE, NAME) values('C1', 'K001', N'张三')");
    Run("insert into T_L_RESERVE(ID, T_L_CLIENT_ID, NAME, RESERVEDATE) values('R1', 'c1', N'预约甲', getdate())");
    Run("insert into T_L_RESERVE(ID, T_L_CLIENT_ID, NAME, RESERVEDATE) values('R2', 'X9', N'预约乙', getdate())");
    // An earlier test of the program may have cached the members already.
    RefreshLookupData("T_L_CLIENT");
    DBPkg data;
    data.SetConn(MainConn);
    data.SetDD(GetColumnDict("T_L_RESERVE"));
    const QStringList shown = BuildSelectionFields(&data, true);
    DataSet *rows = data.GetDS();
    EXPECT_FALSE(rows->Active());
    QStringList defined;
    for (const FieldDef &field : rows->DefinedFields())
        defined << field.name;
    EXPECT_EQ(defined, (QStringList{"ID", "T_L_CLIENT_ID", "NAME", "MOBILE", "RESERVEDATE", "T_L_SHOP_ID", "REMARK",
                                    "CREATEDATE", "CREATEUSER", "SEL"}));
    EXPECT_EQ(rows->DefinedFields()[4].type, FieldType::DateTime);
    EXPECT_EQ(rows->DefinedFields()[2].size, 100);
    EXPECT_TRUE(shown.contains("NAME"));
    EXPECT_FALSE(shown.contains("T_L_CLIENT_ID"));   // a reference shows its lookup fields instead
    EXPECT_TRUE(shown.contains("T_L_CLIENT_ID_T_L_CLIENT_NAME"));
    EXPECT_FALSE(shown.contains("T_L_CLIENT_ID_T_L_CLIENT_CODE"));   // ISCMB 1: kept, not shown

    // The query fills the defined fields by name, whatever its column order.
    QString error;
    ASSERT_TRUE(data.DBSQL("select NAME, ID, T_L_CLIENT_ID, 'x' as EXTRA from T_L_RESERVE order by ID", error))
        << error.toStdString();
    EXPECT_EQ(rows->FieldCount(), 10);
    EXPECT_EQ(rows->FindField("EXTRA"), -1);
    EXPECT_EQ(rows->FieldByName("NAME").AsString(), "预约甲");
    EXPECT_TRUE(rows->FieldByName("MOBILE").IsNull());
    const int name = rows->FindLookupField("T_L_CLIENT_ID_T_L_CLIENT_NAME");
    ASSERT_GE(name, 0);
    EXPECT_EQ(rows->LookupFields()[size_t(name)].displayLabel, "会员");
    EXPECT_EQ(rows->LookupFields()[size_t(rows->FindLookupField("T_L_CLIENT_ID_T_L_CLIENT_CODE"))].displayLabel,
              "会员卡号");
    EXPECT_EQ(rows->LookupValue(0, name).toString(), "张三");
    EXPECT_FALSE(rows->LookupValue(1, name).isValid());

    // Looked up when read: a renamed member shows after the lookup data is refreshed.
    Run("update T_L_CLIENT set NAME=N'张三丰' where ID='C1'");
    RefreshLookupData("T_L_CLIENT");
    EXPECT_EQ(rows->LookupValue(0, name).toString(), "张三丰");
    EXPECT_THROW(rows->FieldByName("T_L_CLIENT_ID_T_L_CLIENT_NAME"), DataSetError);   // read-only: no data field
}
