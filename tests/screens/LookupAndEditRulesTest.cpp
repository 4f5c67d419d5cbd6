// The lookup dialogs' placement and queries and the edit form's plain rules,
// as tables of cases; the queries also run on the shipped database.
#include "ScreensDatabaseTest.h"
#include "core/data/DBPkg.h"
#include "screens/DictRows.h"
#include "screens/EditRules.h"
#include "screens/LookupQueries.h"

#include <gtest/gtest.h>

namespace {

LookupSource Goods()
{
    // Lists SHOPPRI and T_L_SHOP_ID, so the goods clause and the shop filter can both apply. Cases
    // below copy it and turn single fields off.
    return {"T_L_GOODS", "T_L_GOODS", {"ID", "CODE", "NAME", "SHOPPRI", "T_L_SHOP_ID"}, "order by CODE", "",
            true,        true};
}

// kClerk is a non-administrator with shops s1 and s2 and notFilter off. kAdmin has the first flag
// set, ID "-1" and no shop list.
const LookupOperator kClerk{false, "e1", "('s1','s2')", false};
const LookupOperator kAdmin{true, "-1", "", false};

}   // namespace

// The dialog is 560×358, the screen 1920×1080, with a 40-pixel task bar. It goes below the cell
// when top+358 fits within 1040. Otherwise it goes above by 358+20: 700 gives 322, and 683 gives
// 305, while 682 still fits below. A right edge past 1920 moves it to 1360, and a negative left
// becomes 0.
TEST(LookupPlacement, BelowAboveAndPushedInside)
{
    struct Case {
        int top, left;
        QPoint expected;
    } cases[] = {
        {100, 200, {200, 100}},
        {700, 200, {200, 700 - 358 - 20}},   // near the bottom: above, by height + 20
        {100, 1800, {1920 - 560, 100}},   // at the right edge: pushed left
        {100, -30, {0, 100}},   // negative left: 0
        {1080 - 40 - 358, 10, {10, 682}},   // just fits above the task bar
        {1080 - 40 - 357, 10, {10, 683 - 378}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlaceLookupDialog({560, 358}, c.top, c.left, {1920, 1080}, 40), c.expected) << c.top << "," << c.left;
}

TEST(LookupQueries, ClausesByModuleAndOperator)
{
    QString reason;
    const QString goodsClause = " and (ISNULL(SHOPPRI,0)=0 OR (ISNULL(SHOPPRI,0)=1 AND ID IN(SELECT T_L_GOODS_ID FROM "
                                "T_L_GOODS_SHOP WHERE T_L_SHOP_ID in ('s1','s2') AND ISNULL(SHOW,0)=1))) ";
    // The goods clause needs the module T_L_GOODS, a non-administrator and the SHOPPRI flag.
    // Losing any one of them gives an empty clause.
    EXPECT_EQ(GoodsShopClause(Goods(), kClerk), goodsClause);
    EXPECT_EQ(GoodsShopClause(Goods(), kAdmin), "");
    LookupSource noShopPri = Goods();
    noShopPri.goodsHasShopPri = false;
    EXPECT_EQ(GoodsShopClause(noShopPri, kClerk), "");
    LookupSource other = Goods();
    other.module = other.view = "T_L_GOODS_X";
    EXPECT_EQ(GoodsShopClause(other, kClerk), "");

    LookupSource owned = Goods();
    owned.property = "CREATEUSER";
    // The operator ID is quoted by doubling its quote, so o'k becomes 'o''k'.
    EXPECT_EQ(OwnerClause(owned, {false, "o'k", "", false}), " and CREATEUSER='o''k'");
    EXPECT_EQ(OwnerClause(owned, kAdmin), "");
    owned.hasPropertyColumn = false;
    EXPECT_EQ(OwnerClause(owned, kClerk), "");

    // Both pickers apply the same clauses, the shop restriction included.
    const QString single = *ListLookupQuery(Goods(), kClerk, {}, false, reason);
    EXPECT_EQ(single,
              "select * from T_L_GOODS where 1=1 " + goodsClause + " and [T_L_SHOP_ID] in('s1','s2') order by [CODE]");
    EXPECT_EQ(*ListLookupQuery(Goods(), kClerk, {}, true, reason), "select 0 AS SEL,* from T_L_GOODS" + single.mid(23));
    LookupOperator notFilter = kClerk;
    notFilter.notFilter = true;
    // With notFilter set, the operator's shop filter on T_L_SHOP_ID is dropped.
    EXPECT_FALSE(ListLookupQuery(Goods(), notFilter, {}, false, reason)->contains("[T_L_SHOP_ID] in"));
    // On T_L_SHOP itself the shop filter goes on ID. An ORDERBY without "order by" is accepted and
    // rebuilt as "order by [CODE] desc".
    LookupSource shops{"T_L_SHOP", "T_L_SHOP", {"ID", "CODE", "NAME"}, "CODE desc", "", true, false};
    EXPECT_EQ(*ListLookupQuery(shops, kClerk, {}, false, reason),
              "select * from T_L_SHOP where 1=1  and [ID] in('s1','s2') order by [CODE] desc");
    EXPECT_EQ(*TreeLookupQuery(shops, reason), "select * from T_L_SHOP order by [CODE] desc");
    // An ORDERBY that fails the check is dropped and the query still runs unsorted; the list query
    // does the same for an unknown column.
    shops.orderBy = "order by CODE; drop table T_L_SHOP";
    EXPECT_EQ(*TreeLookupQuery(shops, reason), "select * from T_L_SHOP");
    shops.orderBy = "order by NOSUCH";
    EXPECT_EQ(*ListLookupQuery(shops, kAdmin, {}, false, reason), "select * from T_L_SHOP where 1=1 ");
}

TEST(LookupQueries, FindConditionsQuoteValuesAndSkipUnknownColumns)
{
    const QStringList columns{"CODE", "NAME", "T_L_SHOP_ID", "CREATEDATE"};
    using K = FindValue::Kind;
    struct Case {
        FindValue value;
        QString expected;
    } cases[] = {
        {{"NAME", K::Text, "东城"}, " and [NAME] like '%东城%' escape '\\'"},
        {{"NAME", K::Text, "5%_a!'"}, " and [NAME] like '%5\\%\\_a!''%' escape '\\'"},
        {{"NAME", K::Text, "   "}, ""},
        {{"T_L_SHOP_ID", K::Key, "x' or 1=1--"}, " and [T_L_SHOP_ID]='x'' or 1=1--'"},
        {{"CREATEDATE", K::Date, "2026-12-14"}, " and [CREATEDATE]='2026-12-14'"},
        {{"CREATEDATE", K::Date, "1=1"}, ""},
        {{"CREATEDATE_B", K::Date, "2026-12-14"}, ""},   // range ends match no column
        {{"NAME]--", K::Text, "x"}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindCondition(c.value, columns), c.expected) << c.value.column.toStdString();
}

TEST(LookupQueries, UnknownViewsAndBrokenShopListsQueryNothing)
{
    QString reason;
    LookupSource missing = Goods();
    missing.viewColumns.clear();
    // An empty column list means the view is unknown. The reason names it, and neither the list
    // query nor the tree query is built.
    EXPECT_FALSE(ListLookupQuery(missing, kAdmin, {}, false, reason));
    EXPECT_EQ(reason, "查询对象不存在：T_L_GOODS");
    EXPECT_FALSE(TreeLookupQuery(missing, reason));
    // A ShopPri with text after the list, with a subquery, or with an unclosed quote is rejected
    // by IsShopList and stops the lookup query.
    for (const QString bad : {"('a') or 1=1", "(select ID from T_L_SHOP)", "('a''"}) {
        EXPECT_FALSE(IsShopList(bad)) << bad.toStdString();
        EXPECT_FALSE(ListLookupQuery(Goods(), {false, "e", bad, false}, {}, false, reason));
    }
    EXPECT_TRUE(IsShopList(" ('a','b''c', '') "));
    // HasAddSql is true only for text that stays non-empty and is not "0" after trimming.
    EXPECT_TRUE(HasAddSql(" select 1"));
    EXPECT_FALSE(HasAddSql(" 0 "));
    EXPECT_FALSE(HasAddSql(""));
    // Three ten-character names make 32 characters once joined. The result keeps the first 30 and
    // appends ……, while short joins stay whole.
    EXPECT_EQ(JoinedSelName({"一二三四五六七八九十", "一二三四五六七八九十", "一二三四五六七八九十"}),
              "一二三四五六七八九十,一二三四五六七八九十,一二三四五六七八……");
    EXPECT_EQ(JoinedSelName({"a", "b"}), "a,b");
}

TEST(EditCells, GeometryTabOrderAndLabels)
{
    // Cells step 230 across and 30 down from (100,16), each 150×20. A span adds whole steps: spans
    // 2 and 3 give 150+230=380 by 20+60=80.
    EXPECT_EQ(EditCellRect(1, 1, 1, 1), QRect(100, 16, 150, 20));
    EXPECT_EQ(EditCellRect(2, 3, 2, 3), QRect(330, 76, 380, 80));
    // The cells come back as A, B, C whatever order they were given in. right and bottom are the
    // farthest cell edges: 480 across from both B and the two-wide C, and 66 down from the second
    // row.
    const EditPlacement p = PlaceEditCells({{"B", 2, 1, 1, 1}, {"C", 1, 2, 2, 1}, {"A", 1, 1, 1, 1}});
    ASSERT_EQ(p.cells.size(), 3);
    EXPECT_EQ(p.cells[0].column, "A");
    EXPECT_EQ(p.cells[1].column, "B");
    EXPECT_EQ(p.cells[2].column, "C");
    EXPECT_EQ(p.right, 330 + 150);
    EXPECT_EQ(p.bottom, 46 + 20);
    // The label sits left of the cell with its right edge on the cell's left edge: 100-60=40.
    EXPECT_EQ(EditLabelPosition(QRect(100, 16, 150, 20), QSize(60, 14)), QPoint(40, 20));
    EXPECT_EQ(EditFormSize(480, 66, 41, 30), QSize(520, 167));
}

TEST(EditRules, DefaultValuesByType)
{
    const QDateTime now(QDate(2026, 3, 31), QTime(15, 4, 5));
    // Each source echoes its key with a prefix, so the expected value shows which source answered.
    const DefaultSources sources{[](const QString &k) { return QVariant("param:" + k); },
                                 [](const QString &k) { return QVariant("app:" + k); },
                                 [](const QString &k) { return QVariant("opt:" + k); }};
    struct Case {
        QString type, defval;
        bool empty;
        std::optional<QVariant> expected;
    } cases[] = {
        {"INT", "3", true, QVariant(3)},
        {" bool ", "1", false, QVariant(1)},
        {"FLOAT", "2.5", true, QVariant(2.5)},
        {"INT", "x", true, std::nullopt},
        {"DT", "DATE", true, QVariant(QDateTime(QDate(2026, 3, 31), QTime(0, 0)))},
        {"DT", "TIME", true, QVariant(now)},
        {"DT", "2020-01-02", true, QVariant(QDateTime(QDate(2020, 1, 2), QTime(0, 0)))},
        {"STR(50)", "总店", true, QVariant("总店")},
        {"STR(50)", "总店", false, std::nullopt},   // a filled text stays
        {"STR(50)", "param:ModName", true, QVariant("param:ModName")},
        {"STR(50)", "APPINFO:UserID", true, QVariant("app:UserID")},
        {"STR(50)", "AccOpt:ICLENGTH", true, QVariant("opt:ICLENGTH")},
        {"STR(50)", "APPINFO:DBPassword", true, std::nullopt},
        {"STR(50)", "ACCOPT:SMSPASS", true, std::nullopt},
        {"STR(50)", "ACCOPT:WXKEY", true, std::nullopt},
        {"MEMO", "x", true, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DefaultValue(c.type, c.defval, c.empty, now, sources), c.expected) << c.defval.toStdString();
}

TEST(EditRules, EndDatesSameValuesAndTheLostCardQuery)
{
    const QDate today(2026, 1, 31);
    const QVariant fixed(QDate(2030, 5, 1));
    struct Case {
        QString type;
        QVariant qty;
        std::optional<QVariant> expected;
    } cases[] = {
        {"月", 1, QVariant(QDate(2026, 2, 28))},   // a month end stays in its month
        {"月", "3", QVariant(QDate(2026, 4, 30))},
        {"年", 2, QVariant(QDate(2028, 1, 31))},
        {"周", 1, QVariant(QDate(2026, 2, 7))},
        {"天", "x", QVariant(today)},
        {"指定时间", 0, fixed},
        {"永久", 5, QVariant()},
        {"", 5, QVariant()},
        {"季", 1, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MemberEndDate(c.type, c.qty, today, fixed), c.expected) << c.type.toStdString();

    // A null and an empty string count as the same value and produce the refusal text, while
    // different values give an empty string.
    EXPECT_EQ(SameValueRefusal("手机", "电话", QVariant(), QVariant("")), "手机和电话不允许相同！");
    EXPECT_EQ(SameValueRefusal("手机", "电话", "1", "2"), "");
    // The card number is quoted by doubling its quote in both compared columns.
    EXPECT_EQ(LostCardQuery("a'b"), "SELECT 1 FROM T_L_CHANGERECORD with (nolock) WHERE [LIMIT]=1 AND "
                                    "(OLDCODE='a''b' or OLDCARDBACKNO='a''b')");
}

using LookupQueriesOnDatabase = ScreensDatabaseTest;

TEST_F(LookupQueriesOnDatabase, RunOnTheShippedDatabaseWithLiteralWildcards)
{
    // 东城x店 would match 城_ too, and codes with 0 would match 0%, if _ and % stayed wildcards.
    Run("insert into T_L_SHOP(ID, CODE, NAME) values('s2', '002', N'东城_店'), ('s3', '003', N'东城x店'), ('s4', "
        "'004', N'50%店')");
    LookupSource shops{"T_L_SHOP", "T_L_SHOP", CatalogueColumns("T_L_SHOP"), "order by CODE", "", true, false};
    ASSERT_FALSE(shops.viewColumns.isEmpty());
    QString reason;
    DBPkg data;
    data.SetConn(MainConn);
    // The collector runs each lookup query on the main connection and returns the NAME values in
    // query order.
    const auto names = [&](const QList<FindValue> &finds, const LookupOperator &op) {
        const auto sql = ListLookupQuery(shops, op, finds, false, reason);
        EXPECT_TRUE(sql && data.DBSQL(*sql, LastErrMsg)) << LastErrMsg.toStdString();
        QStringList found;
        for (data.GetDS()->First(); !data.GetDS()->Eof(); data.GetDS()->Next())
            found << data.GetDS()->FieldByName("NAME").AsString();
        return found;
    };
    using K = FindValue::Kind;
    EXPECT_EQ(names({{"NAME", K::Text, "城_"}}, kAdmin), QStringList{"东城_店"});
    EXPECT_EQ(names({{"NAME", K::Text, "0%"}}, kAdmin), QStringList{"50%店"});
    // A value with a quote and a trailing statement matches no row, and the shop count afterwards
    // is still 4.
    EXPECT_EQ(names({{"NAME", K::Text, "'; delete from T_L_SHOP --"}}, kAdmin), QStringList());
    // A clerk limited to '-1' and s3 sees those two shops. With notFilter on, the same clerk sees
    // all four.
    EXPECT_EQ(names({}, {false, "e", "('-1','s3')", false}), (QStringList{"总店", "东城x店"}));
    EXPECT_EQ(names({}, {false, "e", "('-1','s3')", true}).size(), 4);
    EXPECT_EQ(Count("select count(*) from T_L_SHOP"), 4);

    // CatalogueColumns returns nothing for a name with extra text or for an unknown table, which
    // is what makes such views fail upstream.
    EXPECT_TRUE(CatalogueColumns("T_L_SHOP; drop table T_L_SHOP").isEmpty());
    EXPECT_TRUE(CatalogueColumns("NO_SUCH_TABLE").isEmpty());
    LookupSource tree = shops;
    tree.orderBy = "NAME desc";
    ASSERT_TRUE(data.DBSQL(*TreeLookupQuery(tree, reason), LastErrMsg)) << LastErrMsg.toStdString();
    EXPECT_EQ(data.GetDS()->FieldByName("NAME").AsString(), "总店");
}

// Every reference of the shipped dictionary: the lookup rows the editors'
// boxes and the lists' columns paint from hold the key a referring row
// stores (ID) beside the names shown, so a row that holds a value never
// shows blank.
TEST_F(LookupQueriesOnDatabase, EveryShippedReferenceShowsTheNameOfTheRowItHolds)
{
    const ResultSet references = MainConn->Direct().query(
        "select distinct MOD, COL, FKMOD from T_DD_COL_TABLE where isnull(FKMOD,'')<>'' order by MOD, COL");
    ASSERT_FALSE(references.rows.isEmpty());
    for (const QVariantList &reference : references.rows) {
        const QString referred = reference.value(2).toString();
        const std::string where =
            (reference.value(0).toString() + "." + reference.value(1).toString() + " -> " + referred).toStdString();
        // Each referred table gets a row keyed "lk-"+name, but only if it is a table with CODE and
        // NAME columns and lacks that row. Views are then checked only for an ID column.
        const QString key = "lk-" + referred;
        const QStringList columns = CatalogueColumns(referred);
        const bool table = Count("select count(*) from sqlite_master where type='table' and name='" + referred + "'");
        if (table && columns.contains("CODE", Qt::CaseInsensitive) && columns.contains("NAME", Qt::CaseInsensitive)
            && !Count("select count(*) from " + referred + " where ID='" + key + "'"))
            Run("insert into " + referred + "(ID, CODE, NAME) values('" + key + "', '" + key + "', N'名-" + referred
                + "')");
        RefreshLookupData(referred);
        DBPkg *lookup = GetLookupData(referred);
        ASSERT_NE(lookup, nullptr) << where;
        DataSet *rows = lookup->GetDS();
        ASSERT_GE(rows->FindField("ID"), 0) << where;
        if (!table)
            continue;
        ASSERT_TRUE(rows->Locate("ID", {key})) << where;
        // Each dictionary row with ISCMB 2 names a display column of the lookup. Each of these
        // must be filled for the inserted key, and there must be at least one.
        const DictRows dictionary(*lookup->pDD->GetDS());
        int names = 0;
        for (int r = 0; r < dictionary.Count(); ++r) {
            if (dictionary.Int(r, "ISCMB") != 2)
                continue;
            ++names;
            EXPECT_FALSE(rows->FieldByName(dictionary.Text(r, "COL")).AsString().isEmpty()) << where;
        }
        EXPECT_GT(names, 0) << where;
    }
}
