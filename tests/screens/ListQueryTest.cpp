// The list query as a pure builder: a table of cases, then the same kinds
// of query run on the shipped database.
#include "ScreensDatabaseTest.h"

#include "core/data/DBPkg.h"
#include "screens/ListQuery.h"

#include <gtest/gtest.h>

namespace {

// Every column that ORDERBY, a find value or the tree field names must be in this list, or
// MakeListQuery refuses the query.
const QStringList kReserveColumns{"ID",          "T_L_CLIENT_ID", "NAME",       "MOBILE",    "RESERVEDATE",
                                  "T_L_SHOP_ID", "REMARK",        "CREATEDATE", "CREATEUSER"};

// The base source reads the module table directly. User "-1" is treated as the administrator, so
// owner and shop clauses appear only when a case changes userId.
ListQuerySource Reserve()
{
    ListQuerySource s;
    s.module = s.view = QStringLiteral("T_L_RESERVE");
    s.viewColumns = kReserveColumns;
    s.orderBy = QStringLiteral("order by RESERVEDATE desc");
    s.userId = QStringLiteral("-1");
    return s;
}

ListFindValue Find(const QString &column, ListFindValue::Kind kind, const QString &text, QDate date = {})
{
    return {column, kind, text, date};
}

// change edits a fresh Reserve() source. For refused cases, expected is only the start of the
// error text, and the SQL must be empty.
struct QueryCase {
    const char *name;
    std::function<void(ListQuerySource &)> change;
    QString expected;   // the whole text, or the error's start when refused
    bool refused = false;
};

}   // namespace

TEST(ListQuery, CaseTable)
{
    // Each list query starts "where 1=1 ", so every clause can begin with " and". ORDERBY is
    // rebuilt with its column in brackets.
    const QString head = QStringLiteral("select * from [T_L_RESERVE] where 1=1 ");
    const QString order = QStringLiteral(" order by [RESERVEDATE] desc");
    const QList<QueryCase> cases{
        {"plain module", [](ListQuerySource &) {}, head + order},
        {"view read, no ORDERBY",
         [](ListQuerySource &s) {
             s.view = QStringLiteral("VIW_T_L_RESERVE_TODAY");
             s.orderBy.clear();
         },
         QStringLiteral("select * from [VIW_T_L_RESERVE_TODAY] where 1=1 ")},
        {"text with % _ ' [ \\ matched literally anywhere",
         [](ListQuerySource &s) { s.finds = {Find("NAME", ListFindValue::Text, " a%b_c'd[e\\ ")}; },
         head + QStringLiteral(" and [NAME] like '%a\\%b\\_c''d\\[e\\\\%' escape '\\'") + order},
        {"blank text and unset dates add nothing",
         [](ListQuerySource &s) {
             // A find value that is blank after trimming, or a date left unset, adds no clause at
             // all.
             s.finds = {Find("NAME", ListFindValue::Text, "  "), Find("RESERVEDATE", ListFindValue::DateFrom, {})};
         },
         head + order},
        {"date range up to the end of its last day",
         [](ListQuerySource &s) {
             s.finds = {Find("RESERVEDATE", ListFindValue::DateFrom, {}, QDate(2026, 3, 1)),
                        Find("RESERVEDATE", ListFindValue::DateTo, {}, QDate(2026, 3, 31))};
         },
         head + QStringLiteral(" and [RESERVEDATE]>='2026-03-01' and [RESERVEDATE]<'2026-04-01'") + order},
        {"single date and a lookup ID",
         [](ListQuerySource &s) {
             s.finds = {Find("RESERVEDATE", ListFindValue::Date, {}, QDate(2026, 3, 1)),
                        Find("T_L_SHOP_ID", ListFindValue::Lookup, "x'1")};
         },
         head + QStringLiteral(" and [RESERVEDATE]='2026-03-01' and [T_L_SHOP_ID]='x''1'") + order},
        {"ticked tree nodes",
         [](ListQuerySource &s) {
             s.treeField = QStringLiteral("T_L_CLIENT_ID");
             s.treeIds = {"1", "o'k"};
         },
         head + QStringLiteral(" and [T_L_CLIENT_ID] in ('1','o''k')") + order},
        {"owner clause for an operator",
         [](ListQuerySource &s) {
             s.dictionaryHasProperty = true;
             s.property = QStringLiteral("X,CREATEUSER");
             s.userId = QStringLiteral("7");
         },
         head + QStringLiteral(" and CREATEUSER='7'") + order},
        {"no owner clause for the administrator or without the dictionary column",
         [](ListQuerySource &s) {
             s.property = QStringLiteral("CREATEUSER");
             s.userId = QStringLiteral("7");
         },
         head + order},
        {"shops of the operator, each quoted again",
         [](ListQuerySource &s) {
             s.userId = QStringLiteral("7");
             s.shopPri = QStringLiteral("( 'a' , 'b''c')");
         },
         head + QStringLiteral(" and T_L_SHOP_ID in ('a','b''c') ") + order},
        {"no shop at all", [](ListQuerySource &s) { s.shopPri = QStringLiteral("('')"); },
         head + QStringLiteral(" and T_L_SHOP_ID in ('') ") + order},
        {"a view without T_L_SHOP_ID is not restricted",
         [](ListQuerySource &s) {
             s.viewColumns.removeAll(QStringLiteral("T_L_SHOP_ID"));
             s.shopPri = QStringLiteral("('a')");
         },
         head + order},
        {"goods: shop clause for an operator",
         [](ListQuerySource &s) {
             s.module = s.view = QStringLiteral("T_L_GOODS");
             s.viewColumns = QStringList{"ID", "CODE", "SHOPPRI"};
             s.orderBy = QStringLiteral("order by CODE");
             s.goodsHaveShopPri = true;
             s.userId = QStringLiteral("7");
             s.shopPri = QStringLiteral("('a')");
         },
         QStringLiteral(
             "select * from [T_L_GOODS] where 1=1  and (ISNULL(SHOPPRI,0)=0 OR (ISNULL(SHOPPRI,0)=1 AND ID "
             "IN(SELECT T_L_GOODS_ID FROM T_L_GOODS_SHOP WHERE T_L_SHOP_ID in ('a') AND ISNULL(SHOW,0)=1)))  "
             "order by [CODE]")},
        {"goods: empty ShopPri restricts nothing",
         [](ListQuerySource &s) {
             s.module = s.view = QStringLiteral("T_L_GOODS");
             s.viewColumns = QStringList{"ID", "CODE", "SHOPPRI"};
             s.orderBy.clear();
             s.goodsHaveShopPri = true;
             s.userId = QStringLiteral("7");
         },
         QStringLiteral("select * from [T_L_GOODS] where 1=1 ")},
        {"hostile VIW", [](ListQuerySource &s) { s.view = QStringLiteral("T_L_RESERVE; drop table T_L_SHOP"); },
         QStringLiteral("模块定义错误：VIW"), true},
        {"VIW the catalogue does not know", [](ListQuerySource &s) { s.viewColumns.clear(); },
         QStringLiteral("模块定义错误：VIW"), true},
        {"hostile ORDERBY", [](ListQuerySource &s) { s.orderBy = QStringLiteral("order by 1; delete from T_L_SHOP"); },
         QStringLiteral("模块定义错误：ORDERBY"), true},
        {"ORDERBY on an unknown column", [](ListQuerySource &s) { s.orderBy = QStringLiteral("order by PASSWORD"); },
         QStringLiteral("模块定义错误：ORDERBY"), true},
        {"hostile TREEMODFIELD",
         [](ListQuerySource &s) {
             s.treeField = QStringLiteral("ID) or (1=1");
             s.treeIds = {"1"};
         },
         QStringLiteral("模块定义错误：TREEMODFIELD"), true},
        {"find column not in the view",
         [](ListQuerySource &s) { s.finds = {Find("PASSWORD", ListFindValue::Text, "x")}; },
         QStringLiteral("模块定义错误：COL"), true},
        {"ShopPri that is no list", [](ListQuerySource &s) { s.shopPri = QStringLiteral("('a') or 1=1"); },
         QStringLiteral("门店权限无效"), true},
    };
    for (const QueryCase &c : cases) {
        SCOPED_TRACE(c.name);
        ListQuerySource source = Reserve();
        c.change(source);
        const ListQuery query = MakeListQuery(source);
        if (c.refused) {
            EXPECT_TRUE(query.sql.isEmpty());
            EXPECT_TRUE(query.error.startsWith(c.expected)) << query.error.toStdString();
        } else {
            EXPECT_TRUE(query.Ok()) << query.error.toStdString();
            EXPECT_EQ(query.sql, c.expected);
        }
    }
}

TEST(ListQuery, TreeQueryAndBatches)
{
    // A tree query has no where clause. Its ORDERBY column is checked against the given columns,
    // so NAME is refused when only ID is listed.
    EXPECT_EQ(MakeTreeQuery("T_L_CLIENTTYPE", {"ID", "CODE"}, "order by CODE").sql,
              QStringLiteral("select * from [T_L_CLIENTTYPE] order by [CODE]"));
    // A table name with extra words, an empty column list, or an unknown order column all make
    // MakeTreeQuery fail.
    EXPECT_FALSE(MakeTreeQuery("T_X where 1=0", {"ID"}, "").Ok());
    EXPECT_FALSE(MakeTreeQuery("T_X", {}, "").Ok());
    EXPECT_FALSE(MakeTreeQuery("T_X", {"ID"}, "order by NAME").Ok());

    // Both deletes go into one batch: master rows by ID, detail rows by MID. A detail name that is
    // not an identifier, or an empty ID list, gives an empty batch.
    EXPECT_EQ(DeleteRowsBatch("T_B_BILL", "T_B_BILLDETAIL", {"1", "2"}),
              QStringLiteral(
                  "delete from [T_B_BILL] where ID in ('1','2') delete from [T_B_BILLDETAIL] where MID in ('1','2')"));
    EXPECT_TRUE(DeleteRowsBatch("T_B_BILL", "X;drop", {"1"}).isEmpty());
    EXPECT_TRUE(DeleteRowsBatch("T_B_BILL", "", {}).isEmpty());

    // A blank ShopPri parses to an empty list, not to a failure. A bare item or two parenthesised
    // groups give no value.
    EXPECT_EQ(ParseShopList(" "), QStringList());
    EXPECT_FALSE(ParseShopList("'a'").has_value());
    EXPECT_FALSE(ParseShopList("('a'),('b')").has_value());
}

class ListQueryOnDatabase : public ScreensDatabaseTest {
protected:
    // Runs the built query on the main connection and collects one field per row, in the query's
    // order, so callers can check both filtering and sorting.
    QStringList Column(const ListQuerySource &source, const QString &field)
    {
        const ListQuery query = MakeListQuery(source);
        EXPECT_TRUE(query.Ok()) << query.error.toStdString();
        DBPkg data;
        data.SetConn(MainConn);
        QString error;
        EXPECT_TRUE(data.DBSQL(query.sql, error)) << error.toStdString() << query.sql.toStdString();
        QStringList values;
        DataSet *rows = data.GetDS();
        for (rows->First(); !rows->Eof(); rows->Next())
            values << rows->FieldByName(field).AsString();
        return values;
    }
};

TEST_F(ListQueryOnDatabase, FindValuesShopsAndTheWholeEndDay)
{
    // Codes and names hold literal %, _, a quote and brackets. The rows '1000' and 'AXB' would
    // match too if those characters acted as wildcards.
    Run("insert into T_L_SHOP(ID, CODE, NAME) values('s1', '100%', 'A_B'), ('s2', '1000', 'AXB'), ('s3', '1''[0]', "
        "'Q')");
    Run("insert into T_L_RESERVE(ID, NAME, RESERVEDATE, T_L_SHOP_ID) values"
        "('r1', 'late', '2026-03-31 23:59:00', 's1'), ('r2', 'next', '2026-04-01 00:00:00', 's1'),"
        "('r3', 'first', '2026-03-01 00:00:00', 's2'), ('r4', 'before', '2026-02-28 12:00:00', 's2')");

    ListQuerySource shops;
    shops.module = shops.view = QStringLiteral("T_L_SHOP");
    shops.viewColumns = CatalogueColumns(shops.view);
    shops.orderBy = QStringLiteral("order by CODE");
    shops.userId = QStringLiteral("-1");
    shops.finds = {Find("CODE", ListFindValue::Text, "%")};
    EXPECT_EQ(Column(shops, "ID"), QStringList{"s1"});
    shops.finds = {Find("NAME", ListFindValue::Text, "_")};
    EXPECT_EQ(Column(shops, "ID"), QStringList{"s1"});
    shops.finds = {Find("CODE", ListFindValue::Text, "'[0]")};
    EXPECT_EQ(Column(shops, "ID"), QStringList{"s3"});

    ListQuerySource reserve = Reserve();
    reserve.viewColumns = CatalogueColumns(reserve.view);
    reserve.finds = {Find("RESERVEDATE", ListFindValue::DateFrom, {}, QDate(2026, 3, 1)),
                     Find("RESERVEDATE", ListFindValue::DateTo, {}, QDate(2026, 3, 31))};
    // Rows come by RESERVEDATE desc. r1 at 23:59 on the 31st is inside the range, while r2 at
    // midnight of 04-01 and r4 on 02-28 are outside it.
    EXPECT_EQ(Column(reserve, "ID"), (QStringList{"r1", "r3"}));
    reserve.finds.removeLast();
    EXPECT_EQ(Column(reserve, "ID"), (QStringList{"r2", "r1", "r3"}));

    reserve.finds.clear();
    // Operator 7 with shops ('s2') sees only the s2 reservations. The list ('') then hides every
    // row.
    reserve.userId = QStringLiteral("7");
    reserve.shopPri = QStringLiteral("('s2')");
    EXPECT_EQ(Column(reserve, "ID"), (QStringList{"r3", "r4"}));
    reserve.shopPri = QStringLiteral("('')");
    EXPECT_TRUE(Column(reserve, "ID").isEmpty());
}

TEST_F(ListQueryOnDatabase, ShippedModulesListTheirRows)
{
    for (const char *module : {"T_L_SHOP", "T_L_EMPLOY", "T_L_RESERVE"}) {
        SCOPED_TRACE(module);
        ASSERT_TRUE(LocateModule(module));
        DataSet *row = ModDictDB->GetDS();
        ListQuerySource source;
        source.module = module;
        // A blank VIW falls back to the module name. The shipped ORDERBY must pass the same column
        // check as hand-built ones.
        source.view = row->FieldByName("VIW").AsString().trimmed();
        if (source.view.isEmpty())
            source.view = source.module;
        source.viewColumns = CatalogueColumns(source.view);
        source.orderBy = row->FieldByName("ORDERBY").AsString();
        source.userId = QStringLiteral("-1");
        const ListQuery query = MakeListQuery(source);
        EXPECT_TRUE(query.Ok()) << query.error.toStdString();
        EXPECT_FALSE(source.viewColumns.contains("PASSWORD", Qt::CaseInsensitive));
    }
    // No shipped find label may contain the full-width colon, and exactly one T_L_PRI row carries
    // PRI 'SENSITIVE'.
    EXPECT_EQ(Count("select count(*) from T_DD_LISTFIND where LBL like N'%：%'"), 0);
    EXPECT_EQ(Count("select count(*) from T_L_PRI where PRI='SENSITIVE'"), 1);
}

TEST_F(ListQueryOnDatabase, DeleteBatchIsOneTransaction)
{
    Run("insert into T_L_SHOP(ID, CODE, NAME) values('s1', '101', 'A')");
    QString error;
    // The detail table does not exist: the master row stays.
    EXPECT_FALSE(WorkDB->doSQL(DeleteRowsBatch("T_L_SHOP", "T_NO_SUCH_DETAIL", {"s1"}), error));
    EXPECT_EQ(Count("select count(*) from T_L_SHOP where ID='s1'"), 1);
    // An empty detail name deletes only the master rows.
    EXPECT_TRUE(WorkDB->doSQL(DeleteRowsBatch("T_L_SHOP", "", {"s1"}), error)) << error.toStdString();
    EXPECT_EQ(Count("select count(*) from T_L_SHOP where ID='s1'"), 0);
}
