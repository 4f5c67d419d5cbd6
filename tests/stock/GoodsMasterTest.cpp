// The goods' shop rows without widgets, the shared save of a record with its
// detail batch, and the goods visibility clause on the shipped database.
#include "stock/GoodsMaster.h"
#include "core/data/ChangeSave.h"
#include "core/data/DBPkg.h"
#include "core/data/GoodsVisibility.h"
#include "screens/ScreensDatabaseTest.h"
#include "screens/forms/BaseList.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

class GoodsMasterTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        // The head shop -1 (code 001, 总店) that the first test expects is not inserted here, so it
        // comes with the database the base fixture prepares; these two shops give one shop that a
        // goods row names and one it does not.
        Run("insert into T_L_SHOP(ID, CODE, NAME) values('s1', '101', N'甲店'), ('s2', '102', N'乙店')");
    }

    // Takes the first column of each result row as text, in the order the query returns them, so
    // callers that need a fixed order must say so in their SQL.
    QStringList Column(const QString &sql)
    {
        QStringList values;
        for (const QVariantList &row : MainConn->Direct().query(sql).rows)
            values << row.value(0).toString();
        return values;
    }

    // A trigger of this database that refuses every shop row.
    void RefuseShopRows()
    {
        // Lets a test make the batch part of a shared save fail inside the database, after the
        // record changes were already sent in the same save.
        MainConn->Direct().executeNative("create trigger REFUSE_GOODS_SHOP before insert on T_L_GOODS_SHOP "
                                         "begin select raise(abort, 'shop rows refused'); end");
    }
};

// SetRecNo counts from 1, hence row + 1; a null field turns into an empty string, so empty columns
// show as adjacent separators.
QString Row(DataSet &grid, int row)
{
    QStringList values;
    grid.SetRecNo(row + 1);
    for (int field = 0; field < grid.FieldCount(); ++field)
        values << grid.FieldAt(field).AsString();
    return values.join(QLatin1Char('|'));
}

}   // namespace

TEST_F(GoodsMasterTest, OneRowPerExistingShopWithTheStoredValuesAndTheRemovedShopDropped)
{
    // The quote in the ID checks that every SQL text built from it doubles the quote.
    Run("insert into T_L_GOODS(ID, CODE, NAME, SHOPPRI) values('G''1', 'g1', N'洗发', 1)");
    // Shop 'gone' is not in T_L_SHOP, so its stored row must not come back as a grid row.
    Run("insert into T_L_GOODS_SHOP(T_L_GOODS_ID, T_L_SHOP_ID, SHOW, SPRICE, SHOWSPRICE) "
        "values('G''1', 's2', 1, 9.5, 1), ('G''1', 'gone', 1, 3, 1)");
    DataSet grid;
    QString error;
    ASSERT_TRUE(LoadGoodsShops(grid, "G'1", false, error)) << error.toStdString();
    ASSERT_EQ(grid.RecordCount(), 3);
    // The columns are goods ID, shop ID, SHOW, SHOWSPRICE, shop code, shop name and SPRICE; shops
    // without a stored row get empty values.
    EXPECT_EQ(Row(grid, 0), "G'1|-1|||001|总店|");
    EXPECT_EQ(Row(grid, 1), "G'1|s1|||101|甲店|");
    EXPECT_EQ(Row(grid, 2), "G'1|s2|1|1|102|乙店|9.5");

    // Record 2 is shop s1, which has no stored row yet.
    grid.SetRecNo(2);
    grid.Edit();
    // Seven point four five six comes back below as 7.46, so the price keeps two decimals once
    // stored.
    grid.FieldByName("SPRICE").SetValue(QVariant("7.456"));
    grid.Post();
    // The batch replaces the goods' shop rows: the 'gone' row vanishes, the head shop and s1 get
    // zeros for empty values, and s2 keeps 1, 1 and 9.5.
    Run(GoodsShopBatch("G'1", grid));
    EXPECT_EQ(
        Column("select T_L_SHOP_ID + ':' + cast(SHOW as nvarchar(5)) + ':' + cast(SHOWSPRICE as nvarchar(5)) + "
               "':' + cast(SPRICE as nvarchar(20)) from T_L_GOODS_SHOP where T_L_GOODS_ID='G''1' order by T_L_SHOP_ID"),
        (QStringList{"-1:0:0:0", "s1:0:0:7.46", "s2:1:1:9.5"}));

    DataSet fresh;
    // With the flag true the stored values are not loaded: s2 comes back with empty SHOW,
    // SHOWSPRICE and SPRICE even though its row holds 1, 1 and 9.5.
    ASSERT_TRUE(LoadGoodsShops(fresh, "G'1", true, error));
    EXPECT_EQ(Row(fresh, 2), "G'1|s2|||102|乙店|");
}

TEST_F(GoodsMasterTest, TheSharedSaveWritesTwoChangeLogsAndTheBatchOrNothing)
{
    DBPkg goods, timed;
    goods.SetConn(MainConn);
    timed.SetConn(MainConn);
    // The where 1=2 queries give empty data sets with the tables' fields, so each package can
    // gather one appended record as a pending change.
    ASSERT_TRUE(goods.DBSQL("select * from T_L_GOODS where 1=2", LastErrMsg));
    ASSERT_TRUE(timed.DBSQL("select * from T_L_GOODS_JS where 1=2", LastErrMsg));
    for (DBPkg *data : {&goods, &timed}) {
        data->GetDS()->Append();
        data->GetDS()->FieldByName("ID").SetValue(QVariant("x1"));
        data->GetDS()->FieldByName("CODE").SetValue(QVariant("c'1"));
        data->GetDS()->Post();
    }
    const QString batch = "insert into T_L_GOODS_SHOP(T_L_GOODS_ID, T_L_SHOP_ID, SHOW) values('x1', 's1', 1)";
    const QList<ChangeLogTarget> logs = {{&goods, "T_L_GOODS"}, {&timed, "T_L_GOODS_JS"}};
    RefuseShopRows();
    QString error;
    // The trigger refuses the batch, so the whole save rolls back: neither table keeps x1, and the
    // refusal text reaches the error.
    EXPECT_FALSE(SaveChangesWithBatch(MainConn, logs, batch, error));
    EXPECT_TRUE(error.contains("shop rows refused")) << error.toStdString();
    EXPECT_EQ(Count("select count(*) from T_L_GOODS where ID='x1'") + Count("select count(*) from T_L_GOODS_JS"), 0);
    // The pending changes survive the failure, so the same packages can be saved again unchanged.
    EXPECT_GT(goods.GetDS()->ChangeCount(), 0);

    MainConn->Direct().executeNative("drop trigger REFUSE_GOODS_SHOP");
    // The same logs and batch succeed once the trigger is gone, and both packages then have no
    // pending changes left.
    EXPECT_TRUE(SaveChangesWithBatch(MainConn, logs, batch, error)) << error.toStdString();
    EXPECT_EQ(Scalar("select CODE from T_L_GOODS where ID='x1'"), "c'1");
    EXPECT_EQ(Scalar("select CODE from T_L_GOODS_JS where ID='x1'"), "c'1");
    EXPECT_EQ(Count("select count(*) from T_L_GOODS_SHOP where T_L_GOODS_ID='x1'"), 1);
    EXPECT_EQ(goods.GetDS()->ChangeCount() + timed.GetDS()->ChangeCount(), 0);
}

TEST_F(GoodsMasterTest, AChangeOfARowRemovedMeanwhileFailsTheWholeSave)
{
    Run("insert into T_L_GOODS(ID, CODE, NAME) values('g1', 'g1', N'甲')");
    DBPkg goods;
    goods.SetConn(MainConn);
    ASSERT_TRUE(goods.DBSQL("select * from T_L_GOODS where ID='g1'", LastErrMsg));
    goods.GetDS()->Edit();
    goods.GetDS()->FieldByName("NAME").SetValue(QVariant(QStringLiteral("乙")));
    goods.GetDS()->Post();
    // The row being edited is removed behind the package's back, so writing its change finds
    // nothing to update; the save must fail and the batch must not be applied.
    Run("delete from T_L_GOODS where ID='g1'");
    QString error;
    EXPECT_FALSE(SaveChangesWithBatch(MainConn, {{&goods, "T_L_GOODS"}},
                                      "insert into T_L_GOODS_SHOP(T_L_GOODS_ID, T_L_SHOP_ID) values('g1', 's1')",
                                      error));
    EXPECT_EQ(Count("select count(*) from T_L_GOODS_SHOP"), 0);
}

TEST_F(GoodsMasterTest, TheVisibilityClauseOverEveryKindOfGoodsAndViewer)
{
    // Code: SHOPPRI (0, N for NULL, 1) and the row in shop s1 (1 shown, 0 hidden, - none).
    const QStringList codes = {"0-1", "0-0", "0--", "N-1", "N-0", "N--", "1-1", "1-0", "1--"};
    for (const QString &code : codes) {
        // N in a code stands for a NULL SHOPPRI.
        const QString shopPri = code[0] == 'N' ? "NULL" : QString(code[0]);
        Run("insert into T_L_GOODS(ID, CODE, NAME, SHOPPRI) values('" + code + "', '" + code + "', N'品', " + shopPri
            + ")");
        // A dash means the goods has no row at all for shop s1.
        if (code[2] != '-')
            Run("insert into T_L_GOODS_SHOP(T_L_GOODS_ID, T_L_SHOP_ID, SHOW) values('" + code + "', 's1', " + code[2]
                + ")");
    }
    // Goods with SHOPPRI 0 or NULL are visible to every shop, whatever their shop rows say.
    const QStringList open = {"0-1", "0-0", "0--", "N-1", "N-0", "N--"};
    // Only 1-1 is added for shop s1: SHOPPRI 1 needs a row in that shop with SHOW 1, so 1-0 and
    // 1-- stay hidden. The head shop -1 and an empty list get no restriction and see all nine
    // codes.
    const struct {
        const char *viewer;
        QString clause;
        QStringList visible;
    } cases[] = {
        {"own shop", GoodsVisibleInShop("s1"), open + QStringList{"1-1"}},
        {"another shop", GoodsVisibleInShop("s2"), open},
        {"the head shop -1", GoodsVisibleInShop("-1"), codes},
        {"a shop list with it", GoodsVisibleInShops({"s2", "s1"}), open + QStringList{"1-1"}},
        {"a shop list without it", GoodsVisibleInShops({"s2", "o'k"}), open},
        {"no shop list", GoodsVisibleInShops({}), codes},
    };
    for (const auto &c : cases) {
        const QStringList found = Column("select CODE from T_L_GOODS where 1=1 " + c.clause);
        EXPECT_EQ(QSet<QString>(found.begin(), found.end()), QSet<QString>(c.visible.begin(), c.visible.end()))
            << c.viewer;
    }
    // The clause begins with " and ", so it is appended after an existing condition such as where
    // 1=1, and the shop ID is quoted with its quote doubled.
    EXPECT_EQ(GoodsVisibleInShop("o'k"), " and (ISNULL(SHOPPRI,0)=0 OR (ISNULL(SHOPPRI,0)=1 AND ID IN(SELECT "
                                         "T_L_GOODS_ID FROM T_L_GOODS_SHOP WHERE T_L_SHOP_ID='o''k' AND "
                                         "ISNULL(SHOW,0)=1))) ");
}

TEST(GoodsFormSizeTest, TheFormIsSizedFromTheExtentOfItsControls)
{
    const struct {
        int right, bottom, panel, caption;
        QSize size;
    } cases[] = {{0, 0, 41, 0, {40, 101}}, {480, 300, 41, 25, {520, 426}}, {700, 520, 50, 30, {740, 660}}};
    for (const auto &c : cases)
        EXPECT_EQ(GoodsFormSize(c.right, c.bottom, c.panel, c.caption), c.size) << c.right << "x" << c.bottom;
}

TEST_F(GoodsMasterTest, TheGoodsListOfAShopOperatorShowsExactlyTheVisibleGoods)
{
    // a is open to all shops, b is shown in s1, c is shown only in s2, and d has a row in s1 that
    // hides it.
    Run("insert into T_L_GOODS(ID, CODE, NAME, SHOPPRI) values('a', 'a', N'全店', 0), ('b', 'b', N'本店', 1), "
        "('c', 'c', N'别店', 1), ('d', 'd', N'隐藏', 1)");
    Run("insert into T_L_GOODS_SHOP(T_L_GOODS_ID, T_L_SHOP_ID, SHOW) values('b', 's1', 1), ('c', 's2', 1), ('d', 's1', "
        "0)");
    Run("insert into T_L_EMPLOY(ID, CODE, NAME, T_L_SHOP_ID) values('7', '7', N'店员', 's1')");
    // Employee 7 works in shop s1, and ShopPri limits the operator to that shop.
    AppInfo.Insert("UserID", "7");
    AppInfo.Insert("ShopPri", "('s1')");
    const auto list = OpenModuleForm<TfrmBaseList>("T_L_GOODS");
    DataSet *rows = list->pData->GetDS();
    QStringList codes;
    for (int row = 0; row < rows->RecordCount(); ++row)
        codes << rows->ValueAt(row, rows->FindField("CODE")).toString();
    EXPECT_EQ(codes, (QStringList{"a", "b"}));
    EXPECT_EQ(list->windowTitle(), "商品档案");
    // ShopPri is cleared so the shop restriction does not carry over into later tests.
    AppInfo.Insert("ShopPri", "");
}
