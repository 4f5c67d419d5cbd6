// Commission templates without windows: the pickers' queries on the shipped
// database, the basket, the handed-over IDs, the batch edit, the check
// before a save, the bill-rule batch and what the tables keep themselves.
#include "commission/Commission.h"
#include "commission/CommissionPickers.h"
#include "core/data/DBConnection.h"
#include "core/data/Dictionary.h"
#include "core/data/Globals.h"
#include "platform/dataset/DataSet.h"
#include "platform/sqlengine/SqlConnection.h"
#include "screens/ScreensDatabaseTest.h"
#include "tests/services/QueryIds.h"
#include "tests/support/Money.h"

namespace {

// The fixture seeds one shop s1 and a type tree in which t11 sits under t1 while t2 is a second
// root (PID '-1'). It also adds five goods and per-shop rows for two of them, so the filter,
// wildcard and shop cases each have rows to tell apart.
class CommissionTest : public ScreensDatabaseTest {
protected:
    void SetUp() override
    {
        ScreensDatabaseTest::SetUp();
        Run("insert into T_L_SHOP(ID, CODE, NAME) values('s1', '101', N'甲店')");
        Run("insert into T_L_GOODSTYPE(ID, PID, CODE, NAME) values('t1', '-1', '1', N'洗护'), ('t11', 't1', '11', "
            "N'洗发'), ('t2', '-1', '2', N'饮料')");
        // g2 carries a percent in its code, an underscore in its name and an apostrophe in its 规格
        // (doubled inside the SQL literal), so the cases can prove these match literally. SHOPPRI
        // is 0 for g1 to g3 and 1 for g4 and g5.
        Run("insert into T_L_GOODS(ID, CODE, NAME, GUIGE, UNIT, T_L_GOODSTYPE_ID, SHOPPRI) values"
            "('g1', 'A01', N'洗发水', '500ml', N'瓶', 't1', 0),"
            "('g2', 'A%1', N'护发_素', '1''L', N'瓶', 't11', 0),"
            "('g3', 'B01', N'可乐', '330ml', N'罐', 't2', 0),"
            "('g4', 'B02', N'雪碧', '330ml', N'罐', 't2', 1),"
            "('g5', 'B03', N'果汁', '1L', N'瓶', 't2', 1)");
        // Both g4 and g5 have SHOPPRI 1, but only g4 is shown in s1, so the shop case expects g4
        // and not g5.
        Run("insert into T_L_GOODS_SHOP(T_L_GOODS_ID, T_L_SHOP_ID, SHOW) values('g4', 's1', 1), ('g5', 's1', 0)");
    }

    // Takes the list by value and sorts the copy, so query results compare equal whatever order
    // the SQL returns them in.
    static QStringList Sorted(QStringList ids)
    {
        ids.sort();
        return ids;
    }
};

// Rows of a rule table with these AMT values.
std::unique_ptr<DataSet> RuleRows(const QList<QVariant> &amounts)
{
    // Each record gets ID r<index>, template t, goods g<index> and the given AMT, where an invalid
    // QVariant becomes a null AMT. For example {null, 0.5} gives (r0,t,g0,null) and (r1,t,g1,0.5),
    // because records.size() is read before each push.
    auto rows = std::make_unique<DataSet>();
    std::vector<Record> records;
    for (const QVariant &amount : amounts)
        records.push_back({QStringLiteral("r%1").arg(records.size()), QStringLiteral("t"),
                           QStringLiteral("g%1").arg(records.size()), amount});
    QString error;
    rows->Load({{QStringLiteral("ID"), FieldType::String, 50},
                {QStringLiteral("T_L_TICHENG_ID"), FieldType::String, 50},
                {QStringLiteral("T_L_GOODS_ID"), FieldType::String, 50},
                {QStringLiteral("AMT"), FieldType::Currency}},
               records, error);
    return rows;
}

// The candidates' columns as the goods query gives them.
FieldDefs CandidateFields()
{
    // The column order ID, CODE, NAME, GUIGE, UNIT matches the five values each test record
    // supplies.
    return {{"ID", FieldType::String, 50},
            {"CODE", FieldType::String, 50},
            {"NAME", FieldType::String, 50},
            {"GUIGE", FieldType::String, 50},
            {"UNIT", FieldType::String, 50}};
}

// Numbers count from 1, so Table(2) reads index 1 of CommissionTables(). Callers must pass 1 up to
// the table count.
const CommissionTable &Table(int number)
{
    return CommissionTables()[size_t(number - 1)];
}

}   // namespace

TEST_F(CommissionTest, GoodsCandidatesFollowTicksBoxesLiterallyAndTheShop)
{
    struct Case {
        const char *what;
        GoodsCandidateFilter filter;
        QStringList ids;
    };
    const QStringList all{"g1", "g2", "g3", "g4", "g5"};
    // The shop defaults to "-1" and shopSwitch to false, so only the last two cases involve the
    // shop.
    const auto filter = [](QStringList types, QString code, QString name, QString guige, QString shop = "-1",
                           bool shopSwitch = false) {
        return GoodsCandidateFilter{types, code, name, guige, shop, shopSwitch};
    };
    // The cases assert that the listed type IDs match their goods, as {t1,t11} and {t11} show.
    // They also assert that "01" matches inside A01 and B01, that % and _ are literal, and that
    // "xfs" matches by pinyin initials. Blank-only boxes filter nothing, and shop -1 with the
    // switch on sees every item.
    const Case cases[] = {
        {"no tick, no text", filter({}, "", "", ""), all},
        {"ticked nodes", filter({"t1", "t11"}, "", "", ""), {"g1", "g2"}},
        {"a ticked leaf", filter({"t11"}, "", "", ""), {"g2"}},
        {"code anywhere", filter({}, "01", "", ""), {"g1", "g3"}},
        {"percent is literal", filter({}, "A%", "", ""), {"g2"}},
        {"underscore is literal", filter({}, "", "_", ""), {"g2"}},
        {"name", filter({}, "", "发", ""), {"g1", "g2"}},
        {"pinyin initials", filter({}, "", "xfs", ""), {"g1"}},
        {"apostrophe in the 规格", filter({}, "", "", "1'L"), {"g2"}},
        {"规格", filter({}, "", "", "330"), {"g3", "g4"}},
        {"blank boxes filter nothing", filter({}, "  ", " ", " "), all},
        {"type and text together", filter({"t2"}, "B0", "", "ml"), {"g3", "g4"}},
        {"a shop sees open goods and its own", filter({}, "", "", "", "s1", true), {"g1", "g2", "g3", "g4"}},
        {"the administrator sees all", filter({}, "", "", "", "-1", true), all},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Sorted(QueryIds(GoodsCandidateSql(c.filter))), c.ids) << c.what;
    // The shipped database is expected to have the goods shop switch.
    EXPECT_TRUE(GoodsHaveShopSwitch());
}

TEST_F(CommissionTest, TheTypeTreeIsReadInTheDictionarysOrder)
{
    // ORDERBY works both with and without a leading "order by". Descending CODE compares the codes
    // as text, so '2' comes before '11', which comes before '1'.
    Run("update T_DD_MOD_TABLE set ORDERBY='CODE desc' where MOD='T_L_GOODSTYPE'");
    // The dictionary is reloaded after each update so GoodsTypeTreeSql reads the new ORDERBY.
    LoadModDict();
    EXPECT_EQ(QueryIds(GoodsTypeTreeSql()), (QStringList{"t2", "t11", "t1"}));
    Run("update T_DD_MOD_TABLE set ORDERBY='order by CODE' where MOD='T_L_GOODSTYPE'");
    LoadModDict();
    EXPECT_EQ(QueryIds(GoodsTypeTreeSql()), (QStringList{"t1", "t11", "t2"}));
    // An ORDERBY that carries a second statement makes GoodsTypeTreeSql return an empty string
    // instead of any SQL.
    Run("update T_DD_MOD_TABLE set ORDERBY='CODE; delete from T_L_GOODS' where MOD='T_L_GOODSTYPE'");
    LoadModDict();
    EXPECT_EQ(GoodsTypeTreeSql(), QString());
}

TEST_F(CommissionTest, CountGoodsAndTimedItemsAreFoundByCodeAndNameStoppedOnesIncluded)
{
    // c2 and j1 are stopped (ISSTOP 1), yet the cases below expect them to be listed.
    Run("insert into T_L_GOODS_JC(ID, CODE, NAME, ISSTOP) values('c1', 'J%1', N'洗车', 0), ('c2', 'J02', N'打蜡_', 1)");
    Run("insert into T_L_GOODS_JS(ID, CODE, NAME, ISSTOP) values('j1', 'T01', N'台球''桌', 1), ('j2', 'T02', N'棋牌', "
        "0)");
    struct Case {
        const char *table;
        const char *code;
        const char *name;
        QStringList ids;
    };
    // Empty code and name list the whole table. % and _ are literal, an apostrophe in the name
    // matches, and a code with no match gives an empty list.
    const Case cases[] = {
        {"T_L_GOODS_JC", "", "", {"c1", "c2"}}, {"T_L_GOODS_JC", "%", "", {"c1"}},
        {"T_L_GOODS_JC", "", "_", {"c2"}},      {"T_L_GOODS_JC", "J", "洗", {"c1"}},
        {"T_L_GOODS_JS", "", "'", {"j1"}},      {"T_L_GOODS_JS", "T0", "", {"j1", "j2"}},
        {"T_L_GOODS_JS", "x", "", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Sorted(QueryIds(ItemPickerSql(c.table, c.code, c.name))), c.ids) << c.table << c.code << c.name;
}

TEST(CommissionBasket, EachMoveSkipsWhatIsThereAndKeepsTheBasketOrder)
{
    DataSet candidates;
    QString error;
    std::vector<Record> records;
    for (int row = 0; row < 4; ++row)
        records.push_back({QStringLiteral("g%1").arg(row), QStringLiteral("C%1").arg(row),
                           QStringLiteral("N%1").arg(row), QStringLiteral("S"), QStringLiteral("U")});
    ASSERT_TRUE(candidates.Load(CandidateFields(), records, error));
    GoodsBasket basket;
    // Rows 2 and 0 are appended in the order given. The next call over all four rows adds only g1
    // and g3, so the return value counts the new items.
    EXPECT_EQ(basket.AddCandidates(candidates, {2, 0}), 2);
    EXPECT_EQ(basket.AddCandidates(candidates, AllRows(4)), 2);
    EXPECT_EQ(basket.AddCandidates(candidates, AllRows(4)), 0);
    EXPECT_EQ(basket.Ids(), (QStringList{"g2", "g0", "g1", "g3"}));
    EXPECT_EQ(basket.Rows()[1].name, "N0");
    // Records() puts the ID last, after code, name, 规格 and unit.
    EXPECT_EQ(basket.Records()[0], (Record{"C2", "N2", "S", "U", "g2"}));
    basket.RemoveAt(0);
    // Rows 1 and 2 are g1, already present, and g2, removed above. Only g2 is added, and it goes
    // to the end.
    EXPECT_EQ(basket.AddCandidates(candidates, CountedRows(1, 2, 4)), 1);
    EXPECT_EQ(basket.Ids(), (QStringList{"g0", "g1", "g3", "g2"}));
    // An index past the end is expected to leave the basket unchanged.
    basket.RemoveAt(9);
    basket.Clear();
    EXPECT_TRUE(basket.IsEmpty());
    // After Clear, a candidate added before can be added again.
    EXPECT_EQ(basket.AddCandidates(candidates, {0}), 1);
}

TEST(CommissionBasket, AMoveOfNStartsAtTheCurrentRowAndStopsPastTheLast)
{
    struct Case {
        int current, count, rowCount;
        QList<int> rows;
    };
    // For example, {2,5,4} starts at row 2, wants five rows and stops after row 3. A count of zero
    // or less, or zero rows, gives nothing, and a current row of -1 starts at row 0.
    const Case cases[] = {{1, 2, 4, {1, 2}}, {2, 5, 4, {2, 3}}, {3, 1, 4, {3}}, {0, 0, 4, {}},
                          {0, -3, 4, {}},    {0, 2, 0, {}},     {-1, 1, 2, {0}}};
    for (const Case &c : cases)
        EXPECT_EQ(CountedRows(c.current, c.count, c.rowCount), c.rows) << c.current << " " << c.count;
    // MoveCount trims blanks and takes only whole numbers; anything else, such as "2.5" or "abc",
    // gives 0.
    const QPair<const char *, int> counts[] = {{"", 0}, {"abc", 0}, {" 3 ", 3}, {"2.5", 0}, {"12", 12}};
    for (const auto &[text, count] : counts)
        EXPECT_EQ(MoveCount(QLatin1String(text)), count) << text;
}

TEST(CommissionBasket, AHundredThousandCandidatesMoveAtOnce)
{
    constexpr int kRows = 100000;
    DataSet candidates;
    QString error;
    std::vector<Record> records;
    records.reserve(kRows);
    for (int row = 0; row < kRows; ++row)
        records.push_back(
            {QStringLiteral("g%1").arg(row), QStringLiteral("C%1").arg(row), QString(), QString(), QString()});
    ASSERT_TRUE(candidates.Load(CandidateFields(), records, error));
    GoodsBasket basket;
    // All hundred thousand rows are added in one call, and a second pass adds none.
    EXPECT_EQ(basket.AddCandidates(candidates, AllRows(kRows)), kRows);
    EXPECT_EQ(basket.AddCandidates(candidates, AllRows(kRows)), 0);
    EXPECT_EQ(basket.Ids().size(), kRows);
    EXPECT_EQ(basket.Ids().last(), QStringLiteral("g%1").arg(kRows - 1));
}

TEST(CommissionGoodsString, JoinedWithoutQuotesAndSplitWithBlanksAndRepeatsDropped)
{
    EXPECT_EQ(JoinGoodsString({"a", "b", "c"}), "a,b,c");
    EXPECT_EQ(JoinGoodsString({}), "");
    // Splitting trims each piece, drops empty pieces and later repeats, and keeps first-seen
    // order, so "b,a,b,a" gives b,a.
    const QPair<const char *, QStringList> splits[] = {{"a,b,c", {"a", "b", "c"}},
                                                       {"a,,b,", {"a", "b"}},
                                                       {" a , b ", {"a", "b"}},
                                                       {"b,a,b,a", {"b", "a"}},
                                                       {"", {}},
                                                       {",", {}}};
    for (const auto &[text, ids] : splits)
        EXPECT_EQ(SplitGoodsString(QString::fromUtf8(text)), ids) << text;
}

TEST(CommissionRules, PickedItemsAreAddedOnceInListOrder)
{
    // The table starts with one row, r0, holding goods g0 and a null AMT.
    const auto table = RuleRows({QVariant()});
    DataSet &rows = *table;
    int next = 0;
    const auto newId = [&next] { return QStringLiteral("n%1").arg(next++); };
    // "G0" counts as the existing g0 despite its case, and the repeated g5 and the blank entry are
    // skipped. That leaves g5 and g7, which get IDs n0 and n1 from newId.
    EXPECT_EQ(AddPickedItems(rows, Table(2), "t", {"g5", "G0", "g7", "g5", " "}, newId), 2);
    QStringList items, ids, templates;
    for (rows.First(); !rows.Eof(); rows.Next()) {
        items << rows.FieldByName("T_L_GOODS_ID").AsString();
        ids << rows.FieldByName("ID").AsString();
        templates << rows.FieldByName("T_L_TICHENG_ID").AsString();
        EXPECT_TRUE(rows.FieldByName("AMT").IsNull());
    }
    // New rows follow the existing one, each with template t and a null AMT.
    EXPECT_EQ(items, (QStringList{"g0", "g5", "g7"}));
    EXPECT_EQ(ids, (QStringList{"r0", "n0", "n1"}));
    EXPECT_EQ(templates, (QStringList{"t", "t", "t"}));
}

TEST(CommissionRules, TheBatchEditRefusesRatiosFromOneAndSetsTheRowsInSelectionOrder)
{
    struct Case {
        int table;
        const char *value;
        QString refusal;
    };
    // Tables 2 and 3 refuse a ratio of 1 or more, while 0.99 passes. Tables 1, 4 and 5 accept the
    // values shown, up to 30.
    const Case cases[] = {{2, "1", "提成比例应小于1！"},
                          {3, "1.5", "提成比例应小于1！"},
                          {2, "0.99", ""},
                          {1, "1", ""},
                          {4, "2", ""},
                          {5, "30", ""}};
    for (const Case &c : cases)
        EXPECT_EQ(BatchAmtRefusal(Table(c.table), Money(c.value)), c.refusal) << c.table << c.value;
    // The prompt depends on the table, giving different captions for tables 2 and 4.
    EXPECT_EQ(AmtInputCaption(Table(2)), "请输入提成金额比例");
    EXPECT_EQ(AmtInputCaption(Table(4)), "请输入提成金额");

    const auto table = RuleRows({QVariant(), QVariant(), QVariant()});
    DataSet &rows = *table;
    QList<int> visited;
    // Row 7 is out of range for the three rows and is skipped. The callback sees 2 and then 0 in
    // selection order, and row 1 keeps its null AMT in column 3.
    SetAmtOfRows(rows, {2, 0, 7}, Money("0.1"), [&visited](int row) { visited << row; });
    EXPECT_EQ(visited, (QList<int>{2, 0}));
    EXPECT_EQ(rows.ValueAt(0, 3).value<Currency>(), Money("0.1"));
    EXPECT_FALSE(rows.ValueAt(1, 3).isValid());
    EXPECT_EQ(rows.ValueAt(2, 3).value<Currency>(), Money("0.1"));
}

TEST(CommissionRules, TheCheckRefusesRatiosOutsideZeroToBelowOneAndNamesTheTable)
{
    struct Case {
        QList<QVariant> table2, table3;
        QString reason;
        int table;
    };
    // none is an invalid QVariant that loads as a null AMT, and the check lets null rows pass.
    const QVariant none;
    const auto money = [](const char *text) { return QVariant::fromValue(Money(text)); };
    // 1 and -0.01 fail, while 0 and 0.9999 pass. When both tables fail, table 2 is named. A table
    // of 0 with an empty reason means the check passed.
    const Case cases[] = {
        {{money("1")}, {}, "按金额比例提成-比例数据异常，请检查！", 2},
        {{money("0.5"), money("-0.01")}, {}, "按金额比例提成-比例数据异常，请检查！", 2},
        {{none, money("0.99")}, {money("1")}, "按利润比例提成-比例数据异常，请检查！", 3},
        {{money("2")}, {money("3")}, "按金额比例提成-比例数据异常，请检查！", 2},
        {{none, money("0.99"), money("0")}, {none, money("0.9999")}, "", 0},
    };
    for (const Case &c : cases) {
        const auto table2 = RuleRows(c.table2);
        const auto table3 = RuleRows(c.table3);
        const RatioCheck check = CheckRatioTables(*table2, *table3);
        EXPECT_EQ(check.reason, c.reason);
        EXPECT_EQ(check.table, c.table);
        // Passed() is expected to be true exactly when the reason is empty.
        EXPECT_EQ(check.Passed(), c.reason.isEmpty());
    }
}

TEST_F(CommissionTest, TheBillBatchWritesThePresentPairsAndRatesInTheirShortestForm)
{
    BillRules rules;
    // Each pair holds an on flag and a rate.
    rules.pairs[BillPair] = {true, Money("0.05")};
    rules.pairs[FastBillPair] = {false, Money("0.1")};
    rules.pairs[JCBillPair] = {true, Money("2")};
    rules.pairs[JSBillPair] = {true, Money("0")};
    rules.pairs[ChargeBillPair] = {true, Money("0.1")};
    rules.pairs[ChargeJCBillPair] = {false, Money("0.25")};
    // The template ID t'1 appears with its quote doubled, so MakeBillData escapes it. The delete
    // runs before the insert in one batch.
    const QString head = "delete from T_L_TICHENG_BILL where T_L_TICHENG_ID='t''1' insert into "
                         "T_L_TICHENG_BILL(ID,T_L_TICHENG_ID, ";
    const QString fixed = " BILLTICHENG,FASTBILLTICHENG,JCBILLTICHENG,JSBILLTICHENG,BILLRATE,FASTBILLRATE,JCBILLRATE,"
                          "JSBILLRATE) values (newid(),'t''1',";
    struct Case {
        bool charge, chargeJC;
        QString columns, values;
    };
    // The charge columns appear only when hasCharge or hasChargeJC is set, each with its on flag
    // written as 1 or 0 and then its rate.
    const Case cases[] = {
        {true, true, " CHARGEBILLTICHENG, CHARGEBILLRATE, CHARGEJCBILLTICHENG, CHARGEJCBILLRATE,", "1,0.1,0,0.25,"},
        {true, false, " CHARGEBILLTICHENG, CHARGEBILLRATE,", "1,0.1,"},
        {false, true, " CHARGEJCBILLTICHENG, CHARGEJCBILLRATE,", "0,0.25,"},
        {false, false, "", ""},
    };
    for (const Case &c : cases) {
        rules.hasCharge = c.charge;
        rules.hasChargeJC = c.chargeJC;
        // The fixed tail holds the four on flags 1,0,1,1 and then the rates 0.05,0.1,2,0, written
        // as 2 and 0 rather than with trailing zeros.
        EXPECT_EQ(MakeBillData("t'1", rules), head + c.columns + fixed + c.values + "1,0,1,1,0.05,0.1,2,0)");
    }

    rules.hasCharge = rules.hasChargeJC = true;
    // Running the batch twice leaves one row, because each run deletes the template's row first.
    for (int time = 0; time < 2; ++time)
        Run(MakeBillData("t'1", rules));
    EXPECT_EQ(Count("select count(*) from T_L_TICHENG_BILL where T_L_TICHENG_ID='t''1'"), 1);
    EXPECT_EQ(Scalar("select BILLRATE from T_L_TICHENG_BILL"), "0.05");
    DBPkg data;
    data.SetConn(MainConn);
    QString error;
    ASSERT_TRUE(data.DBSQL(BillRulesSql("t'1"), error));
    // With the charge-JC part not read, that pair comes back off with a default Currency, although
    // 0.25 was stored.
    const BillRules read = ReadBillRules(*data.GetDS(), true, false);
    EXPECT_TRUE(read.pairs[BillPair].on);
    EXPECT_EQ(read.pairs[BillPair].rate, Money("0.05"));
    EXPECT_EQ(read.pairs[JCBillPair].rate, Money("2"));
    EXPECT_TRUE(read.pairs[ChargeBillPair].on);
    EXPECT_FALSE(read.pairs[ChargeJCBillPair].on);
    EXPECT_EQ(read.pairs[ChargeJCBillPair].rate, Currency());
}

TEST_F(CommissionTest, TheTablesKeepRatiosItemsOnceAndTheirTemplatesRules)
{
    Run("insert into T_L_TICHENG(ID, CODE, NAME) values('t1', '01', N'标准提成')");
    // 0.9999 is accepted, just below the limit of 1.
    Run("insert into T_L_TICHENG_2(ID, T_L_TICHENG_ID, T_L_GOODS_ID, AMT) values('r1', 't1', 'g1', 0.9999)");
    // The database itself must refuse each statement: a ratio of 1 in table 2, a negative ratio in
    // table 3, G1 next to g1 under the same template, two bill rows for one template, and a
    // repeated template code.
    const char *refused[] = {
        "insert into T_L_TICHENG_2(ID, T_L_TICHENG_ID, T_L_GOODS_ID, AMT) values('r2', 't1', 'g2', 1)",
        "insert into T_L_TICHENG_3(ID, T_L_TICHENG_ID, T_L_GOODS_ID, AMT) values('r2', 't1', 'g2', -0.01)",
        "insert into T_L_TICHENG_2(ID, T_L_TICHENG_ID, T_L_GOODS_ID, AMT) values('r3', 't1', 'G1', 0.1)",
        "insert into T_L_TICHENG_BILL(T_L_TICHENG_ID) values('t1') insert into T_L_TICHENG_BILL(T_L_TICHENG_ID) "
        "values('t1')",
        "insert into T_L_TICHENG(ID, CODE, NAME) values('t2', '01', N'重复')",
    };
    for (const char *sql : refused)
        EXPECT_THROW(Run(QString::fromUtf8(sql)), SqlError) << sql;
    // Table 4 takes an amount above 1.
    Run("insert into T_L_TICHENG_4(ID, T_L_TICHENG_ID, T_L_GOODS_JC_ID, AMT) values('r4', 't1', 'c1', 2.5)");
    Run("insert into T_L_TICHENG_BILL(T_L_TICHENG_ID) values('t1')");
    EXPECT_EQ(Scalar("select AMT from T_L_TICHENG_4"), "2.5");
    // Deleting the template is expected to remove its bill row and its rule rows.
    Run("delete from T_L_TICHENG where ID='t1'");
    for (const char *table : {"T_L_TICHENG_BILL", "T_L_TICHENG_2", "T_L_TICHENG_4"})
        EXPECT_EQ(Count(QStringLiteral("select count(*) from ") + table), 0) << table;
}
