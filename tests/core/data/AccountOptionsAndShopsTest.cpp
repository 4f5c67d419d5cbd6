// Account options read into AccOpt, and the shops an operator may see.
#include "core/data/AccountOptions.h"
#include "core/data/DBConnection.h"
#include "core/data/DBPkg.h"
#include "core/data/Globals.h"
#include "core/data/ShopAccess.h"
#include "platform/sqlengine/SqlConnection.h"
#include "support/ShopDatabaseFixture.h"

#include <gtest/gtest.h>

namespace {

// Both fixtures send SQL through MainConn->Direct().execute. The texts passed here hold several
// statements in a row with no separator.
class AccountOptionsTest : public ShopDatabaseTest {
protected:
    void Run(const QString &sql) { MainConn->Direct().execute(sql); }
};

// Adds shops s2 and s'3 to the shop the fixture already holds; three rows are later expected in
// T_L_SHOP. Employee e1 belongs to s2, and e2 has no shop.
class ShopAccessTest : public ShopDatabaseTest {
protected:
    void SetUp() override
    {
        ShopDatabaseTest::SetUp();
        // The ID 's''3' stores s'3, so every later list has to keep that quote doubled.
        Run(QStringLiteral("insert into T_L_SHOP(ID, CODE, NAME) values('s2', '002', N'分店') "
                           "insert into T_L_SHOP(ID, CODE, NAME) values('s''3', '003', N'三店') "
                           "insert into T_L_EMPLOY(ID, CODE, NAME, T_L_SHOP_ID) values('e1', '101', N'收银员', 's2') "
                           "insert into T_L_EMPLOY(ID, CODE, NAME) values('e2', '102', N'无店员工')"));
    }
    void Run(const QString &sql) { MainConn->Direct().execute(sql); }

    // The shops of the rows the filtered data set shows.
    QStringList VisibleShops(DBPkg &data)
    {
        QStringList shops;
        DataSet *rows = data.GetDS();
        // Walks from First to Eof, so only the rows the filter lets through are listed, in data
        // set order.
        for (rows->First(); !rows->Eof(); rows->Next())
            shops << rows->FieldByName(QStringLiteral("ID")).AsString();
        return shops;
    }
};

}   // namespace

TEST_F(AccountOptionsTest, LoadsTheShippedDefaults)
{
    // Clearing first means the values can come only from this load.
    AccOpt.Clear();
    ASSERT_TRUE(LoadAccopt());
    EXPECT_EQ(AccOpt.GetInteger(QStringLiteral("ICLENGTH")), 10);
    EXPECT_EQ(AccOpt.GetInteger(QStringLiteral("monthday")), 15);
    EXPECT_EQ(AccOpt.GetInteger(QStringLiteral("ShowBar")), 1);
    EXPECT_EQ(AccOpt.GetInteger(QStringLiteral("PopHint")), 0);
    // An option that has no value reads as an empty string.
    EXPECT_EQ(AccOpt.GetString(QStringLiteral("SmsPassword")), QString());
}

// A load overwrites and adds values but never removes keys. ICLENGTH keeps 10 after its row is
// deleted, and keys are matched ignoring case, so 'NewOption' is found as 'NEWOPTION'.
TEST_F(AccountOptionsTest, AReloadReplacesValuesAndKeepsKeysOfDeletedRows)
{
    AccOpt.Clear();
    ASSERT_TRUE(LoadAccopt());
    Run(QStringLiteral("update T_F_ACCOPT set VALUE='1' where NAME='PopHint' "
                       "delete from T_F_ACCOPT where NAME='ICLENGTH' "
                       "insert into T_F_ACCOPT(NAME, VALUE) values('NewOption', 'it''s new')"));
    ASSERT_TRUE(LoadAccopt());
    EXPECT_EQ(AccOpt.GetInteger(QStringLiteral("PopHint")), 1);
    EXPECT_EQ(AccOpt.GetInteger(QStringLiteral("ICLENGTH")), 10);
    EXPECT_EQ(AccOpt.GetString(QStringLiteral("NEWOPTION")), QStringLiteral("it's new"));
}

TEST_F(AccountOptionsTest, AFailedQueryLeavesTheOptionsAsTheyWere)
{
    AccOpt.Clear();
    ASSERT_TRUE(LoadAccopt());
    // ToStr snapshots every option, so any change made by the failed load would show.
    const QString before = AccOpt.ToStr();
    MainConn->Direct().executeNative(QStringLiteral("drop table T_F_ACCOPT"));
    EXPECT_FALSE(LoadAccopt());
    EXPECT_EQ(AccOpt.ToStr(), before);
}

TEST_F(ShopAccessTest, TheAdministratorSeesEveryShop)
{
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("-1"));
    // The administrator's empty list leaves data unfiltered; the last test shows a blank list
    // changes nothing.
    EXPECT_EQ(GetShopPri(), QString());
}

TEST_F(ShopAccessTest, AnOperatorSeesTheOwnShopAndTheGrantedOnes)
{
    Run(QStringLiteral("insert into T_L_SHOP_PRI(T_L_SHOP_ID, T_L_EMPLOY_ID) values('s''3', 'e1')"));
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("e1"));
    const QString shops = GetShopPri();
    // The list's order is not fixed, so either order passes. Each ID is quoted with its inner
    // quote doubled.
    EXPECT_TRUE(shops == QStringLiteral("('s2','s''3')") || shops == QStringLiteral("('s''3','s2')"))
        << shops.toStdString();

    AppInfo.Insert(QStringLiteral("ShopPri"), shops);
    DBPkg data;
    data.SetConn(MainConn);
    QString error;
    ASSERT_TRUE(data.DBSQL(QStringLiteral("select * from T_L_SHOP order by CODE"), error));
    // The lower-case column name still matches ID, and the rows keep the CODE order 002, 003.
    ApplyShopFilter(&data, QStringLiteral("id"));
    EXPECT_EQ(VisibleShops(data), (QStringList{"s2", "s'3"}));
}

TEST_F(ShopAccessTest, AnOperatorWithoutShopsSeesNone)
{
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("e2"));
    // With no own shop and no grants, the list holds only the empty string, which matches no shop
    // ID. The user ID containing quotes gives the same result, so it is compared as a plain value.
    EXPECT_EQ(GetShopPri(), QStringLiteral("('')"));
    AppInfo.Insert(QStringLiteral("UserID"), QStringLiteral("x' or '1'='1"));
    EXPECT_EQ(GetShopPri(), QStringLiteral("('')"));
}

// Each step leaves all three rows shown: a blank list, a column the data set lacks, and a column
// name containing brackets. The null data pointer only has to return.
TEST_F(ShopAccessTest, TheFilterChangesNothingWithoutShopsColumnOrOpenData)
{
    DBPkg data;
    data.SetConn(MainConn);
    QString error;
    ASSERT_TRUE(data.DBSQL(QStringLiteral("select * from T_L_SHOP order by CODE"), error));
    AppInfo.Insert(QStringLiteral("ShopPri"), QStringLiteral("  "));
    ApplyShopFilter(&data, QStringLiteral("ID"));
    EXPECT_EQ(VisibleShops(data).size(), 3);
    AppInfo.Insert(QStringLiteral("ShopPri"), QStringLiteral("('s2')"));
    ApplyShopFilter(&data, QStringLiteral("T_L_SHOP_ID"));
    EXPECT_EQ(VisibleShops(data).size(), 3);
    ApplyShopFilter(&data, QStringLiteral("ID] in('s2') or [ID"));
    EXPECT_EQ(VisibleShops(data).size(), 3);
    ApplyShopFilter(nullptr, QStringLiteral("ID"));

    // A list that does not parse is refused and logged; the rows stay shown.
    AppInfo.Insert(QStringLiteral("ShopPri"), QStringLiteral("('s2') or 1=1"));
    ApplyShopFilter(&data, QStringLiteral("ID"));
    EXPECT_EQ(VisibleShops(data).size(), 3);
    // The refusal is written to ErrorLog.txt under the program folder.
    EXPECT_TRUE(home.readText(QStringLiteral("ErrorLog.txt")).contains(QStringLiteral("门店过滤无效")));
}
